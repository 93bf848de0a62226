/*
 * Opens and holds the program's data files, and provides the record and index operations that the
 * customer, slip and counter routines build on. DataStore keeps the slip index, the customer index
 * and set.db open from their first use until closeAll; openCustomerIndex replaces the held
 * customer index. An index is read whole, its torn tail is cut off, and it is searched for the
 * first live entry of a key. Records are walked from the start, and RecordsEnd finds where the
 * next append belongs. Deletion only sets a deleted byte through FlagDeleted, which first checks
 * the key at the offset.
 */
#include "store/datastore.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <type_traits>
#include <unordered_map>

#include "platform/dialogs.h"
#include "platform/fileopen.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "store/recordio.h"

namespace vm {

// Empty unless the stream reports a full disk, so a caller can append it to any write message as
// it is.
std::string FullDiskNote(const FileStream& s) {
  return s.diskFull() ? SystemErrorText(ENOSPC) + sj("。") : std::string();
}

namespace {

// An existing file is opened read-write even when create is false. *created turns true only when
// this call made the file, and stays false on every other path, failures included.
std::unique_ptr<FileStream> OpenHeld(std::string_view name, bool create, bool* created) {
  if (created) *created = false;
  if (DataFileExists(name)) return OpenDataFile(name, OpenMode::ReadWrite);
  if (!create) return nullptr;
  auto s = OpenDataFile(name, OpenMode::Create);
  if (s && created) *created = true;
  return s;
}

// The whole index is read at once; a failing read gives false with out empty. Decoding stops at
// the first entry Decode rejects, and true is still returned with the entries before it.
template <class Entry>
bool ReadIndex(FileStream& s, size_t entrySize, std::vector<Entry>& out) {
  out.clear();
  const int64_t size = s.size();
  if (size < 0 || !s.seek(0)) return false;
  std::string bytes(static_cast<size_t>(size), '\0');
  if (size && !s.readExact(bytes.data(), bytes.size())) return false;
  bytes.resize(IndexEntriesEnd(bytes, entrySize));  // the torn tail holds no entry
  out.reserve(bytes.size() / entrySize);
  SpanReader r(bytes);
  Entry e;
  while (r.remaining() > 0 && Decode(r, e)) out.push_back(e);
  return true;
}

// Slip entries are keyed by BANGOU and every other entry type by K_CODE. The first live match
// wins, so of two live entries with one key the earlier is found.
template <class Entry>
int FindLive(const std::vector<Entry>& entries, int32_t key) {
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    int32_t k;
    if constexpr (std::is_same_v<Entry, SlipIndexEntry>) k = e.BANGOU; else k = e.K_CODE;
    if (k == key && e.Deleted == 0) return static_cast<int>(i);
  }
  return -1;
}

// Flags every live record of key that starts before `before` and returns how many it flagged. It
// returns -1 when the walk or any flag failed, and flags already written stay.
template <class Rec>
int FlagLiveRecords(FileStream& s, int32_t key, int64_t before,
                    bool (*reader)(FileStream&, Rec&)) {
  int flagged = 0;
  bool flagFailed = false;
  bool ok = WalkRecords<Rec>(s, 0, reader, [&](int64_t at, const Rec& r) {
    if (at >= before) return false;
    // FlagDeleted leaves the stream at the flag byte, so the position after this record is kept
    // and the walk returns to it before reading on.
    const int64_t next = s.position();
    if (r.Deleted == 0 && RecordKey(r) == key) {
      if (FlagDeleted(s, at, key) == FlagResult::Flagged) ++flagged;
      else flagFailed = true;
      if (!s.seek(next)) { flagFailed = true; return false; }
    }
    return !flagFailed && next < before;
  });
  return ok && !flagFailed ? flagged : -1;
}

}  // namespace

// A stream already held is returned as it is, with *created false. A failed open leaves the slot
// empty, so the next call tries again.
FileStream* DataStore::slipIndex(bool create, bool* created) {
  if (created) *created = false;
  if (!slipIndex_) slipIndex_ = OpenHeld(kMainIdx, create, created);
  return slipIndex_.get();
}

FileStream* DataStore::customerIndex(bool create, bool* created) {
  if (created) *created = false;
  if (!customerIndex_) customerIndex_ = OpenHeld(kKokyakuIdx, create, created);
  return customerIndex_.get();
}

// The old stream is closed before the new one opens. When the open fails the slot stays empty, and
// the next customerIndex call opens the current year's kokyaku.idx.
FileStream* DataStore::openCustomerIndex(std::string_view prefix) {
  customerIndex_.reset();
  customerIndex_ = OpenDataFile(std::string(prefix) + std::string(kKokyakuIdx), OpenMode::ReadWrite);
  return customerIndex_.get();
}

