// The UnderscoreCopies: once per session, just before the first save, registration or payment,
// every data file that exists is copied to "_" + its name, so the state at the start of a session
// in which a save failed can be restored. The main window removes them at exit unless the
// database was marked abnormal.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace vm {

// The data files in the order their copies are taken, set.db last. A set is given up (removed at
// exit, renamed to its dated names) in the reverse order, set.db first: a set whose "_set.db" is
// there is one whose taking got through and whose giving up never began.
inline constexpr const char* kDataFiles[] = {"main.idx",    "seikyuu1.db", "seikyuu2.db", "nyuukin.db",
                                             "kokyaku.idx", "kokyaku.db",  "set.db"};

// Makes the copies the first time it is called in this session (later calls return true at
// once). Copies an earlier session left are kept first (KeepEarlierUnderscoreCopies), never
// overwritten. A copy that fails removes every copy this call made, leaves *error with a coded
// message naming the file that failed (the data file, or its copy) and returns false; the next
// call tries again.
bool MakeUnderscoreCopies(std::string* error = nullptr);

// True when this session has made its copies.
bool UnderscoreCopiesMade();

// Called when MakeUnderscoreCopies is about to copy (never when the copies are made already);
// what it returns is held until the copying ends. The window layer shows the hourglass through
// it. An empty watch (the default) does nothing.
using UnderscoreCopyingWatch = std::function<std::shared_ptr<void>()>;
void SetUnderscoreCopyingWatch(UnderscoreCopyingWatch watch);

// Copies that an earlier session left behind (it ended with the database abnormal, or was cut
// off) hold the state a restore needs: unless this session made them, each is renamed to
// FormatDateTime("yyyyMMddhhnnss", t) + "_" + name, t the time the oldest of them was made (a
// later second when one of those names is taken), so nothing is overwritten; "_set.db" first,
// so that what a cut-off rename leaves is no whole set, and the next start renames the rest
// under the same time. Run at start-up and before new copies are made. False when a copy could
// not be renamed (it then stays as it is, and no new copy may be made over it).
bool KeepEarlierUnderscoreCopies();

// The time ("yyyyMMddhhnnss") under which this start kept an earlier session's copies; empty
// when it kept none.
const std::string& KeptSessionCopies();

// Copies every data file that exists, as it is now, to stamp + "_" + name, the stamp
// "yyyyMMddhhnnss" of now (a later second when a name is taken): the files as the start-up repair
// found them, kept before it writes. Returns the stamp; empty when a copy failed (what was made of
// the set is removed again, *error names the file that failed).
std::string KeepFilesAsFound(std::string* error = nullptr);

// The kept sets are bounded: each holds up to seven full copies of the data.
inline constexpr size_t kKeptSessionSets = 3;

// Removes the kept sets of all but the kKeptSessionSets latest sessions (by their time; the sets
// this start kept count as the latest). Only a whole set counts, one that holds its set.db
// (taken last, given up first): a set cut off while it was kept is never counted among the
// latest, and goes once it is older than they are. Only regular files named exactly as a kept
// copy are removed: a valid "yyyyMMddhhnnss" time, "_" and one of kDataFiles; a link, a folder
// or any other name is left alone, and no link is followed. Run at start-up, after
// KeepEarlierUnderscoreCopies.
void RemoveOldSessionSets();

// The copies an earlier session left are a whole set, one taken before a change and never given
// up in part: "_set.db" is there, as long as set.db (where set.db is), and every data file
// without its copy was made after the copies were taken (where the file system tells when a
// file was made; a set an earlier version of the program began to give up leaves copies of
// files that were there before).
bool UnderscoreCopiesWhole();

// Removes "_set.db" .. "_main.idx" from the program folder (a missing file is no error).
void RemoveUnderscoreCopies();

// Forgets that the copies were made (a new session in the same process, as in tests).
void ResetUnderscoreCopies();

}  // namespace vm

namespace vm::testing {

// Test-only: the removals and renames that give up a copy set (RemoveUnderscoreCopies,
// KeepEarlierUnderscoreCopies) stop after `done` more of them, leaving the rest as a crash at
// that point would; -1 (the default) lets them all through.
void SetGivingUpCut(int done);

}  // namespace vm::testing
