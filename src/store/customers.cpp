#include "store/customers.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "store/datastore.h"
#include "store/storechange.h"

namespace vm {

namespace {

std::string Prefixed(std::string_view prefix, std::string_view name) {
  return std::string(prefix) + std::string(name);
}

// CustomerIndexStream, opened from prefix + kokyaku.idx when it is closed; nullptr when it
// cannot be opened.
FileStream* HeldIndex(std::unique_ptr<FileStream>& slot, std::string_view prefix) {
  if (!slot) slot = OpenDataFile(Prefixed(prefix, kKokyakuIdx), OpenMode::ReadWrite);
  return slot.get();
}

enum class Found { Yes, No, Error };

Found Lookup(std::unique_ptr<FileStream>& slot, int32_t code, std::string_view prefix,
             KyakuRec& rec) {
  FileStream* idx = HeldIndex(slot, prefix);
  if (!idx) return Found::Error;
  std::vector<CustomerIndexEntry> entries;
  if (!ReadCustomerIndex(*idx, entries)) return Found::Error;
  const int at = FindLiveEntry(entries, code);
  if (at < 0) return Found::No;
  auto db = OpenDataFile(Prefixed(prefix, kKokyakuDb), OpenMode::ReadOnly);
  if (!db || !db->seek(entries[at].RecordOffset)) return Found::Error;
  KyakuRec read;
  // An entry that points at another customer's record is a damaged index: never show that
  // customer under this code.
  if (!KOKYAKU_ReadRec(*db, read) || read.K_CODE != code) return Found::Error;
  rec = std::move(read);
  return Found::Yes;
}

}  // namespace

bool KOKYAKU_DB_KENSAKU(std::unique_ptr<FileStream>& idx, int32_t code, KyakuRec& rec) {
  if (!DataFileExists(kKokyakuIdx)) return false;
  return KOKYAKU_DB_KENSAKU(idx, code, {}, rec);
}

bool KOKYAKU_DB_KENSAKU(std::unique_ptr<FileStream>& idx, int32_t code, std::string_view prefix,
                        KyakuRec& rec) {
  const Found f = Lookup(idx, code, prefix, rec);
  if (f == Found::Error) ShowWarning(sj("Error(601)"));
  return f == Found::Yes;
}

bool KOKYAKU_DB_KENSAKU(DataStore& store, int32_t code, KyakuRec& rec) {
  return KOKYAKU_DB_KENSAKU(store.customerIndexSlot(), code, rec);
}

bool KOKYAKU_DB_KENSAKU(DataStore& store, int32_t code, std::string_view prefix, KyakuRec& rec) {
  return KOKYAKU_DB_KENSAKU(store.customerIndexSlot(), code, prefix, rec);
}

bool KOKYAKU_DELETE(StoreChange& change, FileStream& idx, FileStream* db, int32_t code,
                    int64_t entriesBefore, int64_t keepRecord) {
  std::vector<CustomerIndexEntry> entries;
  if (!ReadCustomerIndex(idx, entries)) return false;
  const size_t before = static_cast<size_t>(std::max<int64_t>(entriesBefore, 0)) / kCustomerIndexEntrySize;
  entries.resize(std::min(entries.size(), before));
  for (size_t i = 0; i < entries.size(); ++i) {
    const CustomerIndexEntry& e = entries[i];
    if (e.K_CODE == code && e.Deleted == 0 &&
        change.flag(idx, static_cast<int64_t>(i * kCustomerIndexEntrySize), code) != FlagResult::Flagged)
      return false;
  }
  // The index decides which version is live: it is on the disk before the records change.
  if (!change.sync(idx)) return false;
  if (!db) return true;
  // An earlier registration may have left its record live behind a flagged entry: flag the
  // record of every entry of the code.
  for (const CustomerIndexEntry& e : entries)
    if (e.K_CODE == code && e.RecordOffset != keepRecord && e.RecordOffset >= 0 &&
        change.flag(*db, e.RecordOffset, code) == FlagResult::IoError)
      return false;
  return change.sync(*db);
}

RegisterOutcome WRIT_KOKYAKU_IDX(CustomerFiles& files, int32_t code, const CustomerInput& in) {
  bool newIndex = false;
  FileStream* idx = files.store.customerIndex(true, &newIndex);
  if (!idx) return RegisterOutcome::Unexpected;

  // Questions first: nothing is written before the answer.
  std::vector<CustomerIndexEntry> entries;
  if (!newIndex) {
    if (!ReadCustomerIndex(*idx, entries)) return RegisterOutcome::Unexpected;
    if (FindLiveEntry(entries, code) >= 0 &&
        !AskYesNo(sj("既存データがあります。\r\n\r\n顧客CODE [ ") + std::to_string(code) +
                  sj(" ] を上書きします。")))
      return RegisterOutcome::Refused;
  }
  // A trailing fragment of an interrupted append is no entry: it is cut off, so entries stay
  // 9-byte aligned.
  const int64_t entryAt = static_cast<int64_t>(entries.size() * kCustomerIndexEntrySize);

  auto db = OpenOrCreateDataFile(kKokyakuDb);
  if (!db) return RegisterOutcome::Unexpected;
  // The entry points at where the record really goes, also when kokyaku.idx was missing while
  // kokyaku.db held records: right after the last whole record, over a zero tail (no record) that
  // a power cut may have left, so that every walk from the start reaches it.
  KnownRecord last;
  for (const CustomerIndexEntry& e : entries)
    if (e.RecordOffset > last.at) last = {e.RecordOffset, e.K_CODE};
  const int64_t recordAt = RecordsEnd(*db, static_cast<const KyakuRec*>(nullptr), last);
  if (recordAt < 0) return RegisterOutcome::Unexpected;
  if (recordAt > std::numeric_limits<int32_t>::max()) {
    files.RecordWriteError = 1;
    ShowWarning(sj("書込みError(31)です。\r\n"));
    return RegisterOutcome::Failed;
  }
  if (idx->size() != entryAt && !idx->truncate(entryAt)) return RegisterOutcome::Unexpected;

  // From the first append on, a failure takes the whole registration back; only one that could
  // not be taken back marks the database abnormal.
  StoreChange change;
  const bool cut = change.appending(*db, recordAt);
  change.appending(*idx);
  auto failed = [&](const char* message) {
    const bool undone = change.undo();
    if (message) ShowWarning(sj(message));
    if (!undone) files.DatabaseAbnormal = 1;
    return RegisterOutcome::Failed;
  };

  if (!cut || !db->seek(recordAt)) {
    files.RecordWriteError = 1;
    return failed("書込みError(31)です。\r\n");
  }
  // The writer shows its own message.
  if (!KOKYAKU_WRITE(*db, code, in, files.RecordWriteError)) return failed(nullptr);
  // Read back what the entry will point at, and put it on the disk before the entry is written.
  const std::optional<KyakuRec> written = MakeKyakuRec(code, in);
  if (!written || !ReadsBack(*db, recordAt, Encode(*written)))
    return failed("kokyaku.dbの書き込みError(039)登録を中止します。\r\n");
  if (!change.sync(*db)) return failed("kokyaku.dbの書き込みError(039)登録を中止します。\r\n");

  const std::string entryBytes = Encode(CustomerIndexEntry{code, 0, static_cast<int32_t>(recordAt)});
  if (!idx->seek(entryAt) || !WriteWholeRecord(*idx, entryBytes) || !ReadsBack(*idx, entryAt, entryBytes))
    return failed("kokyaku.idxの書き込みError(239)登録を中止します。\r\n");

  // Only now the earlier versions are flagged; the synced index is the moment the new version
  // takes over.
  if (newIndex) {
    if (!change.sync(*idx)) return failed("kokyaku.idxの書き込みError(239)登録を中止します。\r\n");
  } else if (!KOKYAKU_DELETE(change, *idx, db.get(), code, entryAt, recordAt)) {
    return failed("Error(701)");
  }
  change.commit();
  idx->seekEnd();
  db.reset();

  // The counter grows by one per registration, also when an existing code was rewritten.
  const std::string advanced = files.advanceCustomerCounter ? files.advanceCustomerCounter() : "0";
  if (advanced == "-1") {
    files.DatabaseAbnormal = 1;
    ShowWarning(sj("顧客コードの更新ができませんでした。Error(539)\r\n"));
  }
  return RegisterOutcome::Registered;
}

bool KOKYAKU_DB_DELETE(DataStore& store, int32_t code, uint8_t* databaseAbnormal) {
  auto error = [] { ShowWarning(sj("Error(701)")); };
  FileStream* idx = store.customerIndex();
  if (!idx) {
    error();
    return false;
  }
  std::vector<CustomerIndexEntry> entries;
  if (!ReadCustomerIndex(*idx, entries)) {
    error();
    return false;
  }
  const int i = FindLiveEntry(entries, code);
  if (i < 0) return false;
  Beep();
  auto db = DataFileExists(kKokyakuDb) ? OpenDataFile(kKokyakuDb, OpenMode::ReadWrite) : nullptr;
  // The entry and the record together, each synced; a failure takes both back.
  StoreChange change;
  const bool done = change.flag(*idx, static_cast<int64_t>(i) * kCustomerIndexEntrySize, code) ==
                        FlagResult::Flagged &&
                    change.sync(*idx) &&
                    (!db || (change.flag(*db, entries[i].RecordOffset, code) != FlagResult::IoError &&
                             change.sync(*db)));
  if (!done) {
    if (!change.undo() && databaseAbnormal) *databaseAbnormal = 1;
    idx->seekEnd();
    error();
    return false;
  }
  change.commit();
  idx->seekEnd();
  // No kokyaku.db behind the index: the entry is flagged all the same, and the damage shown.
  if (!db) error();
  return true;
}

bool SEQ_USE_CHK(std::string_view kind, int32_t number) {
  if (kind != "K_CODE") return false;
  if (!DataFileExists(kSeikyuu1Db)) return false;
  auto s = OpenDataFile(kSeikyuu1Db, OpenMode::ReadOnly);
  if (!s) return true;
  bool used = false;
  const bool walked = WalkRecords<DataRec>(*s, 0, &SEQ1_READ_Rec, [&](int64_t, const DataRec& r) {
    if (r.Deleted == 0 && r.K_CODE == number) used = true;
    return !used;
  });
  return used || !walked;
}

namespace {

// prefix + "kokyaku.db" opened for a list; nullptr with the outcome when there is nothing to
// walk (Missing, Failed to open, Empty).
std::unique_ptr<FileStream> OpenCustomerList(std::string_view prefix, CustomerListRead& outcome) {
  const std::string name = Prefixed(prefix, kKokyakuDb);
  outcome = CustomerListRead::Missing;
  if (!DataFileExists(name)) return nullptr;
  outcome = CustomerListRead::Failed;
  auto s = OpenDataFile(name, OpenMode::ReadOnly);
  if (!s) return nullptr;
  if (s->size() == 0) {
    outcome = CustomerListRead::Empty;
    return nullptr;
  }
  return s;
}

// The records the live entries of prefix + "kokyaku.idx" point at: (offset, code), ascending.
class ReachedRecords {
 public:
  ReachedRecords(std::string_view prefix, DataStore* store) {
    const std::string name = Prefixed(prefix, kKokyakuIdx);
    FileStream* idx = nullptr;
    std::unique_ptr<FileStream> own;
    if (store && store->customerIndexOpen() && store->customerIndex()->path() == ProgramFile(name)) {
      idx = store->customerIndex();
    } else if (DataFileExists(name)) {
      own = FileStream::open(ProgramFile(name), OpenMode::ReadOnly);
      idx = own.get();
    }
    std::vector<CustomerIndexEntry> entries;
    if (!idx || !ReadCustomerIndex(*idx, entries)) return;
    if (!own) idx->seekEnd();
    known_ = true;
    reached_.reserve(entries.size());
    for (const CustomerIndexEntry& e : entries)
      if (!e.Deleted) reached_.emplace_back(e.RecordOffset, e.K_CODE);
    // The entries are appended as the records are: mostly in order already.
    if (!std::is_sorted(reached_.begin(), reached_.end())) std::sort(reached_.begin(), reached_.end());
  }
  // Every live record is listed when there is no index to go by. The records are asked about
  // in the order of their offsets, so the entries are passed once.
  bool listed(int64_t at, const KyakuRec& r) {
    if (r.Deleted != 0) return false;
    if (!known_) return true;
    while (next_ < reached_.size() && reached_[next_].first < at) ++next_;
    for (size_t i = next_; i < reached_.size() && reached_[i].first == at; ++i)
      if (reached_[i].second == r.K_CODE) return true;
    return false;
  }

