// The data files of the program folder: the three streams the main window holds for the life of
// the program, the per-operation opens of the record files, index walks and the flagging of
// records and entries deleted.
//
// Every open is exclusive (platform/filestream.h). Records and entries are only appended, after
// the last whole one (a zero tail of a record file and the torn tail of an index hold none and are
// cut first: RecordsEnd, IndexEntriesEnd); the Deleted byte at offset 4 is the only byte ever
// rewritten, and only after the key at that offset was read back and found equal.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fileopen.h"
#include "platform/filestream.h"
#include "store/records.h"

namespace vm {

// "ディスクの空きが足りません。" when the stream's last failure found the disk full, else empty:
// what a message about a write that failed says before its coded number.
std::string FullDiskNote(const FileStream& s);

// Where the walks of a record file from its start end. A record that no index leads to (a
// payment) is found only by such a walk, so a save of one writes at `end`, and only when every
// walk gets there.
struct RecordsReach {
  int64_t end = 0;           // where the whole records end: where the next record goes
  bool reachesEnd = true;    // nothing but a zero tail (or nothing) follows them; false when a walk
                             // stops before the end of the file at damage: a record cut short or
                             // unreadable, or zeros followed by anything
  int32_t largestKey = 0;    // the largest key of the whole records, deleted ones included; 0 when none is above 0
};

// The held streams: SlipIndexStream (main.idx), CustomerIndexStream (kokyaku.idx, or a past
// year's archive index while a statement or ledger window shows that year) and SetDbStream
// (set.db). The main window owns one; other windows reach it through the main window.
class DataStore {
 public:
  DataStore() = default;
  ~DataStore() = default;
  DataStore(const DataStore&) = delete;
  DataStore& operator=(const DataStore&) = delete;

  // main.idx, opened read/write on first use and left open. When it is missing: nullptr, or with
  // create it is made now and *created is set. nullptr too when another open holds it.
  FileStream* slipIndex(bool create = false, bool* created = nullptr);
  bool slipIndexOpen() const { return slipIndex_ != nullptr; }

  // kokyaku.idx, the same way. While an archive index is switched in, that one is returned.
  FileStream* customerIndex(bool create = false, bool* created = nullptr);
  bool customerIndexOpen() const { return customerIndex_ != nullptr; }
  // Switches CustomerIndexStream to prefix + "kokyaku.idx" (a past year's archive, or the current
  // index for an empty prefix). nullptr when it cannot be opened; the stream is then closed.
  FileStream* openCustomerIndex(std::string_view prefix);
  // Frees CustomerIndexStream so that the next user reopens kokyaku.idx.
  void releaseCustomerIndex() { customerIndex_.reset(); }
  // The CustomerIndexStream slot itself, for the customer routines that open kokyaku.idx into
  // it on first use and leave it open.
  std::unique_ptr<FileStream>& customerIndexSlot() { return customerIndex_; }

  // set.db, opened read/write by start-up; when missing it is created holding a new SetRec
  // (1001, 1001, now, 1001, 1001) written in one write; *created is then set. nullptr when it
  // cannot be opened or created (a creation that failed leaves no set.db behind).
  FileStream* openSetDb(bool* created = nullptr);
  // SetDbStream as it stands: nullptr while closed (after a database deletion).
  FileStream* setDb() const { return setDb_.get(); }

  // Frees all three (the main window's destruction, the database deletion).
  void closeAll();

  // The last walk of nyuukin.db from its start and the state of the file it holds for. No index
  // leads to a payment, so a new one is written only where that walk ends; the payment saves keep
  // it current, and the file is walked again only when something else changed it.
  struct PaymentsWalk {
    FileStamp stamp;
    RecordsReach reach;
  };
  std::optional<PaymentsWalk>& paymentsWalk() { return paymentsWalk_; }

