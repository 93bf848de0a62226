#include "slip/slipio.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "controls/tohalfwidth.h"
#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/filestream.h"
#include "platform/numfmt.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "settings/gridhelpers.h"
#include "store/counters.h"
#include "store/sessioncopies.h"
#include "store/datastore.h"
#include "store/storechange.h"

namespace vm {

namespace {

constexpr int64_t kEntry = static_cast<int64_t>(kSlipIndexEntrySize);

// A file of the save that could not be opened or prepared before anything was written.
// reported: it was refused for what stands in its place, and its own message has been shown.
struct SaveAbort {
  bool reported = false;
};

SaveAbort OpenFailed(std::string_view name) { return SaveAbort{RefusedDataFile(name) != FileRefusal::None}; }

void Warn(const char* utf8) { ShowWarning(sj(utf8)); }
void Inform(const char* utf8) { ShowInfo(sj(utf8)); }

std::string AlreadyStored(const std::string& bangou) {
  return sj("請求№ [ ") + bangou + sj(" ] はすでに存在します。") + "\r\n\r\n" +
         sj("請求№の開始№の再登録が必要です。") + "\r\n\r\n" + sj("登録を中止します。");
}

// One live stored version found in the index: where its entry is, and the entry.
struct LiveVersion {
  int64_t at;
  SlipIndexEntry entry;
};

// The walk of DB_DELETE over the index, before anything is flagged: collects the live versions
// of the number. Refuses (with its message) a freshly issued number that is stored live, and
// asks before an overwrite.
enum class IndexCheck { Go, Refused, Unreadable };
// The header and the lines the index reaches furthest into seikyuu1.db and seikyuu2.db: a save
// looks for the end of the whole records from there (RecordsEnd).
struct LastRecords {
  KnownRecord header, lines;
};
IndexCheck CheckIndex(FileStream& idx, int32_t number, const std::string& bangou, bool pending,
                      bool askOverwrite, std::vector<LiveVersion>& live, LastRecords* last = nullptr) {
  std::vector<SlipIndexEntry> entries;
  if (!ReadSlipIndex(idx, entries)) return IndexCheck::Unreadable;
  bool asked = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    const SlipIndexEntry& e = entries[i];
    if (e.BANGOU == number && e.Deleted == 0) {
      if (pending) {
        ShowWarning(AlreadyStored(bangou));
        return IndexCheck::Refused;
      }
      if (askOverwrite && !asked) {
        asked = true;
        if (!AskYesNo(sj("既存データがあります。\r\n\r\n請求№ [ ") + bangou + sj(" ] を上書きします。")))
          return IndexCheck::Refused;
      }
      live.push_back({static_cast<int64_t>(i) * kEntry, e});
    }
    if (e.FormatVersion < kOldestGoodFormat) Beep();
    if (last && e.HeaderOffset > last->header.at) last->header = {e.HeaderOffset, e.BANGOU};
    if (last && e.LineOffset > last->lines.at) last->lines = {e.LineOffset, e.BANGOU};
  }
  return IndexCheck::Go;
}

// Flags the header and the lines of one earlier version, found through its entry; records
// from headerEnd / lineEnd on (the version just written) are never touched. A record that is
// not where the entry says, or a line that cannot be read, gives the file's message and the
// rest goes on (Damaged): the flagged index entry already decides which version is live. A flag
// that could not be written gives the file's message too (WriteFailed): the caller undoes.
enum class FlagOutcome { Done, Damaged, WriteFailed };
FlagOutcome FlagVersion(StoreChange& change, FileStream* s1, FileStream* s2, const SlipIndexEntry& e,
                        int32_t number, int64_t headerEnd, int64_t lineEnd) {
  FlagOutcome out = FlagOutcome::Done;
  if (e.HeaderOffset >= 0 && e.HeaderOffset < headerEnd) {
    const FlagResult r = s1 ? change.flag(*s1, e.HeaderOffset, number) : FlagResult::KeyDiffers;
    if (r != FlagResult::Flagged) {
      Warn("seikyuu1.dbが削除できませんでした。");
      if (r == FlagResult::IoError) return FlagOutcome::WriteFailed;
      out = FlagOutcome::Damaged;
    }
  }
  if (e.LineOffset < 0 || e.LineOffset >= lineEnd) return out;
  bool writeFailed = false;
  const auto flagLine = [&](int64_t at, const SeqRec& l) {
    if (at >= lineEnd || l.BANGOU != number) return false;
    if (l.Deleted != 0) return true;
    const int64_t next = s2->position();
    if (change.flag(*s2, at, number) != FlagResult::Flagged || !s2->seek(next)) {
      writeFailed = true;
      return false;
    }
    return true;
  };
  // A torn tail right after the version's lines (a power cut's zeros) is no line of it: the
  // reader tells it, and the version is flagged whole.
  const bool walked = s2 && WalkRecords<SeqRec>(*s2, e.LineOffset, &SEQ2_READ_Rec, flagLine, AtTornTail::End);
  if (walked && !writeFailed) return out;
  Warn("seikyuu2.dbが削除できませんでした。");
  return writeFailed ? FlagOutcome::WriteFailed : FlagOutcome::Damaged;
}

// A data file for flagging, when it exists.
std::unique_ptr<FileStream> OpenForFlags(std::string_view name) {
  return DataFileExists(name) ? OpenDataFile(name, OpenMode::ReadWrite) : nullptr;
}

}  // namespace