// A set.db that this call creates holds a whole SetRec before it is kept, and *created is true
// only on that path.
FileStream* DataStore::openSetDb(bool* created) {
  if (created) *created = false;
  if (setDb_) return setDb_.get();
  if (DataFileExists(kSetDb)) {
    setDb_ = OpenDataFile(kSetDb, OpenMode::ReadWrite);
    return setDb_.get();
  }
  auto s = OpenDataFile(kSetDb, OpenMode::Create);
  if (!s) return nullptr;
  if (!WriteWholeRecord(*s, Encode(NewSetRec()))) {
    // A set.db without its counters would fail every later start: leave none behind.
    std::filesystem::path p = s->path();
    s.reset();
    std::error_code ec;
    std::filesystem::remove(p, ec);
    return nullptr;
  }
  setDb_ = std::move(s);
  if (created) *created = true;
  return setDb_.get();
}

void DataStore::closeAll() {
  slipIndex_.reset();
  customerIndex_.reset();
  setDb_.reset();
  paymentsWalk_.reset();
}

// FiscalYearStart takes the current time.
SetRec NewSetRec() {
  SetRec s;
  s.FiscalYearStart = Now();
  return s;
}

// A file-system error counts as missing, and so does a folder or FIFO of that name.
bool DataFileExists(std::string_view name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(ProgramFile(name), ec);
}

// Only a link, a non-regular entry or a folder counts as refused; any other answer of EntryRefusal
// gives None.
FileRefusal RefusedDataFile(std::string_view name) {
  const FileRefusal there = EntryRefusal(ProgramFile(name));
  const bool refused = there == FileRefusal::Link || there == FileRefusal::NotRegular || there == FileRefusal::Folder;
  return refused ? there : FileRefusal::None;
}

std::unique_ptr<FileStream> OpenDataFile(std::string_view name, OpenMode mode) {
  const std::filesystem::path path = ProgramFile(name);
  auto s = FileStream::open(path, mode);
  if (!s) {
    // A link, FIFO, device or folder in a data file's place: name it and say why before the
    // caller's own coded message, which cannot tell it from any other open that failed.
    if (const FileRefusal there = RefusedDataFile(name); there != FileRefusal::None)
      ShowWarning(RefusedFileMessage(path, there));
  }
  return s;
}

std::unique_ptr<FileStream> OpenOrCreateDataFile(std::string_view name) {
  return OpenDataFile(name, DataFileExists(name) ? OpenMode::ReadWrite : OpenMode::Create);
}

// A negative offset fails before any seek, and value is left untouched on every failure.
bool ReadInt32At(FileStream& s, int64_t offset, int32_t& value) {
  char b[4];
  if (offset < 0 || !s.seek(offset) || !s.readExact(b, 4)) return false;
  value = LoadI32(b);
  return true;
}

bool WriteInt32At(FileStream& s, int64_t offset, int32_t value) {
  char b[4];
  StoreI32(b, value);
  return offset >= 0 && s.seek(offset) && s.write(b, 4);
}

// The key at the record's start is checked before the byte at kDeletedOffset is written, so an
// offset that points into another record writes nothing. On Flagged the stream is left just past
// the flag byte.
FlagResult FlagDeleted(FileStream& s, int64_t offset, int32_t key) {
  int32_t found;
  if (!ReadInt32At(s, offset, found)) return FlagResult::IoError;
  if (found != key) return FlagResult::KeyDiffers;
  const uint8_t one = 1;
  if (!s.seek(offset + kDeletedOffset) || !s.write(&one, 1)) return FlagResult::IoError;
  return FlagResult::Flagged;
}

// Gives -1 when the size cannot be read, when entrySize is below 4, or when a read fails. Example
// with 9-byte entries and a 100000-byte file: the first block starts at (100000 - 36864) / 9 * 9 =
// 63135, a multiple of the entry size. Only when that whole stretch holds entries numbered 0 does
// the next block reach further back, rereading from its start to the end of the file.
int64_t IndexEntriesEnd(FileStream& s, size_t entrySize) {
  const int64_t size = s.size();
  if (size < 0 || entrySize < 4) return -1;
  const auto entry = static_cast<int64_t>(entrySize);
  // From the end back, a block of entries at a time, while they are numbered 0.
  constexpr int64_t kBlock = 4096;
  int64_t end = size;
  for (int64_t from = size; from > 0;) {
    const int64_t start = std::max<int64_t>(0, (from - kBlock * entry) / entry * entry);
    std::string bytes(static_cast<size_t>(size - start), '\0');
    if (!s.seek(start) || !s.readExact(bytes.data(), bytes.size())) return -1;
    end = start + static_cast<int64_t>(IndexEntriesEnd(bytes, entrySize));
    // An end above start means a numbered entry lies in this stretch, so the boundary is known. At
    // the start of the file there is nothing further back to read.
    if (end > start || start == 0) break;
    from = start;
  }
  return end;
}

