#include "payments/paymentstore.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/dialogs.h"
#include "platform/sjis.h"
#include "store/sessioncopies.h"
#include "store/recordio.h"
#include "store/records.h"
#include "store/storechange.h"

namespace vm::payments {

namespace {

const std::string& NumberError() {
  static const std::string t = sj("請求№を取得できませんでした。Error(w821)\r\n\r\n");
  return t;
}
const std::string& FlagError() {
  static const std::string t = sj("既存データを削除できませんでした。Error(w821)\r\n\r\n");
  return t;
}

// What a registration or a deletion (verb) cannot do past damage that the walks stop at.
std::string DamagedError(const char* verb = "登録") {
  return sj("nyuukin.dbが壊れているため、") + sj(verb) + sj("できません。Error(w822)\r\n\r\n"
                                                         "バックアップファイルから nyuukin.db を復元してください。");
}

// The row was read from a record the file no longer holds where it was: another program wrote
// the file since (a backup put back), so the row may show what is not stored.
std::string ChangedUnderRow(int32_t number) {
  return sj("一覧を読み込んだ後に nyuukin.db が変更されたため、入金№[ ") + std::to_string(number) +
         sj(" ]を登録・削除できません。Error(w824)") + "\r\n\r\n" + sj("「集計」で一覧を読み直してください。");
}

// The payment a row's tag leads to: the record at its place while it still is the one the row was
// read from (its number and bytes, the Deleted byte aside); nullopt when the file changed there.
std::optional<NewkinRec> TaggedPayment(FileStream& s, RowTag tag, int32_t number) {
  NewkinRec r;
  std::string bytes;
  if (tag.empty() || !s.seek(tag.at) || !TryReadRecord(s, r) || r.PaymentNo != number ||
      !RecordBytesBefore(s, tag.at, bytes) || PaymentCheck(bytes) != tag.check)
    return std::nullopt;
  return r;
}

// The walk kept for nyuukin.db as it stands now; nothing kept when its state cannot be told.
void KeepWalk(DataStore& store, const FileStream& db, const RecordsReach& reach) {
  auto& kept = store.paymentsWalk();
  kept.reset();
  if (const auto stamp = db.stamp()) kept = DataStore::PaymentsWalk{*stamp, reach};
}

// Where the walks of nyuukin.db end: the walk kept while the file is as the program's own saves
// left it, else a new one from its start (kept in turn). With visit, every record is looked at.
std::optional<RecordsReach> WalkPayments(DataStore& store, FileStream& db,
                                         const std::function<void(int64_t, int32_t, bool)>& visit = {}) {
  const auto& kept = store.paymentsWalk();
  if (!visit && kept && db.stamp() == kept->stamp) return kept->reach;
  const auto reach = WalkToEnd(db, static_cast<const NewkinRec*>(nullptr), visit);
  if (reach)
    KeepWalk(store, db, *reach);
  else
    store.paymentsWalk().reset();
  return reach;
}

// The number column 0 holds, if any.
std::optional<int32_t> RowNumber(const StringGrid& g, int row) {
  const std::string& t = g.cell(kNo, row);
  if (t.empty()) return std::nullopt;
  return ParseInt32(t);
}

}  // namespace

std::optional<int32_t> BANGOU_CALL(DataStore& store, int32_t largestStored) {
  SetRec rec;
  FileStream* s = store.setDb();
  // A counter that cannot be read refuses the number with this one coded message.
  if (!TryReadSetRec(s, rec)) {
    ShowInfo(NumberError());
    return std::nullopt;
  }
  int32_t v = rec.NextPaymentNo;
  // Below 1 the counter holds no number a save may write (one wrapped round by an earlier
  // version): no number, and nothing written.
  if (v < 1) {
    ShowInfo(NumberError());
    return std::nullopt;
  }
  // set.db copied back from an older day, or made anew, holds less than nyuukin.db: the number
  // goes above every payment stored, so that none is live twice.
  const bool raised = v <= largestStored;
  if (raised) v = largestStored == std::numeric_limits<int32_t>::max() ? largestStored : largestStored + 1;
  // At the largest number the counter cannot move on.
  if (v == std::numeric_limits<int32_t>::max()) {
    ShowInfo(NumberError());
    return std::nullopt;
  }
  // Nothing repairs this counter at start-up: it is on the disk before the number is used.
  if (!WriteInt32At(*s, kSetNextPaymentNoOffset, v + 1) || !s->sync()) {
    ShowInfo(NumberError());
    return std::nullopt;
  }
  if (raised)
    ShowInfo(sj("入金№の使用最大値は [ ") + std::to_string(largestStored) + sj(" ] です。") + "\r\n\r\n" +
             sj("入金№の開始番号を [ ") + std::to_string(v) + sj(" ] に設定しました。"));
  return v;
}

uint64_t PaymentCheck(std::string_view bytes) {
  // A multiply-and-fold hash over 8-byte words: a list checks every row it shows, so the check
  // costs a few instructions a word. It is kept only while a list is on screen, never stored.
  constexpr uint64_t k = 0x9E3779B97F4A7C15ull;
  constexpr size_t deleted = static_cast<size_t>(kDeletedOffset);
  const char* p = bytes.data();
  const size_t n = bytes.size();
  uint64_t h = static_cast<uint64_t>(n) * k;
  auto mix = [&h](const char* word) {
    uint64_t w;
    std::memcpy(&w, word, 8);
    h = (h ^ w) * k;
    h ^= h >> 32;
  };
  // The first word without the Deleted byte; a record shorter than a word is all in it.
  char head[8] = {};
  std::memcpy(head, p, std::min<size_t>(n, 8));
  head[deleted] = 0;
  mix(head);
  size_t at = 8;
  for (; at + 8 <= n; at += 8) mix(p + at);
  if (at < n) {
    // The last word ends on the record's end, over bytes already taken where it must.
    if (n - 8 > deleted) {
      mix(p + n - 8);
    } else {
      char tail[8] = {};
      std::memcpy(tail, p + at, n - at);
      mix(tail);
    }
  }
  h ^= h >> 29;
  return h * k;
}

RowTag PaymentTag(const NewkinRec& p, int64_t at) { return {at, PaymentCheck(Encode(p))}; }

std::optional<int64_t> FindLivePayment(FileStream& s, int32_t number) {
  int64_t found = -1;
  // A damaged record is reported once, by the caller, as the flag that could not be set.
  const bool whole = WalkRecords<NewkinRec>(s, 0, &TryReadRecord,
                                            [&](int64_t at, const NewkinRec& r) {
                                              if (r.Deleted || r.PaymentNo != number) return true;
                                              found = at;
                                              return false;
                                            });
  if (!whole && found < 0) return std::nullopt;
  return found;
}

bool NKN_DELETE(FileStream& s, int64_t at, int32_t number, FlagMode mode, uint8_t& declined,
                uint8_t* databaseAbnormal) {
  declined = 0;
  if (!AskYesNo(sj(mode == FlagMode::Register ? "既存データを上書きします。\r\n\r\n"
                                              : "本当に削除しますか？\r\n\r\n"))) {
    declined = 1;
    return false;
  }
  StoreChange change;
  uint8_t back = 0;
  if (change.flag(s, at, number) != FlagResult::Flagged || !s.seek(at + kDeletedOffset) ||
      !s.readExact(&back, 1) || back != 1 || !change.sync(s)) {
    if (!change.undo() && databaseAbnormal) *databaseAbnormal = 1;
    ShowInfo(FlagError());
    return false;
  }
  change.commit();
  return true;
}

RegisterResult TOUROKU(DataStore& store, StringGrid& sg1, int row, uint8_t& declined,
                        uint8_t* databaseAbnormal) {
  declined = 0;
  static const struct {
    int col;
    const char* message;
  } kRequired[] = {
      {kCode, "顧客コードがありません。\r\n\r\n戻ります。"},
      {kName, "顧客名がありません。\r\n\r\n戻ります。"},
      {kDate, "入金日付がありません。\r\n\r\n戻ります。"},
      {kAmount, "入金額がありません。\r\n\r\n戻ります。"},
      {kClass, "入金分類名がありません。\r\n\r\n戻ります。"},
  };
  for (const auto& req : kRequired) {
    if (sg1.cell(req.col, row).empty()) {
      ShowInfo(sj(req.message));
      sg1.setCol(req.col);
      return RegisterResult::MissingCell;
    }
  }

  const std::optional<int32_t> existing = RowNumber(sg1, row);
  const std::string question =
      existing ? sj("入金№[ ") + std::to_string(*existing) + sj(" ]のデータを再登録します。") + "\r\n\r\n"
               : sj("新規データを登録します。") + "\r\n\r\n";
  if (!AskYesNo(question)) return RegisterResult::Refused;

  std::string copyError;
  if (!MakeUnderscoreCopies(&copyError)) {
    // Without the session copies a damaged file could not be restored: store nothing.
    ShowWarning(copyError);
    return RegisterResult::Failed;
  }

  // set.db stays with the main window; nyuukin.db is ours for this registration only.
  std::unique_ptr<FileStream> db;
  if (!store.openSetDb() || !(db = OpenOrCreateDataFile(kNyuukinDb))) {
    ShowInfo(sj("Error(x867)\r\n\r\n"));
    return RegisterResult::Failed;
  }

  // A correction gives up the payment its row was read from, and no other that only shares its
  // number; it is looked up here and flagged once the new version is safe.
  const RowTag tag = sg1.rowTag(row);
  bool tagReached = false, numberLive = false;
  const std::optional<RecordsReach> reach =
      existing ? WalkPayments(store, *db, [&](int64_t at, int32_t key, bool deleted) {
        if (key != *existing) return;
        tagReached = tagReached || at == tag.at;
        numberLive = numberLive || !deleted;
      })
               : WalkPayments(store, *db);
  if (!reach) {
    if (existing)
      ShowInfo(FlagError());
    else
      ShowWarning(sj("書込みError(010)です。\r\n"));
    return RegisterResult::Failed;
  }
  // No index leads to a payment: one written where the walks stop short of it would be told
  // registered and then never listed, billed or found again.
  if (!reach->reachesEnd) {
    ShowWarning(DamagedError());
    return RegisterResult::Failed;
  }
  // The payment goes right after the last whole record, over a zero tail (no record) that a power
  // cut may have left.
  const int64_t start = reach->end;
  std::optional<int64_t> earlier;
  if (existing && !tag.empty()) {
    const std::optional<NewkinRec> own = tagReached ? TaggedPayment(*db, tag, *existing) : std::nullopt;
    if (!own) {
      ShowWarning(ChangedUnderRow(*existing));
      return RegisterResult::Failed;
    }
    if (!own->Deleted) earlier = tag.at;
  } else if (existing && numberLive) {
    // A row read from nothing (its registration failed) whose number a record has taken since.
    ShowWarning(ChangedUnderRow(*existing));
    return RegisterResult::Failed;
  }
  if (earlier && !AskYesNo(sj("既存データを上書きします。\r\n\r\n"))) {
    declined = 1;
    return RegisterResult::Refused;
  }

  int32_t number = 0;
  if (existing) {
    number = *existing;
  } else {
    auto n = BANGOU_CALL(store, reach->largestKey);
    if (!n) return RegisterResult::Failed;
    number = *n;
    sg1.setCell(kNo, row, std::to_string(number));
  }

  const std::vector<std::string> cells = sg1.rowCells(row);
  // From the append on, a failure takes the whole registration back; only one that could not
  // be taken back leaves the database in doubt.
  StoreChange change;
  const bool cut = change.appending(*db, start);
  auto failed = [&](const std::string& message) {
    store.paymentsWalk().reset();  // the file is walked again next time, whatever the undo left
    if (!change.undo() && databaseAbnormal) *databaseAbnormal = 1;
    if (!message.empty()) ShowWarning(message);
    return RegisterResult::Failed;
  };
  if (!cut || !db->seek(start)) return failed(sj("書込みError(010)です。\r\n"));
  // The writer shows its own messages.
  if (!NYUUKIN_WRITE(*db, number, cells)) return failed({});

  // The new version is read back and on the disk before the earlier one is given up.
  const auto written = MakeNewkinRec(number, cells);
  const std::string bytes = written ? Encode(*written) : std::string();
  if (!written || !ReadsBack(*db, start, bytes) || !change.sync(*db))
    return failed(sj("書込みError(010)です。\r\n"));
  if (earlier) {
    uint8_t back = 0;
    if (change.flag(*db, *earlier, number) != FlagResult::Flagged || !db->seek(*earlier + kDeletedOffset) ||
        !db->readExact(&back, 1) || back != 1) {
      failed({});
      ShowInfo(FlagError());
      return RegisterResult::Failed;
    }
  }
  if (!change.sync(*db)) {
    failed({});
    ShowInfo(FlagError());
    return RegisterResult::Failed;
  }
  change.commit();
  KeepWalk(store, *db, {start + static_cast<int64_t>(bytes.size()), true, std::max(reach->largestKey, number)});
  db.reset();
  sg1.setRowTag(row, {start, PaymentCheck(bytes)});
  ShowInfo(sj("登録しました。\r\n\r\n"));
  return RegisterResult::Registered;
}

DeleteResult DELETE_NKN(StringGrid& sg1, int row, uint8_t* databaseAbnormal) {
  const std::optional<int32_t> n = RowNumber(sg1, row);
  if (!n) return DeleteResult::NotRegistered;
  if (!AskYesNo(sj("入金№[ ") + std::to_string(*n) + sj(" ]のデータを削除します。") + "\r\n\r\n"))
    return DeleteResult::Declined;
  // The files as they were at the start of the session, before its first change.
  std::string copyError;
  if (!MakeUnderscoreCopies(&copyError)) {
    ShowWarning(copyError);
    return DeleteResult::Failed;
  }
  auto db = OpenOrCreateDataFile(kNyuukinDb);
  if (!db) throw std::runtime_error(sj("nyuukin.db を開けませんでした。"));
  const RowTag tag = sg1.rowTag(row);
  if (tag.empty()) {
    // A row read from nothing: its number was taken but never stored, so nothing to flag, unless
    // a record has the number since.
    const std::optional<int64_t> found = FindLivePayment(*db, *n);
    if (!found) {
      ShowInfo(FlagError());
      return DeleteResult::Failed;
    }
    if (*found < 0) return DeleteResult::Deleted;
    ShowWarning(ChangedUnderRow(*n));
    return DeleteResult::Failed;
  }
  // No index leads to a payment: its flag is set only where the walks of every list reach the
  // record whole, never on bytes that a walk past damage reads as part of another.
  bool reached = false;
  const std::optional<RecordsReach> reach =
      WalkToEnd(*db, static_cast<const NewkinRec*>(nullptr),
                [&](int64_t at, int32_t, bool) { reached = reached || at == tag.at; });
  if (!reach) {
    ShowInfo(FlagError());
    return DeleteResult::Failed;
  }
  if (!reached) {
    ShowWarning(reach->reachesEnd ? ChangedUnderRow(*n) : DamagedError("削除"));
    return DeleteResult::Failed;
  }
  const std::optional<NewkinRec> own = TaggedPayment(*db, tag, *n);
  if (!own) {
    ShowWarning(ChangedUnderRow(*n));
    return DeleteResult::Failed;
  }
  if (own->Deleted) return DeleteResult::Deleted;  // given up already: nothing left to flag
  uint8_t declined = 0;
  const bool ok = NKN_DELETE(*db, tag.at, *n, FlagMode::Delete, declined, databaseAbnormal);
  if (declined) return DeleteResult::Declined;
  return ok ? DeleteResult::Deleted : DeleteResult::Failed;
}

}  // namespace vm::payments
