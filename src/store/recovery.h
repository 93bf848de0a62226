// The start-up repair: a change that a crash cut off is completed or taken back before anything
// reads the stores, and nothing else is ever written.
//
// A save, registration, payment or deletion cut off by a crash can leave traces, because its new
// records are on the disk before the index entry that points at them, that entry before the
// earlier version is flagged, and a flagged entry before its records:
//   - a number with more than one live version: the index entries of a slip or customer, or the
//     records of a payment (nyuukin.db has no index). When the newest version reads back whole,
//     the earlier ones are flagged with the bytes the cut-off change would have written; when it
//     does not, it is flagged itself and the latest whole one kept.
//   - live records that no live entry reaches: those of a flagged entry (flagged as the change
//     goes on to flag them), and the one record a change appended at the end of seikyuu1.db or
//     kokyaku.db (with its lines at the end of seikyuu2.db) before it wrote the entry. Where the
//     slip's earlier lines ended seikyuu2.db, its new lines follow them under the same number:
//     the run is split where each part adds up to its header's totals (or, for a save cut off
//     inside its lines, where the first part does), when only one split does; else the earlier
//     version is kept as it reads.
//   - a record or entry that an append cut off part-way left at the end of a file, reached by no
//     entry: it is cut off first, so that every walk reads to the end and the next append
//     starts on a record boundary. Only a torn tail (IsTornTail) is such a record: a crash tears
//     at most the last append, and never leaves a whole record after the torn one.
//
// Such traces can only lie in what the cut-off session wrote: the records and entries appended
// since it took its underscore copies (after the copy's whole ones: a zero tail or torn entry at
// the copy's end is no record, and a save writes over it), and the Deleted bytes it set since.
// So the repair runs only when those copies are left (a session that ends normally removes them),
// and acts only on traces that lie in that difference (a flag it completes may fall on an earlier
// record: the version the change replaced). Only a whole copy set counts, a copy of each of the seven data files
// (LeftCopySet; never the times of the files; none stands for an empty one where the folder has
// not the file either, as an earlier version left its sets): a set cut off while it was taken,
// removed or renamed is no session's copies, and one an earlier version left without the copy of
// a file the folder has cannot tell which files the session made, so a trace in the files is told
// and nothing written. Files that differ from their copies in anything else, or whose older damage
// hides what the session appended from the walks, make it write nothing and tell so. Damage
// anywhere else stays as found, for the readers to report.
//
// A payment number the session's copy held live more than once (an earlier version left such) is
// a payment each time, and the bytes cannot always tell a completed change from a cut-off one:
// where the session flagged as many of its records as it appended and the last one it appended
// still ends nyuukin.db live (nothing the session wrote after it), a correction that went through
// and a deletion followed by a correction cut off before its flag look the same. Nothing is
// written for that number; the start names it, with the rest it did.
//
// Before the repair writes, the files as found are kept as a dated set; the data files are then
// flagged and synced before the index entries, so a repair cut off in turn is found again (the
// copies stay until it is through) and finished at the next start, which tells all the repair
// did from the set it kept. A failure part-way takes the flags back whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vm {

class DataStore;

struct RecoveryResult {
  enum Kind {
    Nothing,   // every store was at its last completed change: nothing written
    Repaired,  // cut, flagged and synced; message tells the user what (and a payment number left as
               // found), and where the files as found are
    // The files differ from a whole copy set of a cut-off session in more than its changes, or
    // all it left is a payment number whose correction may have been cut off: nothing written;
    // message tells that a change cut off was not completed, its numbers as far as they can be
    // told, and where the copies are kept
    Unrepaired,
    Failed,  // message says what (the caller shows it and marks the database abnormal)
  } kind = Nothing;
  std::string message;  // CP932, for Repaired, Unrepaired and Failed
  // Failed for want of disk room (the files as found could not be kept, or a write of the repair
  // found the disk full): a later start with room completes the repair.
  bool noRoom = false;
};

// The start-up step that stands in for KeepEarlierUnderscoreCopies. Uses the store's held
// main.idx and kokyaku.idx when it holds them, else opens them for the repair only; opens the
// record files for the repair only. Shows nothing. A file that cannot be opened for reading is
// not looked at (the routine that needs it later reports it).
// The underscore copies of the session before are kept under their dated names
// (KeepEarlierUnderscoreCopies) only once the repair is through; a repair that failed leaves them
// as they are, for the next start.
// `tell` (when given) is handed a Repaired or Unrepaired result before the copies are given up,
// so that a start cut off while it gives them up has told the user; the result is returned too.
using RecoveryTell = std::function<void(const RecoveryResult&)>;
RecoveryResult RecoverInterruptedChanges(DataStore& store, const RecoveryTell& tell = {});

}  // namespace vm