bool ReadSlipIndex(FileStream& s, std::vector<SlipIndexEntry>& out) {
  return ReadIndex(s, kSlipIndexEntrySize, out);
}

bool ReadCustomerIndex(FileStream& s, std::vector<CustomerIndexEntry>& out) {
  return ReadIndex(s, kCustomerIndexEntrySize, out);
}

int FindLiveEntry(const std::vector<SlipIndexEntry>& entries, int32_t number) {
  return FindLive(entries, number);
}

int FindLiveEntry(const std::vector<CustomerIndexEntry>& entries, int32_t code) {
  return FindLive(entries, code);
}

// False both when seeking or reading fails and when the bytes differ; the stream is left after the
// bytes it read.
bool ReadsBack(FileStream& s, int64_t offset, std::string_view bytes) {
  if (!s.seek(offset)) return false;
  std::string back(bytes.size(), '\0');
  return s.readExact(back.data(), back.size()) && back == bytes;
}

// Returns the offset the bytes were written at, which is the old end of the file, or -1.
int64_t AppendRecordBytes(FileStream& s, std::string_view bytes) {
  if (!s.seekEnd()) return -1;
  const int64_t at = s.position();
  return WriteWholeRecord(s, bytes) ? at : -1;
}

namespace {

// Reads the records from `from` while they read whole, calling each(offset, key, deleted) for
// every one: where the first that does not read begins, the size when all do, -1 when the stream
// cannot be placed. Records lying whole in a read are measured where they lie, not decoded.
template <class Rec, class Each>
int64_t WholeRecordsFrom(FileStream& s, int64_t from, Each&& each) {
  const int64_t size = s.size();
  if (!s.seek(from)) return -1;
  // stop stays at the size when every record reads whole. The per-record reader moves it to where
  // the first record fails to read, and the walk ends there.
  int64_t stop = size;
  Rec rec;
  WalkReads<Rec>(
      s, size,
      [&](int64_t at, std::string_view bytes) { each(at, LoadI32(bytes.data()), bytes[kDeletedOffset] != 0); },
      [&](FileStream& at) {
        const int64_t start = at.position();
        if (TryReadRecord(at, rec)) {
          each(start, RecordKey(rec), rec.Deleted != 0);
          return true;
        }
        stop = start;
        return false;
      });
  return stop;
}

template <class Rec>
int64_t RecordsEndOf(FileStream& s, KnownRecord known) {
  // An empty file ends at 0, and a size that cannot be read is passed on. A last byte other than
  // zero means there is no zero tail, so the records end at the size.
  const int64_t size = s.size();
  if (size <= 0) return size;
  char last = 0;
  if (!s.seek(size - 1) || !s.readExact(&last, 1)) return -1;
  if (last != 0) return size;
  // Records often end in zeros themselves (an empty last text), so the boundary is found walking
  // forward from a record known to begin where it is said to.
  Rec rec;
  int64_t from = 0;
  // The known record is trusted only when a record reads there carrying its key; otherwise the
  // walk starts at 0.
  if (known.at >= 0 && known.at < size && s.seek(known.at) && TryReadRecord(s, rec) && RecordKey(rec) == known.key)
    from = known.at;
  const int64_t stop = WholeRecordsFrom<Rec>(s, from, [](int64_t, int32_t, bool) {});
  if (stop < 0) return -1;
  if (stop >= size) return size;
  const int zeros = ZerosFrom(s, stop);
  // A stretch that does not read as a record but holds a nonzero byte is kept: the end is the
  // size, and nothing is written over it. Only zeros running to the end count as no record, and
  // the end is then where they begin.
  return zeros < 0 ? -1 : zeros ? stop : size;
}

}  // namespace

std::optional<RecordsReach> WalkToEnd(FileStream& s, const NewkinRec*,
                                      const std::function<void(int64_t, int32_t, bool)>& visit) {
  RecordsReach r;
  const int64_t stop = WholeRecordsFrom<NewkinRec>(s, 0, [&](int64_t at, int32_t key, bool deleted) {
    // The largest key counts deleted records too.
    r.largestKey = std::max(r.largestKey, key);
    if (visit) visit(at, key, deleted);
  });
  if (stop < 0) return std::nullopt;
  r.end = stop;
  // reachesEnd is set here only when the walk stopped short of the size.
  if (stop < s.size()) {
    // Zeros running to the end are no record: a save writes over them, and the walks end there.
    const int zeros = ZerosFrom(s, stop);
    if (zeros < 0) return std::nullopt;
    r.reachesEnd = zeros == 1;
  }
  return r;
}