 private:
  bool known_ = false;
  std::vector<std::pair<int64_t, int32_t>> reached_;
  size_t next_ = 0;
};

}  // namespace

CustomerListRead ReadLiveCustomers(std::string_view prefix, std::vector<KyakuRec>& out, DataStore* store) {
  out.clear();
  CustomerListRead outcome;
  auto s = OpenCustomerList(prefix, outcome);
  if (!s) return outcome;
  ReachedRecords reached(prefix, store);
  const bool walked = WalkRecords<KyakuRec>(
      *s, 0, &KOKYAKU_ReadRec,
      [&](int64_t at, const KyakuRec& r) {
        if (reached.listed(at, r)) out.push_back(r);
        return true;
      },
      AtTornTail::End);
  // Every record visited: a walk that ended before the end of the file met a torn tail.
  if (!walked) return CustomerListRead::Failed;
  return s->position() < s->size() ? CustomerListRead::TornTail : CustomerListRead::Read;
}

CustomerList ReadCustomerList(std::string_view prefix, DataStore* store) {
  CustomerList list;
  auto s = OpenCustomerList(prefix, list.read);
  if (!s) return list;
  // The records come from the disk while the index is read, and are decoded a part at a time
  // as they arrive.
  s->readSoon();
  ReachedRecords reached(prefix, store);
  list.read = CustomerListRead::Failed;
  const auto size = static_cast<size_t>(s->size());
  list.bytes = std::make_unique_for_overwrite<char[]>(size);
  list.rows.reserve(size / 128);
  const std::string_view all(list.bytes.get(), size);
  KyakuRec numbers;
  KyakuRecTexts t;
  using T = KyakuRecText;
  size_t have = 0;
  for (size_t at = 0; at < size;) {
    const size_t n = ViewWhole(all.substr(at, have - at), numbers, t);
    if (n == 0) {
      if (have == size) {
        // A torn tail is no customer: the list is whole without it.
        if (IsTornTail(all.substr(at), static_cast<const KyakuRec*>(nullptr))) list.read = CustomerListRead::TornTail;
        return list;
      }
      const size_t more = std::min(size - have, FileStream::kReadAhead);
      if (!s->readExact(list.bytes.get() + have, more)) return list;
      have += more;
      continue;
    }
    if (reached.listed(static_cast<int64_t>(at), numbers))
      list.rows.push_back({numbers.K_CODE, t[T::FURI], t[T::NAME1], t[T::NAME2], t[T::YUBIN], t[T::ADD1],
                           t[T::ADD2], t[T::Tel]});
    at += n;
  }
  list.read = CustomerListRead::Read;
  return list;
}

}  // namespace vm
