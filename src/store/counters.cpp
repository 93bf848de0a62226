#include "store/counters.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/filestream.h"
#include "platform/numfmt.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "store/datastore.h"
#include "store/records.h"

namespace vm {

namespace {

std::string OpenFailure(const std::filesystem::path& p, const std::string& why) {
  return sj("ファイル ") + PathToSjis(p) + sj(" を開けません。") + (why.empty() ? "" : " " + why);
}

// Opens set.db into the held stream of the data store (which creates it with the initial
// counters when missing). Returns false when the creation failed; the message has then been
// shown and no half-made set.db is left behind. A link, FIFO, device or folder in its place is
// neither opened nor replaced: CounterOpenError (refused) carries the file's own message.
bool EnsureOpen(CounterFile& file) {
  if (file.store.setDb()) return true;
  const auto path = ProgramFile(kSetDb);
  if (const FileRefusal there = RefusedDataFile(kSetDb); there != FileRefusal::None)
    throw CounterOpenError(RefusedFileMessage(path, there), true);
  std::error_code ec;
  const bool existed = std::filesystem::exists(path, ec);
  bool created = false;
  if (file.store.openSetDb(&created)) return true;
  if (existed) throw CounterOpenError(OpenFailure(path, {}));
  ShowWarning(sj("書き込みに失敗しました。Error(992)"));
  return false;
}

void ShowSlipLimit(bool issuing) {
  if (issuing)
    ShowInfo(sj("請求№は\"998000\"を越えて使用できません。\r\n\r\n新規番号を発行できません。"));
  else
    ShowInfo(sj("請求№は\"998000\"を越えて使用できません\r\n\r\n"));
}

struct CounterFailure {};

// One above n; a corrupt file holding the largest int32 must not wrap to a negative number.
int32_t NextAbove(int32_t n) { return n == INT32_MAX ? n : n + 1; }

int32_t ReadOrFail(FileStream& s, int64_t off) {
  int32_t v = 0;
  if (!ReadCounter(s, off, v)) throw CounterFailure{};
  return v;
}

void WriteOrFail(FileStream& s, int64_t off, int32_t v) {
  if (!WriteCounter(s, off, v)) throw CounterFailure{};
}

}  // namespace

bool ReadCounter(FileStream& s, int64_t off, int32_t& out) {
  char b[4];
  if (!s.seek(off) || !s.readExact(b, 4)) return false;
  out = LoadI32(b);
  return true;
}

bool WriteCounter(FileStream& s, int64_t off, int32_t v) {
  char b[4];
  StoreI32(b, v);
  return s.seek(off) && s.write(b, 4);
}

void BANGOU_DB_CALL(CounterFile& file, std::string_view kind, std::string_view op,
                    std::string& result, int32_t value) {
  const bool seq = kind == "SEQ";
  if (!seq && kind != "KOKYAKU") return;
  if (!EnsureOpen(file)) {
    result.clear();
    return;
  }
  FileStream& s = *file.store.setDb();
  try {
    if (seq) {
      if (op == "CALL") {
        file.newNumberPending = 1;
        const int32_t n = ReadOrFail(s, kSetNextSlipNoOffset);
        if (n >= kSlipNoLimit) {
          ShowSlipLimit(true);
          if (file.emptyBangou) file.emptyBangou();
          return;
        }
        result = std::to_string(n);
      } else if (op == "REPLACE") {
        const int32_t n = ReadOrFail(s, kSetNextSlipNoOffset);
        if (n >= kSlipNoLimit) {
          ShowSlipLimit(false);
          if (file.emptyBangou) file.emptyBangou();
          return;
        }
        WriteOrFail(s, kSetNextSlipNoOffset, n + 1);
        result = ReadOrFail(s, kSetNextSlipNoOffset) == n + 1 ? "0" : "-1";
      } else if (op == "NEW") {
        // The limit is tested on the number in the file, not on the one written.
        const int32_t n = ReadOrFail(s, kSetNextSlipNoOffset);
        if (n >= kSlipNoLimit) {
          ShowSlipLimit(false);
          if (file.emptyBangou) file.emptyBangou();
          return;
        }
        file.newNumberPending = 1;
        WriteOrFail(s, kSetNextSlipNoOffset, value);
        result = "0";
      }
    } else {
      if (op == "CALL") {
        result = std::to_string(ReadOrFail(s, kSetNextCustomerCodeOffset));
      } else if (op == "REPLACE") {
        const int32_t n = ReadOrFail(s, kSetNextCustomerCodeOffset);
        // Only a damaged file holds the largest code; it must not wrap to a negative one.
        if (n == std::numeric_limits<int32_t>::max()) throw CounterFailure{};
        WriteOrFail(s, kSetNextCustomerCodeOffset, n + 1);
        result = ReadOrFail(s, kSetNextCustomerCodeOffset) == n + 1 ? "0" : "-1";
      } else if (op == "NEW") {
        WriteOrFail(s, kSetNextCustomerCodeOffset, value);
        result = "0";
      }
    }
  } catch (const CounterFailure&) {
    ShowWarning(sj("処理に失敗しました。Error(993)"));
    result = "-1";
  }
}

int32_t DB_MAX_KENSAKU() {
  const auto path = ProgramFile(kMainIdx);
  if (const FileRefusal there = RefusedDataFile(kMainIdx); there != FileRefusal::None)
    throw CounterOpenError(RefusedFileMessage(path, there), true);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return 0;
  std::string why;
  auto s = FileStream::open(path, OpenMode::ReadOnly, &why);
  if (!s) throw CounterOpenError(OpenFailure(path, why));
  const int64_t size = s->size();
  std::string buf(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
  if (!buf.empty() && !s->readExact(buf.data(), buf.size()))
    throw CounterOpenError(OpenFailure(path, {}));
  // The torn tail of an interrupted append holds no entry, and no old format to beep for.
  const size_t entries = IndexEntriesEnd(buf, kSlipIndexEntrySize) / kSlipIndexEntrySize;
  int32_t max = 0;
  for (size_t i = 0; i < entries; ++i) {
    const char* e = buf.data() + i * kSlipIndexEntrySize;
    max = std::max(max, LoadI32(e));
    if (LoadI32(e + 5) < kOldestGoodFormat) Beep();
  }
  return max;
}

bool RaiseSlipCounterAtStartup(CounterFile& file, std::string& bangou) {
  file.newNumberPending = 1;
  int32_t max = 0;
  try {
    BANGOU_DB_CALL(file, "SEQ", "CALL", bangou);
    max = DB_MAX_KENSAKU();
  } catch (const CounterOpenError& e) {
    if (!e.refused) throw;
    ShowWarning(e.what());
    return true;
  }
  if (max < StrToIntDef(bangou, 0)) return true;
  const int32_t next = NextAbove(max);
  std::string result;
  BANGOU_DB_CALL(file, "SEQ", "NEW", result, next);
  if (result == "0") {
    bangou = std::to_string(next);
    return true;
  }
  ShowWarning(sj("Error(7073)\r\n"));
  return false;
}

bool KCODE_CHK(CounterFile& file, const StringGrid& customerList) {
  try {
    if (!EnsureOpen(file)) {
      ShowInfo(sj("顧客コードの設定ができませんでした。"));
      return true;
    }
  } catch (const CounterOpenError& e) {
    // The start-up raise, run just before, has shown a refused file's own message.
    if (!e.refused) throw;
    return true;
  }
  int32_t next = 0;
  if (!ReadCounter(*file.store.setDb(), kSetNextCustomerCodeOffset, next)) {
    ShowInfo(sj("顧客コードの設定ができませんでした。"));
    return true;
  }
  int32_t max = 0;
  for (int r = 1; r < customerList.rowCount(); ++r)
    max = std::max(max, StrToIntDef(customerList.cell(0, r), 0));
  if (next > max) return false;
  if (!WriteCounter(*file.store.setDb(), kSetNextCustomerCodeOffset, NextAbove(max))) {
    ShowInfo(sj("顧客コードの設定ができませんでした。"));
    return true;
  }
  ShowInfo(sj("顧客コードの使用最大値は [ ") + std::to_string(max) + sj(" ] です。") + "\r\n\r\n" +
           sj("顧客コードの開始コード設定を [ ") + std::to_string(NextAbove(max)) + sj(" ] に設定しました。"));
  return false;
}

}  // namespace vm
