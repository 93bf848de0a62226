// The UnderscoreCopies: once per session, just before the first save, registration or payment,
// every data file that exists is copied to "_" + its name, so the state at the start of a session
// in which a save failed can be restored. The main window removes them at exit unless the
// database was marked abnormal.
#pragma once
#include <string>

namespace vm {

// The data files in the order the copies are removed at exit.
inline constexpr const char* kDataFiles[] = {"main.idx",    "seikyuu1.db", "seikyuu2.db", "nyuukin.db",
                                             "kokyaku.idx", "kokyaku.db",  "set.db"};

// Makes the copies the first time it is called in this session (later calls return true at
// once). A copy that fails removes what it wrote, leaves *error with a coded message and
// returns false; the next call tries again.
bool MakeUnderscoreCopies(std::string* error = nullptr);

// Removes "_main.idx" .. "_set.db" from the program folder (a missing file is no error).
void RemoveUnderscoreCopies();

// Forgets that the copies were made (a new session in the same process, as in tests).
void ResetUnderscoreCopies();

}  // namespace vm
