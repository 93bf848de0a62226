#include "store/storechange.h"

#include <algorithm>

namespace vm {

StoreChange::~StoreChange() {
  if (!committed_) undo();
}

StoreChange::File& StoreChange::of(FileStream& s) {
  for (File& f : files_)
    if (f.s == &s) return f;
  files_.push_back({&s, -1, {}, false});
  return files_.back();
}

void StoreChange::appending(FileStream& s) {
  File& f = of(s);
  if (f.size < 0) f.size = s.size();
  f.dirty = true;
}

bool StoreChange::appending(FileStream& s, int64_t from) {
  appending(s);
  File& f = of(s);
  if (from < 0 || from >= f.size || f.zerosFrom >= 0) return true;
  f.zerosFrom = from;
  return s.truncate(from);
}

FlagResult StoreChange::flag(FileStream& s, int64_t offset, int32_t key) {
  // No record there at all (an entry of a damaged index) is no failure of this change.
  if (offset < 0 || offset + kDeletedOffset >= s.size()) return FlagResult::KeyDiffers;
  int32_t found;
  if (!ReadInt32At(s, offset, found)) return FlagResult::IoError;
  if (found != key) return FlagResult::KeyDiffers;
  uint8_t was = 0;
  if (!s.readExact(&was, 1)) return FlagResult::IoError;
  // A byte already set stays as it is: an undo must never make an older version live again.
  if (was != 0) return FlagResult::Flagged;
  File& f = of(s);
  f.flags.push_back(offset);
  f.dirty = true;
  const uint8_t one = 1;
  if (!s.seek(offset + kDeletedOffset) || !s.write(&one, 1)) return FlagResult::IoError;
  return FlagResult::Flagged;
}

bool StoreChange::sync(FileStream& s) {
  File& f = of(s);
  if (!f.dirty) return true;
  if (!s.sync()) return false;
  f.dirty = false;
  return true;
}

bool StoreChange::undo() {
  if (undone_) return undoResult_;
  undone_ = true;
  committed_ = true;
  bool ok = true;
  for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
    FileStream& s = *it->s;
    const uint8_t zero = 0;
    for (auto f = it->flags.rbegin(); f != it->flags.rend(); ++f)
      if (!s.seek(*f + kDeletedOffset) || !s.write(&zero, 1)) ok = false;
    // The zero tail cut comes back as zeros: nothing the change wrote stays under it.
    if (it->zerosFrom >= 0 && !s.truncate(it->zerosFrom)) ok = false;
    if (it->size >= 0 && !s.truncate(it->size)) ok = false;
    // Even an append that was never synced may have reached the disk: the cut must too.
    if (!s.sync()) ok = false;
    if (it->size >= 0 && s.size() != it->size) ok = false;
    for (int64_t f : it->flags) {
      uint8_t back = 1;
      if (!s.seek(f + kDeletedOffset) || !s.readExact(&back, 1) || back != 0) ok = false;
    }
    s.seekEnd();
  }
  undoResult_ = ok;
  return ok;
}

}  // namespace vm
