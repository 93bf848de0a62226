// Emptying the database from the settings dialog: four questions, the held streams released,
// every data file copied to a dated backup ("削除" + yyyyMMddhhnnss + name) and then deleted.
// The program is to be restarted afterwards; the counters then start again from 1001.
//
// The single-instance lock is not one of the held streams and stays where it is, so no second
// copy of the program can start on the files while they are being copied and deleted.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/datetime.h"

namespace vm {

class DataStore;

// The data files, in the order they are copied and (customer files aside) deleted.
inline constexpr std::array<std::string_view, 7> kDataFileNames = {
    "main.idx", "seikyuu1.db", "seikyuu2.db", "nyuukin.db", "kokyaku.idx", "kokyaku.db", "set.db"};

// What the routines need of their surroundings; everything has a working default.
struct DeletionEnv {
  std::function<void()> processMessages;  // let pending messages through (the window repaints)
  std::function<DateTime()> clock;        // the time of each backup name; Now() when empty
};

// The CP932 name of the backup copy of a data file made at t: "削除yyyyMMddhhnnss" + name.
std::string DeletionBackupName(std::string_view dataFile, DateTime t);

// `BACKUP_DB`: copies every data file that exists to its backup, reading the source without
// taking its lock (another reader may still hold it), and syncs each copy. The time is taken
// again for each file.
// False at the first file that cannot be read, created or written; the copies made before it
// stay, the incomplete one is removed.
bool BACKUP_DB(const DeletionEnv& env = {});

enum class DeletionOutcome {
  Declined,      // No to question 1, 2 or 4: nothing changed, the streams stay open
  BackupFailed,  // the backup failed: nothing deleted, the held streams are closed
  Done,          // files deleted (see notDeleted)
};

struct DeletionResult {
  DeletionOutcome outcome = DeletionOutcome::Declined;
  bool customersDeleted = false;        // the answer to "顧客データも削除しますか？"
  std::vector<std::string> notDeleted;  // CP932 names of files that exist and could not go
};

// `SpeedButton22Click` of the settings dialog: the questions, the release of the store's held
// streams, `BACKUP_DB` and the deletion. A file still held by another open is not deleted (as
// the system refuses to delete a file in use); the closing message then names it.
DeletionResult DeleteDatabase(DataStore& store, const DeletionEnv& env = {});

}  // namespace vm