 private:
  std::unique_ptr<FileStream> slipIndex_;
  std::unique_ptr<FileStream> customerIndex_;
  std::unique_ptr<FileStream> setDb_;
  std::optional<PaymentsWalk> paymentsWalk_;
};

// A new set.db's record: counters 1001 and the fiscal year starting now.
SetRec NewSetRec();

// True when the program folder holds the file (name in CP932).
bool DataFileExists(std::string_view name);
// A per-operation stream of a data file in the program folder (exclusive; close it at the end
// of the operation by dropping it). nullptr when it cannot be opened; a symbolic link, FIFO,
// device or folder in its place is then reported first with a message naming the file.
std::unique_ptr<FileStream> OpenDataFile(std::string_view name, OpenMode mode);
// What stands in the data file's place when it is refused for what it is (Link for a symbolic
// link; NotRegular for a FIFO, device or socket; Folder), else None. An open of such a file has
// been reported by OpenDataFile with the file's own message, and nothing was written to it.
FileRefusal RefusedDataFile(std::string_view name);
// Read/write, created when missing.
std::unique_ptr<FileStream> OpenOrCreateDataFile(std::string_view name);

// The int32 at offset; false when fewer than 4 bytes are there.
bool ReadInt32At(FileStream& s, int64_t offset, int32_t& value);
// Writes the int32 at offset in one write.
bool WriteInt32At(FileStream& s, int64_t offset, int32_t value);

enum class FlagResult { Flagged, KeyDiffers, IoError };
// Seeks to the record or entry at offset, reads its int32 key and, only when it equals key,
// writes the single byte 1 into its Deleted byte.
FlagResult FlagDeleted(FileStream& s, int64_t offset, int32_t key);

// Where the entries of main.idx or kokyaku.idx end (IndexEntriesEnd: before a torn tail, which
// holds no entry); -1 when the file cannot be read. Moves the stream's position.
int64_t IndexEntriesEnd(FileStream& s, size_t entrySize);

// The whole of main.idx / kokyaku.idx in one read. A torn tail (IndexEntriesEnd: a trailing
// fragment shorter than one entry, and entries numbered 0 up to it) is no entry and is ignored. Entry i begins at offset i × entry size. False when the
// file cannot be read.
bool ReadSlipIndex(FileStream& s, std::vector<SlipIndexEntry>& out);
bool ReadCustomerIndex(FileStream& s, std::vector<CustomerIndexEntry>& out);

// The first live entry with the key, walking from the start; -1 when none.
int FindLiveEntry(const std::vector<SlipIndexEntry>& entries, int32_t number);
int FindLiveEntry(const std::vector<CustomerIndexEntry>& entries, int32_t code);

// Appends a whole entry at the end of the index in one write (never a fragment); returns its
// offset, or -1 when the write failed and the index was cut back.
int64_t AppendIndexEntry(FileStream& idx, const SlipIndexEntry& e);
int64_t AppendIndexEntry(FileStream& idx, const CustomerIndexEntry& e);

// True when the bytes at offset read back exactly as given (the read-back of an append).
bool ReadsBack(FileStream& s, int64_t offset, std::string_view bytes);

// Appends a record's bytes at the end of a record file in one write; its offset, or -1.
int64_t AppendRecordBytes(FileStream& s, std::string_view bytes);

// A record an index entry points at: where it begins and the number the entry carries. at -1
// when none is known.
struct KnownRecord {
  int64_t at = -1;
  int32_t key = 0;
};

// Where a save writes its record in a record file (RecordsEnd): right after the last whole record
// when only zeros follow it (a zero tail: no record, what a file system leaves where it kept a
// file's new size but lost the bytes appended), so that every walk from the start reaches what
// the save wrote; else the end of the file (a fragment or other damage there stays as found).
// The walk for the last whole record begins at `known` when the record there reads under its
// number (the furthest one the index reaches), else at the start of the file; a file whose last
// byte is not 0 ends in no zero tail and is not walked. -1 when the file cannot be read. Moves the
// stream's position.
int64_t RecordsEnd(FileStream& s, const DataRec*, KnownRecord known = {});
int64_t RecordsEnd(FileStream& s, const SeqRec*, KnownRecord known = {});
int64_t RecordsEnd(FileStream& s, const KyakuRec*, KnownRecord known = {});
int64_t RecordsEnd(FileStream& s, const NewkinRec*, KnownRecord known = {});

// Walks nyuukin.db from its start as every reader does, calling visit(offset, key, deleted) for
// each whole record when given. nullopt when the file cannot be read. Moves the stream's position.
std::optional<RecordsReach> WalkToEnd(FileStream& s, const NewkinRec*,
                                      const std::function<void(int64_t, int32_t, bool)>& visit = {});

// Flags every live index entry with the key that begins before `before` (so entries just
// appended for the new version stay live). Returns the number flagged, -1 on a read failure.
int FlagLiveIndexEntries(FileStream& idx, size_t entrySize, int32_t key, int64_t before);

// Walks a record file from 0 and flags every live record with the key that begins before
// `before`. Stops at the first record that fails to read (the reader reports it). Returns the
// number flagged, or -1 when the walk stopped at such a record or a flag could not be written.
int FlagLiveDataRecs(FileStream& s, int32_t number, int64_t before);
int FlagLiveSeqRecs(FileStream& s, int32_t number, int64_t before);
int FlagLiveKyakuRecs(FileStream& s, int32_t code, int64_t before);
int FlagLiveNewkinRecs(FileStream& s, int32_t paymentNo, int64_t before);

// For keys of live versions in file order: the positions of those a later live version of the
// same key supersedes, ascending. Empty (after one pass without sorting, for keys of a compact
// range) when every key is there once.
std::vector<size_t> SupersededVersions(const std::vector<int32_t>& keys);

}  // namespace vm
