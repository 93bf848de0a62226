// One change of the record files (a save, a registration, a deletion) as it is made, so that a
// failure part-way takes the whole of it back.
//
// The record files are only ever appended to (after the last whole record: a zero tail, which is
// no record, is cut first), and the only byte rewritten is the Deleted byte of a record or entry.
// A change therefore remembers, per file, the size it had before its first append, where a zero
// tail it cut began, and every Deleted byte it set; undoing it clears those bytes, cuts the files
// back (the zeros put back), syncs them and reads them back. An undo that got through leaves the
// data as it was before the change: the failure is reported and the next change may try again.
// Only an undo that did not get through leaves the files in doubt (the caller then marks the
// database abnormal).
//
// Durability: sync(file) makes what the change wrote to that file so far durable. The callers
// sync a data file after its record was appended and read back and before the index entry that
// points at it is written, and sync the index before they report success.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/filestream.h"
#include "store/datastore.h"

namespace vm {

class StoreChange {
 public:
  StoreChange() = default;
  // Undoes whatever was not committed (the result is lost: call undo() to learn it).
  ~StoreChange();
  StoreChange(const StoreChange&) = delete;
  StoreChange& operator=(const StoreChange&) = delete;

  // The change is about to append to s: its size now is what an undo cuts it back to. Also for
  // a file this change created and may leave empty, so that sync() makes the new file durable.
  // Called once per file, before the first append.
  void appending(FileStream& s);
  // The same for a record file whose records end at `from` (RecordsEnd) before a zero tail: the
  // tail is no record and is cut now, so that the change appends right after the last whole
  // record; an undo cuts the file back to `from` and fills it with zeros to its size before, as
  // it was. False when the cut failed (undo then puts the file back).
  bool appending(FileStream& s, int64_t from);
  // Sets the Deleted byte of the record or entry at offset when its key reads back equal (as
  // FlagDeleted), remembering it for an undo. A byte already set is left as it is; an offset
  // with no record in the file gives KeyDiffers; IoError only when reading or writing failed.
  FlagResult flag(FileStream& s, int64_t offset, int32_t key);
  // Syncs s when this change wrote to it since its last sync. False when the sync failed.
  bool sync(FileStream& s);
  // The change is complete: nothing is undone any more.
  void commit() { committed_ = true; }
  // Takes the change back, the files in the reverse order of their first change: the Deleted
  // bytes set are cleared, the files cut back to their earlier sizes and synced. True when every
  // file then reads back as before the change (its size, and every cleared byte 0). Runs once;
  // a second call answers as the first.
  bool undo();

 private:
  struct File {
    FileStream* s;
    int64_t size;  // before the change; -1: only flags were set
    std::vector<int64_t> flags;  // offsets of Deleted bytes set
    bool dirty = false;
    int64_t zerosFrom = -1;  // where the zero tail the change cut began
  };
  File& of(FileStream& s);
  std::vector<File> files_;
  bool committed_ = false;
  bool undone_ = false;
  bool undoResult_ = false;
};

}  // namespace vm