bool KARA_CHK(const StringGrid& sg1) {
  return END_GYO(sg1) >= 2 && sg1.cell(2, 1).empty() && sg1.cell(4, 1).empty();
}

SlipTotals SlipTotalsOf(const StringGrid& sg1, uint8_t roundingMode) {
  SlipTotals t;
  t.CurrentRoundingMode = roundingMode;
  for (int r = 1; r < sg1.rowCount(); ++r) {
    if (auto a = ParseMoneyCell(sg1.cell(9, r))) {
      t.SlipAmountTotal += *a;
      if (sg1.cell(3, r) != "1") t.SlipTaxableTotal += *a;
    }
    if (auto c = ParseMoneyCell(sg1.cell(10, r))) t.SlipCostTotal += *c;
  }
  return t;
}

SlipTotals PlainSlip::totals() const { return SlipTotalsOf(lines, rounding); }

namespace {

SaveResult SaveChecked(SlipSession& ss, SlipSource& slip, const std::string& bangou, const SetRec& set) {
  SlipHeaderInput in = slip.header();
  if (in.KCODE.empty()) {
    Inform("顧客コードがありません。\r\n\r\n先に顧客登録を行ってください。");
    return SaveResult::Refused;
  }
  if (ss.ConversionMode == 0 && WholeDays(in.slipDate) < WholeDays(set.FiscalYearStart)) {
    Beep();
    Inform("今期より前のデータは登録できません。\r\n");
    return SaveResult::Refused;
  }
  in.FURI = ToHalfWidth(in.FURI);
  slip.setFuri(in.FURI);
  // A number field holding no number is no number to store under; nor is 0, which no reader
  // takes for a slip.
  const std::optional<int32_t> parsed = ParseInt32(bangou);
  if (!parsed || *parsed == 0) {
    Inform("請求№ががありません。\r\n\r\n先に請求№の新規登録を行ってください。");
    return SaveResult::Refused;
  }
  const int32_t number = *parsed;

  bool indexNew = false;
  FileStream* idx = ss.store.slipIndex(true, &indexNew);
  if (!idx) throw OpenFailed(kMainIdx);

  // Questions and refusals: nothing is written before they are through.
  std::vector<LiveVersion> liveEntries;
  LastRecords last;
  if (!indexNew) {
    switch (CheckIndex(*idx, number, bangou, ss.NewNumberPending == 1, true, liveEntries, &last)) {
      case IndexCheck::Refused:
        return SaveResult::Refused;
      case IndexCheck::Unreadable:
        Warn("削除できませんでした。");
        return SaveResult::Refused;
      case IndexCheck::Go:
        break;
    }
  }

  // Every field converted before the first byte is written.
  const StringGrid& grid = slip.grid();
  const std::optional<DataRec> header = MakeDataRec(number, in, slip.totals());
  if (!header) {
    ss.RecordWriteError = 1;
    Warn("書込みError(1)です。\r\n");
    return SaveResult::Failed;
  }
  const int n = END_GYO(grid);
  std::string lineBytes;
  for (int r = 1; r <= n; ++r) {
    const std::optional<SeqRec> line = MakeSeqRec(number, in, grid.rowCells(r));
    if (!line) {
      ss.RecordWriteError = 1;
      Warn("書込みError(010)です。\r\n");
      return SaveResult::Failed;
    }
    lineBytes += Encode(*line);
  }
  ss.RecordWriteError = 0;

  std::string copyError;
  if (!MakeUnderscoreCopies(&copyError)) {
    // Nothing has been written; the next save makes the copies again before it writes.
    ShowWarning(copyError);
    return SaveResult::Failed;
  }

  // The appends. An interrupted append of an earlier run may have left a torn tail at the end
  // of the index (a fragment of an entry, entries numbered 0): it is no entry, and a new one
  // must start where the entries end.
  const int64_t idxSize = IndexEntriesEnd(*idx, kSlipIndexEntrySize);
  if (idxSize < 0 || (idx->size() != idxSize && !idx->truncate(idxSize))) throw SaveAbort{};
  auto s1 = OpenOrCreateDataFile(kSeikyuu1Db);
  if (!s1) throw OpenFailed(kSeikyuu1Db);
  // seikyuu2.db is made by every save, also one without lines, as the other files.
  auto s2 = OpenOrCreateDataFile(kSeikyuu2Db);
  if (!s2) throw OpenFailed(kSeikyuu2Db);
  // The records go right after the last whole ones, over a zero tail (no record) that a power
  // cut may have left, so that every walk from the start reaches them.
  const int64_t headerOffset = RecordsEnd(*s1, static_cast<const DataRec*>(nullptr), last.header);
  const int64_t lineStart = RecordsEnd(*s2, static_cast<const SeqRec*>(nullptr), last.lines);
  if (headerOffset < 0 || headerOffset > INT32_MAX || lineStart < 0 || lineStart > INT32_MAX) throw SaveAbort{};

  // From the first append on, a failure takes the whole save back. When the files then read
  // back as before, the data is sound: the failure is reported and the next save may try again.
  StoreChange change;
  auto failed = [&](const char* message) {
    const bool undone = change.undo();
    Warn(message);
    if (!undone) ss.DatabaseAbnormal = 1;
    return SaveResult::Failed;
  };
  // seikyuu2.db too when the slip has no lines: the walk that flags an earlier version's lines
  // then ends where they do.
  if (!change.appending(*s1, headerOffset)) {
    ss.RecordWriteError = 1;
    return failed("書込みError(1)です。\r\n");
  }
  if (!change.appending(*s2, lineStart)) {
    ss.RecordWriteError = 1;
    return failed("書込みError(010)です。\r\n");
  }
  change.appending(*idx);

  const std::string headerBytes = Encode(*header);
  if (AppendRecordBytes(*s1, headerBytes) != headerOffset) {
    ss.RecordWriteError = 1;
    return failed("書込みError(1)です。\r\n");
  }
  if (ss.afterAppend) ss.afterAppend(SlipSession::Written::Header, *s1, headerOffset);
  if (!ReadsBack(*s1, headerOffset, headerBytes)) return failed("seikyuu1.dbの書き込みError(030)登録を中止します。\r\n");
  if (n > 0) {
    if (AppendRecordBytes(*s2, lineBytes) != lineStart) {
      ss.RecordWriteError = 1;
      return failed("書込みError(010)です。\r\n");
    }
    if (ss.afterAppend) ss.afterAppend(SlipSession::Written::Lines, *s2, lineStart);
    if (!ReadsBack(*s2, lineStart, lineBytes)) return failed("seikyuu2.dbの書き込みError(032)登録を中止します。\r\n");
  }
  // The records are on the disk before an index entry points at them.
  if (!change.sync(*s1)) return failed("書込みError(1)です。\r\n");
  if (!change.sync(*s2)) return failed("書込みError(010)です。\r\n");

  SlipIndexEntry entry;
  entry.BANGOU = number;
  entry.HeaderOffset = static_cast<int32_t>(headerOffset);
  entry.LineOffset = n > 0 ? static_cast<int32_t>(lineStart) : kNoLines;
  const std::string entryBytes = Encode(entry);
  if (AppendRecordBytes(*idx, entryBytes) != idxSize) return failed("Error(202)");
  if (ss.afterAppend) ss.afterAppend(SlipSession::Written::IndexEntry, *idx, idxSize);
  if (!ReadsBack(*idx, idxSize, entryBytes)) return failed("Error(202)");

  // The new version is safe: only now the earlier ones are flagged, the index first, as the
  // index decides which version is live; its sync is the moment the new version takes over.
  for (const LiveVersion& v : liveEntries)
    if (change.flag(*idx, v.at, number) != FlagResult::Flagged) return failed("削除できませんでした。");
  if (!change.sync(*idx)) return failed("Error(202)");
  idx->seekEnd();
  // The earlier records, before the ones just written.
  bool damaged = false;
  for (const LiveVersion& v : liveEntries) {
    const FlagOutcome o = FlagVersion(change, s1.get(), s2.get(), v.entry, number, headerOffset, lineStart);
    if (o == FlagOutcome::WriteFailed) return failed("Error(202)");
    damaged = damaged || o == FlagOutcome::Damaged;
  }
  if (!change.sync(*s1) || !change.sync(*s2)) return failed("Error(202)");
  change.commit();
  idx->seekEnd();
  s1.reset();
  s2.reset();
  // An earlier record that is not where its entry says was already damaged: its message has
  // been shown, and the session copies stay for a restore.
  if (damaged) ss.DatabaseAbnormal = 1;

  if (ss.NewNumberPending == 1) {
    CounterFile counters{ss.store, ss.NewNumberPending, ss.emptyBangou};
    std::string result;
    BANGOU_DB_CALL(counters, "SEQ", "REPLACE", result);
    if (result == "-1") {
      ss.DatabaseAbnormal = 1;  // the session copies stay for the restore
      Inform("請求№の更新ができませんでした。");
      return SaveResult::CounterFailed;
    }
    ss.NewNumberPending = 0;
  }
  if (ss.ConversionMode == 0) Inform("登録しました。");
  return SaveResult::Saved;
}

}  // namespace