int64_t RecordsEnd(FileStream& s, const DataRec*, KnownRecord known) { return RecordsEndOf<DataRec>(s, known); }
int64_t RecordsEnd(FileStream& s, const SeqRec*, KnownRecord known) { return RecordsEndOf<SeqRec>(s, known); }
int64_t RecordsEnd(FileStream& s, const KyakuRec*, KnownRecord known) { return RecordsEndOf<KyakuRec>(s, known); }
int64_t RecordsEnd(FileStream& s, const NewkinRec*, KnownRecord known) { return RecordsEndOf<NewkinRec>(s, known); }

int64_t AppendIndexEntry(FileStream& idx, const SlipIndexEntry& e) {
  return AppendRecordBytes(idx, Encode(e));
}

int64_t AppendIndexEntry(FileStream& idx, const CustomerIndexEntry& e) {
  return AppendRecordBytes(idx, Encode(e));
}

int FlagLiveIndexEntries(FileStream& idx, size_t entrySize, int32_t key, int64_t before) {
  if (entrySize < 5) return -1;
  const int64_t size = idx.size();
  if (size < 0 || !idx.seek(0)) return -1;
  // Only whole entries are read, so a trailing fragment is never flagged.
  const size_t whole = static_cast<size_t>(size) / entrySize * entrySize;
  std::string bytes(whole, '\0');
  if (whole && !idx.readExact(bytes.data(), whole)) return -1;
  int flagged = 0;
  for (size_t at = 0; at < whole && static_cast<int64_t>(at) < before; at += entrySize) {
    if (LoadI32(bytes.data() + at) != key || bytes[at + kDeletedOffset] != 0) continue;
    // Returns -1 at the first flag that fails, including a key that differs from the one read.
    // Entries flagged before it stay flagged.
    if (FlagDeleted(idx, static_cast<int64_t>(at), key) != FlagResult::Flagged) return -1;
    ++flagged;
  }
  return flagged;
}

int FlagLiveDataRecs(FileStream& s, int32_t number, int64_t before) {
  return FlagLiveRecords<DataRec>(s, number, before, &SEQ1_READ_Rec);
}
int FlagLiveSeqRecs(FileStream& s, int32_t number, int64_t before) {
  return FlagLiveRecords<SeqRec>(s, number, before, &SEQ2_READ_Rec);
}
int FlagLiveKyakuRecs(FileStream& s, int32_t code, int64_t before) {
  return FlagLiveRecords<KyakuRec>(s, code, before, &KOKYAKU_ReadRec);
}
int FlagLiveNewkinRecs(FileStream& s, int32_t paymentNo, int64_t before) {
  return FlagLiveRecords<NewkinRec>(s, paymentNo, before, &NEWKIN_READ_Rec);
}

// Returns the position of every occurrence of a key except its last, in ascending order: keys {5,
// 7, 5, 5} give {0, 2}. Fewer than two keys, or no repeat, give an empty list.
std::vector<size_t> SupersededVersions(const std::vector<int32_t>& keys) {
  std::vector<size_t> out;
  if (keys.size() < 2) return out;
  // Numbers are issued one after another, so a bitmap over their range finds a repeat in one
  // pass; keys spread wider are sorted instead.
  const auto [lo, hi] = std::minmax_element(keys.begin(), keys.end());
  // The difference is taken in 64 bits, so keys spanning the whole int32 range do not overflow.
  // With 4 keys the bitmap is used while the range is at most 8 * 4 + 64 = 96.
  const uint64_t range = static_cast<uint64_t>(int64_t{*hi} - int64_t{*lo}) + 1;
  bool repeated = false;
  if (range <= 8 * static_cast<uint64_t>(keys.size()) + 64) {
    std::vector<bool> seen(static_cast<size_t>(range));
    for (int32_t k : keys) {
      const auto i = static_cast<size_t>(int64_t{k} - int64_t{*lo});
      if (seen[i]) {
        repeated = true;
        break;
      }
      seen[i] = true;
    }
  } else {
    std::vector<int32_t> sorted(keys);
    std::sort(sorted.begin(), sorted.end());
    repeated = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
  }
  // The map is built only when a repeat exists, so distinct keys allocate no map.
  if (!repeated) return out;
  std::unordered_map<int32_t, size_t> last;
  for (size_t i = 0; i < keys.size(); ++i) last[keys[i]] = i;
  for (size_t i = 0; i < keys.size(); ++i)
    if (last[keys[i]] != i) out.push_back(i);
  return out;
}

}  // namespace vm
