// Registering and deleting the payments of the payment window's grid in nyuukin.db, and the
// payment counter NextPaymentNo of set.db.
//
// A payment keeps its number for ever: a correction appends the new version under the same
// number, reads it back and syncs it, and only then flags the earlier one deleted and syncs
// again, so a failure at any step leaves the earlier version live (the new version is cut off
// and the flag cleared again). Only a failure that could not be taken back sets the main
// window's DatabaseAbnormal (when the caller passes it).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/filestream.h"
#include "platform/stringgrid.h"
#include "store/datastore.h"

namespace vm::payments {

// Columns of the payment grid SG1.
enum Col {
  kNo = 0, kCode = 1, kName = 2, kDate = 3, kAmount = 4, kHiddenCode = 5, kClass = 6,
  kDue = 7, kNote = 8, kColCount = 9
};

// `BANGOU_CALL`: NextPaymentNo of the held set.db, advanced by one and synced before it is
// handed out. A counter not above largestStored (the largest payment number nyuukin.db holds:
// set.db copied back from an older day, lost or made anew) hands out largestStored + 1 instead,
// and says so once the counter is written.
// nullopt after "請求№を取得できませんでした。Error(w821)\r\n\r\n" when the counter cannot be read
// or advanced (an unwritten advance would hand the same number out twice), or holds the largest
// number or one below 1: set.db is then left as it is.
std::optional<int32_t> BANGOU_CALL(DataStore& store, int32_t largestStored = 0);

enum class FlagMode { Register, Delete };  // "TOUROKU", "DELETE"

// The check of a payment record's bytes, its Deleted byte aside: a row's payment flagged since it
// was listed is still the row's own.
uint64_t PaymentCheck(std::string_view bytes);

// The tag of a row showing the payment read at `at`: where it lies and what it held (the check of
// its bytes), so that a row acts on the record it was read from and notices one changed under it.
RowTag PaymentTag(const NewkinRec& p, int64_t at);

// The first live record carrying the number, walking from the start: its offset, -1 when
// there is none. nullopt, without a message, when a record could not be read on the way.
std::optional<int64_t> FindLivePayment(FileStream& s, int32_t number);

// `NKN_DELETE` in its deleting form, for the payment at `at` (a whole record carrying the number,
// as a row's tag found it): asks "本当に削除しますか？" and flags it. Another record that only
// shares the number is never looked at. True when flagged; false when declined (declined set) or
// when the record could not be flagged ("既存データを削除できませんでした。Error(w821)\r\n\r\n"; a
// flag written is cleared again, and *databaseAbnormal set when that fails too). The flag is synced
// before true is returned.
bool NKN_DELETE(FileStream& s, int64_t at, int32_t number, FlagMode mode, uint8_t& declined,
                uint8_t* databaseAbnormal = nullptr);

enum class RegisterResult {
  MissingCell,  // a required cell is empty: its message shown, its column made current
  Refused,      // a question answered No
  Failed,       // a coded message shown; nyuukin.db as it was before
  Registered,   // stored; "登録しました。" shown
};

// `TOUROKU` on one row of the grid. The number of a new payment goes into column 0 as soon as
// it is taken. A row with a number corrects the payment it was read from (its tag), flagging only
// that record once the new version is safe; where the file no longer holds that payment there, or
// a row read from nothing carries a number a live record has, nothing is written and the user is
// told to list again (Error(w824)). declined is set when the overwrite question was answered No.
// No index leads to a payment: where the walks of nyuukin.db from its start stop before its end (a
// record cut short or damaged, zeros followed by more), nothing is written and the damage is told
// (Error(w822)). The row's tag becomes the record written. The walk is kept in the store for the
// next new payment while the file stays as this left it.
RegisterResult TOUROKU(DataStore& store, StringGrid& sg1, int row, uint8_t& declined,
                       uint8_t* databaseAbnormal = nullptr);

enum class DeleteResult {
  NotRegistered,  // column 0 empty: nothing asked; the row may simply be emptied
  Declined,       // a question answered No
  Deleted,        // flagged, or the row's payment was no longer live
  Failed,         // a coded message shown, nothing written; the row must stay
};

// `DELETE_NKN` on one row: flags the payment the row was read from (its tag), never another that
// only shares its number. Failed, with nothing written, where the file no longer holds that payment
// there (Error(w824)), or a row read from nothing carries a number a live record has, or the walks
// of nyuukin.db from its start stop at damage before they reach that record whole (Error(w822)). Throws
// std::runtime_error when nyuukin.db cannot be opened (the standard error box reports it; the row
// stays).
DeleteResult DELETE_NKN(StringGrid& sg1, int row, uint8_t* databaseAbnormal = nullptr);

}  // namespace vm::payments