SaveResult SaveSlip(SlipSession& ss, SlipSource& slip) {
  if (ss.DatabaseAbnormal == 1) {
    // A restore would lose the cut-off session's changes that the repair is waiting to complete.
    if (ss.repairLackedRoom)
      Inform("データベースが異常です。登録を中止します。\r\n\r\n"
             "ディスクの空きが足りないため、前回の異常終了で中断された更新を修復できませんでした。"
             "ディスクの空きを増やしてから起動し直すと、修復が完了します。");
    else
      Inform("データベースが異常です。登録を中止します。\r\n\r\nバックアップファイルを復元してください。");
    return SaveResult::Refused;
  }
  // A counter file refused for what stands in its place issues no number and takes no write:
  // its own message is all there is to say, and the database is not in doubt.
  if (!ss.store.setDb()) {
    if (const FileRefusal there = RefusedDataFile(kSetDb); there != FileRefusal::None) {
      ShowWarning(RefusedFileMessage(ProgramFile(kSetDb), there));
      return SaveResult::Failed;
    }
  }
  const std::string bangou = slip.bangou();
  if (!bangou.empty() && bangou[0] == '-') return SaveResult::Refused;
  if (bangou.empty()) {
    Inform("請求№ががありません。\r\n\r\n先に請求№の新規登録を行ってください。");
    return SaveResult::Refused;
  }
  slip.keisan();
  if (KARA_CHK(slip.grid())) {
    Inform("請求データの１行目が空です。\r\n\r\n");
    return SaveResult::Refused;
  }
  SetRec set;
  if (!Set_READ_Rec(ss.store.setDb(), set)) {
    Inform("開始日付を取得できませんでした。\r\n\r\n登録ができません。");
    return SaveResult::Refused;
  }
  try {
    return SaveChecked(ss, slip, bangou, set);
  } catch (const SaveAbort& abort) {
    // A file could not be opened or prepared: nothing of the slip has been written, and a file
    // refused for what it is has already said so; the database is not in doubt.
    if (!abort.reported) Warn("Error(202)");
    return SaveResult::Failed;
  } catch (...) {
    ss.DatabaseAbnormal = 1;
    Warn("Error(202)");
    return SaveResult::Failed;
  }
}

