#include "payments/paymentstore.h"

#include <limits>
#include <stdexcept>
#include <vector>

#include "platform/dialogs.h"
#include "platform/sjis.h"
#include "store/sessioncopies.h"
#include "store/recordio.h"
#include "store/records.h"
#include "store/storechange.h"

namespace vm::payments {

namespace {

const std::string& NumberError() {
  static const std::string t = sj("請求№を取得できませんでした。Error(w821)\r\n\r\n");
  return t;
}
const std::string& FlagError() {
  static const std::string t = sj("既存データを削除できませんでした。Error(w821)\r\n\r\n");
  return t;
}

// The number column 0 holds, if any.
std::optional<int32_t> RowNumber(const StringGrid& g, int row) {
  const std::string& t = g.cell(kNo, row);
  if (t.empty()) return std::nullopt;
  return ParseInt32(t);
}

}  // namespace

std::optional<int32_t> BANGOU_CALL(DataStore& store) {
  SetRec rec;
  FileStream* s = store.setDb();
  // A counter that cannot be read refuses the number with this one coded message.
  if (!TryReadSetRec(s, rec)) {
    ShowInfo(NumberError());
    return std::nullopt;
  }
  const int32_t v = rec.NextPaymentNo;
  // At the largest number the counter cannot move on, and below 1 it holds no number a save may
  // write (one wrapped round by an earlier version): no number, and nothing written.
  if (v < 1 || v == std::numeric_limits<int32_t>::max()) {
    ShowInfo(NumberError());
    return std::nullopt;
  }
  // Nothing repairs this counter at start-up: it is on the disk before the number is used.
  if (!WriteInt32At(*s, kSetNextPaymentNoOffset, v + 1) || !s->sync()) {
    ShowInfo(NumberError());
    return std::nullopt;
  }
  return v;
}

std::optional<int64_t> FindLivePayment(FileStream& s, int32_t number) {
  int64_t found = -1;
  // A damaged record is reported once, by the caller, as the flag that could not be set.
  const bool whole = WalkRecords<NewkinRec>(s, 0, &TryReadRecord,
                                            [&](int64_t at, const NewkinRec& r) {
                                              if (r.Deleted || r.PaymentNo != number) return true;
                                              found = at;
                                              return false;
                                            });
  if (!whole && found < 0) return std::nullopt;
  return found;
}

bool NKN_DELETE(FileStream& s, int32_t number, FlagMode mode, uint8_t& declined,
                uint8_t* databaseAbnormal) {
  declined = 0;
  auto at = FindLivePayment(s, number);
  if (!at) {
    ShowInfo(FlagError());
    return false;
  }
  if (*at < 0) return true;
  if (!AskYesNo(sj(mode == FlagMode::Register ? "既存データを上書きします。\r\n\r\n"
                                              : "本当に削除しますか？\r\n\r\n"))) {
    declined = 1;
    return false;
  }
  StoreChange change;
  uint8_t back = 0;
  if (change.flag(s, *at, number) != FlagResult::Flagged || !s.seek(*at + kDeletedOffset) ||
      !s.readExact(&back, 1) || back != 1 || !change.sync(s)) {
    if (!change.undo() && databaseAbnormal) *databaseAbnormal = 1;
    ShowInfo(FlagError());
    return false;
  }
  change.commit();
  return true;
}

RegisterResult TOUROKU(DataStore& store, StringGrid& sg1, int row, uint8_t& declined,
                        uint8_t* databaseAbnormal) {
  declined = 0;
  static const struct {
    int col;
    const char* message;
  } kRequired[] = {
      {kCode, "顧客コードがありません。\r\n\r\n戻ります。"},
      {kName, "顧客名がありません。\r\n\r\n戻ります。"},
      {kDate, "入金日付がありません。\r\n\r\n戻ります。"},
      {kAmount, "入金額がありません。\r\n\r\n戻ります。"},
      {kClass, "入金分類名がありません。\r\n\r\n戻ります。"},
  };
  for (const auto& req : kRequired) {
    if (sg1.cell(req.col, row).empty()) {
      ShowInfo(sj(req.message));
      sg1.setCol(req.col);
      return RegisterResult::MissingCell;
    }
  }

  const std::optional<int32_t> existing = RowNumber(sg1, row);
  const std::string question =
      existing ? sj("入金№[ ") + std::to_string(*existing) + sj(" ]のデータを再登録します。") + "\r\n\r\n"
               : sj("新規データを登録します。") + "\r\n\r\n";
  if (!AskYesNo(question)) return RegisterResult::Refused;

  std::string copyError;
  if (!MakeUnderscoreCopies(&copyError)) {
    // Without the session copies a damaged file could not be restored: store nothing.
    ShowWarning(copyError);
    return RegisterResult::Failed;
  }

  // set.db stays with the main window; nyuukin.db is ours for this registration only.
  std::unique_ptr<FileStream> db;
  if (!store.openSetDb() || !(db = OpenOrCreateDataFile(kNyuukinDb))) {
    ShowInfo(sj("Error(x867)\r\n\r\n"));
    return RegisterResult::Failed;
  }

  // The earlier versions are only looked up here; they are flagged once the new one is safe.
  // Every live one: a correction cut off between its two syncs leaves two.
  std::vector<int64_t> earlier;
  KnownRecord last;  // the last record the walk read
  bool walked = true;
  if (existing) {
    walked = WalkRecords<NewkinRec>(*db, 0, &TryReadRecord, [&](int64_t at, const NewkinRec& r) {
      if (!r.Deleted && r.PaymentNo == *existing) earlier.push_back(at);
      last = {at, r.PaymentNo};
      return true;
    });
  }
  // The payment goes right after the last whole record, over a zero tail (no record) that a power
  // cut may have left, so that every walk from the start reaches it.
  const int64_t start = RecordsEnd(*db, static_cast<const NewkinRec*>(nullptr), last);
  // A walk that stopped at a zero tail has read every record; one that stopped at anything else
  // has not.
  if (existing && (start < 0 || (!walked && start == db->size()))) {
    ShowInfo(FlagError());
    return RegisterResult::Failed;
  }
  if (start < 0) {
    ShowWarning(sj("書込みError(010)です。\r\n"));
    return RegisterResult::Failed;
  }
  if (!earlier.empty() && !AskYesNo(sj("既存データを上書きします。\r\n\r\n"))) {
    declined = 1;
    return RegisterResult::Refused;
  }

  int32_t number = 0;
  if (existing) {
    number = *existing;
  } else {
    auto n = BANGOU_CALL(store);
    if (!n) return RegisterResult::Failed;
    number = *n;
    sg1.setCell(kNo, row, std::to_string(number));
  }

  const std::vector<std::string> cells = sg1.rowCells(row);
  // From the append on, a failure takes the whole registration back; only one that could not
  // be taken back leaves the database in doubt.
  StoreChange change;
  const bool cut = change.appending(*db, start);
  auto failed = [&](const std::string& message) {
    if (!change.undo() && databaseAbnormal) *databaseAbnormal = 1;
    if (!message.empty()) ShowWarning(message);
    return RegisterResult::Failed;
  };
  if (!cut || !db->seek(start)) return failed(sj("書込みError(010)です。\r\n"));
  // The writer shows its own messages.
  if (!NYUUKIN_WRITE(*db, number, cells)) return failed({});

  // The new version is read back and on the disk before the earlier one is given up.
  const auto written = MakeNewkinRec(number, cells);
  if (!written || !ReadsBack(*db, start, Encode(*written)) || !change.sync(*db))
    return failed(sj("書込みError(010)です。\r\n"));
  for (const int64_t at : earlier) {
    uint8_t back = 0;
    if (change.flag(*db, at, number) != FlagResult::Flagged || !db->seek(at + kDeletedOffset) ||
        !db->readExact(&back, 1) || back != 1) {
      failed({});
      ShowInfo(FlagError());
      return RegisterResult::Failed;
    }
  }
  if (!change.sync(*db)) {
    failed({});
    ShowInfo(FlagError());
    return RegisterResult::Failed;
  }
  change.commit();
  db.reset();
  ShowInfo(sj("登録しました。\r\n\r\n"));
  return RegisterResult::Registered;
}

DeleteResult DELETE_NKN(StringGrid& sg1, int row, uint8_t* databaseAbnormal) {
  const std::optional<int32_t> n = RowNumber(sg1, row);
  if (sg1.cell(kNo, row).empty()) return DeleteResult::NotRegistered;
  if (!n) return DeleteResult::NotRegistered;
  if (!AskYesNo(sj("入金№[ ") + std::to_string(*n) + sj(" ]のデータを削除します。") + "\r\n\r\n"))
    return DeleteResult::Declined;
  // The files as they were at the start of the session, before its first change.
  std::string copyError;
  if (!MakeUnderscoreCopies(&copyError)) {
    ShowWarning(copyError);
    return DeleteResult::Failed;
  }
  auto db = OpenOrCreateDataFile(kNyuukinDb);
  if (!db) throw std::runtime_error(sj("nyuukin.db を開けませんでした。"));
  uint8_t declined = 0;
  const bool ok = NKN_DELETE(*db, *n, FlagMode::Delete, declined, databaseAbnormal);
  if (declined) return DeleteResult::Declined;
  return ok ? DeleteResult::Deleted : DeleteResult::Failed;
}

}  // namespace vm::payments
