#include "payments/paymentstore.h"

#include <stdexcept>

#include "platform/dialogs.h"
#include "platform/sjis.h"
#include "slipentry/sessioncopies.h"
#include "store/recordio.h"
#include "store/records.h"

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
  if (!Set_READ_Rec(s, rec)) {
    ShowInfo(NumberError());
    return std::nullopt;
  }
  const int32_t v = rec.NextPaymentNo;
  if (!WriteInt32At(*s, kSetNextPaymentNoOffset, v + 1)) {
    ShowInfo(NumberError());
    return std::nullopt;
  }
  return v;
}

std::optional<int64_t> FindLivePayment(FileStream& s, int32_t number) {
  int64_t found = -1;
  const bool whole = WalkRecords<NewkinRec>(s, 0, &NEWKIN_READ_Rec,
                                            [&](int64_t at, const NewkinRec& r) {
                                              if (r.Deleted || r.PaymentNo != number) return true;
                                              found = at;
                                              return false;
                                            });
  if (!whole && found < 0) return std::nullopt;
  return found;
}

bool NKN_DELETE(FileStream& s, int32_t number, FlagMode mode, uint8_t& declined) {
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
  uint8_t back = 0;
  if (FlagDeleted(s, *at, number) != FlagResult::Flagged || !s.seek(*at + kDeletedOffset) ||
      !s.readExact(&back, 1) || back != 1) {
    ShowInfo(FlagError());
    return false;
  }
  return true;
}

RegisterResult TOUROKU(DataStore& store, StringGrid& sg1, int row, uint8_t& declined) {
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

  // The earlier version is only looked up here; it is flagged once the new one is safe.
  int64_t earlier = -1;
  if (existing) {
    auto at = FindLivePayment(*db, *existing);
    if (!at) {
      ShowInfo(FlagError());
      return RegisterResult::Failed;
    }
    earlier = *at;
    if (earlier >= 0 && !AskYesNo(sj("既存データを上書きします。\r\n\r\n"))) {
      declined = 1;
      return RegisterResult::Refused;
    }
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
  if (!db->seekEnd()) {
    ShowWarning(sj("書込みError(010)です。\r\n"));
    return RegisterResult::Failed;
  }
  const int64_t start = db->position();
  if (!NYUUKIN_WRITE(*db, number, cells)) return RegisterResult::Failed;

  // Read the new version back before the earlier one is given up.
  NewkinRec back;
  const auto expected = MakeNewkinRec(number, cells);
  const bool safe = db->sync() && db->seek(start) && NEWKIN_READ_Rec(*db, back) && expected &&
                    back == *expected;
  if (!safe) {
    db->truncate(start);
    ShowWarning(sj("書込みError(010)です。\r\n"));
    return RegisterResult::Failed;
  }
  if (earlier >= 0 && FlagDeleted(*db, earlier, number) != FlagResult::Flagged) {
    db->truncate(start);
    ShowInfo(FlagError());
    return RegisterResult::Failed;
  }
  db.reset();
  ShowInfo(sj("登録しました。\r\n\r\n"));
  return RegisterResult::Registered;
}

DeleteResult DELETE_NKN(StringGrid& sg1, int row) {
  const std::optional<int32_t> n = RowNumber(sg1, row);
  if (sg1.cell(kNo, row).empty()) return DeleteResult::NotRegistered;
  if (!n) return DeleteResult::NotRegistered;
  if (!AskYesNo(sj("入金№[ ") + std::to_string(*n) + sj(" ]のデータを削除します。") + "\r\n\r\n"))
    return DeleteResult::Declined;
  auto db = OpenOrCreateDataFile(kNyuukinDb);
  if (!db) throw std::runtime_error(sj("nyuukin.db を開けませんでした。"));
  uint8_t declined = 0;
  const bool ok = NKN_DELETE(*db, *n, FlagMode::Delete, declined);
  if (declined) return DeleteResult::Declined;
  return ok ? DeleteResult::Deleted : DeleteResult::Failed;
}

}  // namespace vm::payments