bool DeleteSlip(SlipSession& ss, int32_t number, const std::string& bangou) {
  if (!DataFileExists(kMainIdx)) return false;
  FileStream* idx = ss.store.slipIndex();
  std::vector<LiveVersion> live;
  const IndexCheck check =
      idx ? CheckIndex(*idx, number, bangou, ss.NewNumberPending == 1, false, live) : IndexCheck::Unreadable;
  if (check == IndexCheck::Refused) return false;
  if (check == IndexCheck::Unreadable) {
    Warn("削除できませんでした。");
    return false;
  }
  if (!live.empty()) {
    // The data files as they were at the start of the session, before its first change.
    std::string copyError;
    if (!MakeUnderscoreCopies(&copyError)) {
      ShowWarning(copyError);
      return false;
    }
  }
  if (live.empty()) return true;
  auto s1 = OpenForFlags(kSeikyuu1Db);
  auto s2 = OpenForFlags(kSeikyuu2Db);
  // The index first, as it decides what is live; a failure takes the whole deletion back, and
  // only a deletion that could not be taken back leaves the database in doubt.
  StoreChange change;
  auto failed = [&] {
    if (!change.undo()) ss.DatabaseAbnormal = 1;
    idx->seekEnd();
    return false;
  };
  for (const LiveVersion& v : live)
    if (change.flag(*idx, v.at, number) != FlagResult::Flagged) return failed();
  if (!change.sync(*idx)) return failed();
  bool damaged = false;
  for (const LiveVersion& v : live) {
    const FlagOutcome o = FlagVersion(change, s1.get(), s2.get(), v.entry, number, INT64_MAX, INT64_MAX);
    if (o == FlagOutcome::WriteFailed) return failed();
    damaged = damaged || o == FlagOutcome::Damaged;
  }
  if ((s1 && !change.sync(*s1)) || (s2 && !change.sync(*s2))) return failed();
  change.commit();
  idx->seekEnd();
  if (damaged) ss.DatabaseAbnormal = 1;
  return true;
}

