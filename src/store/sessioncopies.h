// The UnderscoreCopies: once per session, just before the first save, registration or payment,
// every data file that exists is copied to "_" + its name, so the state at the start of a session
// in which a save failed can be restored; an empty copy stands for a data file that is not there
// yet, so a set the session took whole names all seven. (An earlier version copied only the files
// there were: in its sets no copy stands for a file that is not there.) The main window removes
// them at exit unless the database was marked abnormal.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
// under the same time. `before` is given that time before the first rename (the start tells the
// user where the copies go while they are still whole). Run at start-up and before new copies
// are made. False when a copy could not be renamed (it then stays as it is, and no new copy may
// be made over it).
bool KeepEarlierUnderscoreCopies(const std::function<void(const std::string& stamp)>& before = {});

// Copies the seven data files, as they are now, to stamp + "_" + name (an empty copy standing
// for one that is not there, set.db last), the stamp
// "yyyyMMddhhnnss" of now (a later second when a name is taken): the files as the start-up repair
// found them, kept before it writes. Returns the stamp; empty when a copy failed (what was made of
// the set is removed again, *error names the file that failed).
std::string KeepFilesAsFound(std::string* error = nullptr);

// The times of the kept sets that hold all seven files (as KeepFilesAsFound keeps them), the
// latest first.
std::vector<std::string> WholeKeptSets();

// This start takes the kept set `stamp` for the files as the repair found them (kept by a start
// cut off in its repair): it counts among the latest, as one KeepFilesAsFound made.
void TakeKeptSetAsFound(const std::string& stamp);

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

// What the copies an earlier session left are. Only the set itself tells, never the times of
// its files, so a folder copied or moved in any usual way reads as it did.
enum class CopySet {
  None,     // no copy: the session before ended normally
  CutOff,   // copies but no whole "_set.db" (taken last, given up first): taken or given up only
            // in part, no session's copies
  Partial,  // "_set.db" but a copy missing for a data file the folder has (or one that is no
            // regular file): left by an earlier version, which copied only the files there were
            // and removed "_main.idx" first; which files the session made cannot be told
  Whole,    // a copy of each data file, where none stands for an empty one when the folder has
            // not the file either (MissingCopyStandsForEmpty): the state at the start of the
            // session that left them
};
CopySet LeftCopySet();

// Neither the data file `name` nor its copy "_" + name is in the program folder: the copy an
// earlier version did not take of a file that was not there stands for an empty one, as in the
// sets taken now (the session cannot have written a file that is not there). Anything under
// either name, a link or a folder too, is there.
bool MissingCopyStandsForEmpty(std::string_view name);

// Removes "_set.db" .. "_main.idx" from the program folder (a missing file is no error).
void RemoveUnderscoreCopies();

// Forgets that the copies were made (a new session in the same process, as in tests).
void ResetUnderscoreCopies();

}  // namespace vm

namespace vm::testing {

// Test-only: the removals and renames that give up a copy set (RemoveUnderscoreCopies,
// KeepEarlierUnderscoreCopies) stop after `done` more of them, leaving the rest as a crash at
// that point would; -1 (the default) lets them all through. `atCut` is called where they stop
// (a test throws from it to end the start there, as the crash would).
void SetGivingUpCut(int done, std::function<void()> atCut = {});

}  // namespace vm::testing
