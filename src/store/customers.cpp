#include "store/customers.h"

#include <limits>

#include "platform/dialogs.h"
#include "platform/sjis.h"
#include "store/datastore.h"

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

bool KOKYAKU_DELETE(FileStream& idx, FileStream* db, int32_t code, int64_t entriesBefore,
                    int64_t keepRecord) {
  std::vector<CustomerIndexEntry> entries;
  if (!ReadCustomerIndex(idx, entries)) return false;
  bool ok = true;
  for (size_t i = 0; i < entries.size(); ++i) {
    const int64_t at = static_cast<int64_t>(i * kCustomerIndexEntrySize);
    if (at >= entriesBefore) break;
    const CustomerIndexEntry& e = entries[i];
    if (e.K_CODE != code) continue;
    if (e.Deleted == 0 && FlagDeleted(idx, at, code) != FlagResult::Flagged) ok = false;
    // An earlier registration may have left its record live behind a flagged entry: flag the
    // record of every entry of the code.
    if (db && e.RecordOffset != keepRecord && e.RecordOffset >= 0 &&
        FlagDeleted(*db, e.RecordOffset, code) == FlagResult::IoError)
      ok = false;
  }
  return ok;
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
  // A trailing fragment of an interrupted append is overwritten, so entries stay 9-byte aligned.
  const int64_t entryAt = static_cast<int64_t>(entries.size() * kCustomerIndexEntrySize);

  auto db = OpenOrCreateDataFile(kKokyakuDb);
  if (!db) return RegisterOutcome::Unexpected;
  if (!db->seekEnd()) return RegisterOutcome::Unexpected;
  // The entry points at where the record really goes, also when kokyaku.idx was missing while
  // kokyaku.db held records.
  const int64_t recordAt = db->position();
  if (recordAt > std::numeric_limits<int32_t>::max()) {
    files.RecordWriteError = 1;
    files.DatabaseAbnormal = 1;
    ShowWarning(sj("書込みError(31)です。\r\n"));
    return RegisterOutcome::Failed;
  }
  if (!KOKYAKU_WRITE(*db, code, in, files.RecordWriteError)) {
    files.DatabaseAbnormal = 1;  // the writer has shown its message and written nothing
    return RegisterOutcome::Failed;
  }

  CustomerIndexEntry entry{code, 0, static_cast<int32_t>(recordAt)};
  if (!idx->seek(entryAt) || !WriteWholeRecord(*idx, Encode(entry))) {
    db->truncate(recordAt);
    files.DatabaseAbnormal = 1;
    ShowWarning(sj("kokyaku.idxの書き込みError(239)登録を中止します。\r\n"));
    return RegisterOutcome::Failed;
  }

  // Read back what the entry points at before anything earlier is touched.
  KyakuRec back;
  if (!db->seek(recordAt) || !KOKYAKU_ReadRec(*db, back) || back.K_CODE != code ||
      back.Deleted != 0) {
    // Take back the new version; when the index cannot be cut, at least flag its entry.
    if (!idx->truncate(entryAt)) FlagDeleted(*idx, entryAt, code);
    db->truncate(recordAt);
    files.DatabaseAbnormal = 1;
    ShowWarning(sj("kokyaku.dbの書き込みError(039)登録を中止します。\r\n"));
    return RegisterOutcome::Failed;
  }

  if (!newIndex && !KOKYAKU_DELETE(*idx, db.get(), code, entryAt, recordAt)) {
    files.DatabaseAbnormal = 1;
    ShowWarning(sj("Error(701)"));
  }
  db.reset();

  // The counter grows by one per registration, also when an existing code was rewritten.
  const std::string advanced = files.advanceCustomerCounter ? files.advanceCustomerCounter() : "0";
  if (advanced == "-1") {
    files.DatabaseAbnormal = 1;
    ShowWarning(sj("顧客コードの更新ができませんでした。Error(539)\r\n"));
  }
  return RegisterOutcome::Registered;
}

bool KOKYAKU_DB_DELETE(DataStore& store, int32_t code) {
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
  if (FlagDeleted(*idx, static_cast<int64_t>(i) * kCustomerIndexEntrySize, code) !=
      FlagResult::Flagged) {
    error();
    return false;
  }
  auto db = OpenDataFile(kKokyakuDb, OpenMode::ReadWrite);
  if (!db || FlagDeleted(*db, entries[i].RecordOffset, code) == FlagResult::IoError) error();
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

}  // namespace

CustomerListRead ReadLiveCustomers(std::string_view prefix, std::vector<KyakuRec>& out) {
  out.clear();
  CustomerListRead outcome;
  auto s = OpenCustomerList(prefix, outcome);
  if (!s) return outcome;
  const bool walked = WalkRecords<KyakuRec>(*s, 0, &KOKYAKU_ReadRec, [&](int64_t, const KyakuRec& r) {
    if (r.Deleted == 0) out.push_back(r);
    return true;
  });
  return walked ? CustomerListRead::Read : CustomerListRead::Failed;
}

CustomerList ReadCustomerList(std::string_view prefix) {
  CustomerList list;
  auto s = OpenCustomerList(prefix, list.read);
  if (!s) return list;
  list.read = CustomerListRead::Failed;
  const int64_t size = s->size();
  list.bytes = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(size));
  if (!s->readExact(list.bytes.get(), static_cast<size_t>(size))) return list;
  const std::string_view all(list.bytes.get(), static_cast<size_t>(size));
  list.rows.reserve(all.size() / 128);
  KyakuRec numbers;
  KyakuRecTexts t;
  using T = KyakuRecText;
  for (size_t at = 0; at < all.size();) {
    // A record cut off by the end of the file is as unreadable as a damaged one.
    const size_t n = ViewWhole(all.substr(at), numbers, t);
    if (n == 0) return list;
    if (numbers.Deleted == 0)
      list.rows.push_back({numbers.K_CODE, t[T::FURI], t[T::NAME1], t[T::NAME2], t[T::YUBIN], t[T::ADD1],
                           t[T::ADD2], t[T::Tel]});
    at += n;
  }
  list.read = CustomerListRead::Read;
  return list;
}

}  // namespace vm