// ---------------------------------------------------------------- loading

BrowseResult BrowseSlipIndex(FileStream& idx, std::string_view direction) {
  BrowseResult res;
  const int64_t size = idx.size();
  if (size < 0) {
    res.kind = BrowseKind::Failed;
    return res;
  }
  // A torn tail of an interrupted append (a fragment, entries numbered 0) is no entry. Its end
  // is found by reading, so the cursor is taken first.
  const int64_t cursor = idx.position();
  const int64_t end = IndexEntriesEnd(idx, kSlipIndexEntrySize);
  if (end < 0) {
    res.kind = BrowseKind::Failed;
    return res;
  }
  if (end == 0) return res;
  const bool forward = direction == "FIRST" || direction == "NEXT";
  int64_t cur = std::clamp<int64_t>(cursor, 0, end) / kEntry * kEntry;
  if (direction == "FIRST") {
    cur = 0;
  } else if (direction == "LAST") {
    cur = end - kEntry;
  } else if (direction == "NEXT") {
    if (cur >= end) {
      Inform("これ以上ありません。\r\n");
      cur = end - kEntry;
    }
  } else if (direction == "PRIOR") {
    if (cur > kEntry) {
      cur -= 2 * kEntry;
    } else {
      Inform("これ以上ありません。\r\n");
      cur = 0;
    }
  } else {
    return res;
  }
  for (;;) {
    char bytes[kSlipIndexEntrySize];
    SlipIndexEntry e;
    SpanReader r(std::string_view(bytes, sizeof bytes));
    if (!idx.seek(cur) || !idx.readExact(bytes, sizeof bytes) || !Decode(r, e)) {
      res.kind = BrowseKind::Failed;
      return res;
    }
    const int64_t at = cur;
    cur += kEntry;
    if (e.FormatVersion < kOldestGoodFormat) Beep();
    if (e.Deleted == 0) {
      res.kind = BrowseKind::Found;
      res.entry = e;
      return res;
    }
    if (forward ? cur >= end : at == 0) {
      Inform("レコードがありません。\r\n");
      return res;
    }
    if (!forward) cur = at - kEntry;
  }
}

