// The customer files: kokyaku.db (one KyakuRec per registered version) and its index
// kokyaku.idx (one 9-byte entry per registration), looked up by code, registered and deleted.
//
// The index is the held CustomerIndexStream of the main window; kokyaku.db is opened per
// operation. A past fiscal year's copies carry a "yyyyMMdd_" prefix before the file names and
// are only read.
//
// A registration never flags the earlier version of a code before the new one is safe: the
// question comes first, the record is converted whole, appended, read back and synced, the
// entry appended and read back, and only then the earlier entries are flagged and the index
// synced, then the earlier records flagged and synced. A failure after the append takes the
// whole registration back (store/storechange.h), so the earlier version stays live; only a
// failure that could not be taken back marks the database abnormal.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/filestream.h"
#include "store/datastore.h"
#include "store/recordio.h"
#include "store/records.h"

namespace vm {

class StoreChange;

// What the customer routines use of the main window.
struct CustomerFiles {
  DataStore& store;  // CustomerIndexStream: opened (or created) on first use, left open
  uint8_t& DatabaseAbnormal;                         // set by any failed registration step
  uint8_t& RecordWriteError;                         // the customer writer's byte
  // Advances the customer counter of set.db (BANGOU_DB_CALL "KOKYAKU" "REPLACE"); answers
  // "0" when done and "-1" when the counter could not be advanced.
  std::function<std::string()> advanceCustomerCounter;
};

// The main window's lookup: false without a message when kokyaku.idx does not exist. Opens
// kokyaku.idx as CustomerIndexStream when it is closed. True when a live entry of the code was found and its record
// read into rec; rec is left as it was otherwise. Any error: warning "Error(601)", false.
bool KOKYAKU_DB_KENSAKU(DataStore& store, int32_t code, KyakuRec& rec);
bool KOKYAKU_DB_KENSAKU(std::unique_ptr<FileStream>& idx, int32_t code, KyakuRec& rec);
// The lookup of the statement and ledger windows in prefix + "kokyaku.idx" / "kokyaku.db"
// (empty prefix: the current year). Missing files are errors ("Error(601)"). A window passing a
// prefix has switched CustomerIndexStream to the matching index, or left it closed (it is then
// opened from the prefix and held).
bool KOKYAKU_DB_KENSAKU(DataStore& store, int32_t code, std::string_view prefix, KyakuRec& rec);
bool KOKYAKU_DB_KENSAKU(std::unique_ptr<FileStream>& idx, int32_t code, std::string_view prefix,
                        KyakuRec& rec);

enum class RegisterOutcome {
  Registered,  // record and entry stored (a counter or flagging failure has still been shown)
  Refused,     // the overwrite question was answered No: nothing written
  Failed,      // a coded message has been shown; nothing a lookup or the list sees changed
  Unexpected,  // a file could not be opened; nothing written; the caller reports "Error(501)"
};

// Registers the customer fields under code (run after the registration's own question).
// A live earlier version asks "既存データがあります。…顧客CODE [ code ] を上書きします。" first.
RegisterOutcome WRIT_KOKYAKU_IDX(CustomerFiles& files, int32_t code, const CustomerInput& in);

// Flags the earlier versions of code as part of a registration's change: every live entry of
// the index that begins before entriesBefore (then the index is synced), and the record of
// every entry of the code found there (when its key matches), except the record at keepRecord
// (the version just written), then kokyaku.db is synced. db may be null (no kokyaku.db).
// False when a flag could not be written or a file synced (the caller undoes the change).
bool KOKYAKU_DELETE(StoreChange& change, FileStream& idx, FileStream* db, int32_t code,
                    int64_t entriesBefore, int64_t keepRecord);

// The customer delete: flags the first live entry of the code and its record (beeping when it
// finds one), each synced. True when a live entry was found and flagged; a code without one
// gives false and shows nothing. Any error (kokyaku.idx missing included): warning
// "Error(701)"; a flag that could not be written or synced is taken back (false), and when that
// fails too *databaseAbnormal is set.
bool KOKYAKU_DB_DELETE(DataStore& store, int32_t code, uint8_t* databaseAbnormal = nullptr);

// "K_CODE": true when a live slip header of seikyuu1.db carries the customer code. Payments and
// deleted slips do not count; no seikyuu1.db means not in use. A file that cannot be opened or
// read to its end counts as in use, so a customer is never deleted on a guess.
bool SEQ_USE_CHK(std::string_view kind, int32_t number);

enum class CustomerListRead { Missing, Empty, Read, TornTail, Failed };
// The live customers of prefix + "kokyaku.db" in file order: only the records a live entry of
// prefix + "kokyaku.idx" points at, when that index can be read (a record a cut-off
// registration or deletion left live is never listed); every live record when there is no index.
// The index is the store's CustomerIndexStream when it holds that file, else it is opened for
// the read. Failed: a record could not be read (the walk stops there; out holds the ones before
// it) or the file could not be opened. TornTail: every record was read, and a torn tail
// (IsTornTail) follows them, no record, which the caller reports as it reports a failure.
CustomerListRead ReadLiveCustomers(std::string_view prefix, std::vector<KyakuRec>& out,
                                   DataStore* store = nullptr);

// What the customer list shows of the customers ReadLiveCustomers lists, in file order.
// The file is read whole in one read and the rows' texts are views into it, so nothing is
// copied before the list's cells. read as ReadLiveCustomers gives it; on Failed, rows holds the
// customers before the record that could not be read, on TornTail every customer.
struct CustomerListRow {
  int32_t K_CODE = 0;
  std::string_view FURI, NAME1, NAME2, YUBIN, ADD1, ADD2, Tel;
};
struct CustomerList {
  CustomerListRead read = CustomerListRead::Missing;
  std::unique_ptr<char[]> bytes;  // the file, which the rows' texts view
  std::vector<CustomerListRow> rows;
};
CustomerList ReadCustomerList(std::string_view prefix, DataStore* store = nullptr);

}  // namespace vm