FindKind FindSlipEntry(DataStore& store, int32_t number, SlipIndexEntry& entry) {
  if (!DataFileExists(kMainIdx)) return FindKind::NotFound;
  FileStream* idx = store.slipIndex();
  std::vector<SlipIndexEntry> entries;
  if (!idx || !ReadSlipIndex(*idx, entries)) return FindKind::Failed;
  for (size_t i = 0; i < entries.size(); ++i) {
    const SlipIndexEntry& e = entries[i];
    if (e.FormatVersion < kOldestGoodFormat) Beep();
    if (e.BANGOU == number && e.Deleted == 0) {
      entry = e;
      idx->seek(static_cast<int64_t>(i + 1) * kEntry);
      return FindKind::Found;
    }
  }
  idx->seekEnd();
  return FindKind::NotFound;
}

bool ReadSlipHeaderAt(int64_t offset, DataRec& rec) {
  auto s = OpenDataFile(kSeikyuu1Db, OpenMode::ReadOnly);
  if (!s) return false;
  if (offset < -1 || offset > s->size()) {
    Warn("Seek Error(3820)\r\n");
    return false;
  }
  return s->seek(offset) && TryReadRecord(*s, rec);
}

bool ReadSlipLinesAt(int64_t offset, int32_t number, std::vector<SeqRec>& lines) {
  lines.clear();
  auto s = OpenDataFile(kSeikyuu2Db, OpenMode::ReadOnly);
  if (!s) return false;
  if (offset < -1 || offset > s->size()) {
    Warn("Seek Error(3821)\r\n");
    return false;
  }
  // A first line of another number is no line of the slip: the entry points elsewhere.
  SeqRec first;
  if (offset >= 0 && offset < s->size() && s->seek(offset) && TryReadRecord(*s, first) && first.BANGOU != number)
    return false;
  ReadSlipLines(*s, offset, number, lines);
  return true;
}

bool ReadSlipAt(const SlipIndexEntry& e, DataRec& header, std::vector<SeqRec>& lines) {
  lines.clear();
  if (e.HeaderOffset != -1) {
    DataRec h;
    if (!ReadSlipHeaderAt(e.HeaderOffset, h) || h.BANGOU != e.BANGOU) return false;
    header = std::move(h);
  }
  return e.LineOffset == kNoLines || ReadSlipLinesAt(e.LineOffset, e.BANGOU, lines);
}

std::string MoneyCellText(Currency c) { return FloatToStr(c); }

void FillSlipGrid(StringGrid& sg1, const std::vector<SeqRec>& lines) {
  int row = 1;
  for (const SeqRec& l : lines) {
    if (row + 1 < sg1.rowCount()) sg1.setRowCount(sg1.rowCount() + 1);
    sg1.setRowCells(row, {std::to_string(row), l.CategoryMark, l.ItemName, l.ExemptMark, l.Shape,
                          MoneyCellText(l.Quantity), l.Unit, MoneyCellText(l.UnitPrice),
                          MoneyCellText(l.UnitCost), MoneyCellText(l.Amount), MoneyCellText(l.CostAmount),
                          l.RateText});
    ++row;
  }
  for (int r = 1; r < sg1.rowCount(); ++r) sg1.setCell(0, r, std::to_string(r));
}

OldSearchResult FindByOldNumber(std::string_view text) {
  OldSearchResult res;
  if (!DataFileExists(kSeikyuu1Db)) {
    Inform("seikyuu1.dbが見つかりません。");
    res.kind = OldSearchKind::NoFile;
    return res;
  }
  auto s = OpenDataFile(kSeikyuu1Db, OpenMode::ReadOnly);
  if (!s) {
    res.kind = OldSearchKind::Failed;
    return res;
  }
  const bool walked = WalkRecords<DataRec>(*s, 0, &SEQ1_READ_Rec, [&](int64_t, const DataRec& r) {
    if (r.Deleted != 0 || r.OLD_NUM != text) return true;
    res.kind = OldSearchKind::Found;
    res.number = r.BANGOU;
    return false;
  });
  if (!walked && res.kind != OldSearchKind::Found) res.kind = OldSearchKind::Failed;
  return res;
}

}  // namespace vm
