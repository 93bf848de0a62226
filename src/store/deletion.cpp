#include "store/deletion.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/dialogs.h"
#include "platform/filestream.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "store/datastore.h"

namespace vm {

namespace {

void LetMessagesThrough(const DeletionEnv& env) {
  if (env.processMessages) env.processMessages();
}

DateTime TimeNow(const DeletionEnv& env) { return env.clock ? env.clock() : Now(); }

// Copies the whole of the source into a new file; false on any failure (the caller removes
// what was written).
bool CopyWhole(FileStream& from, FileStream& to) {
  const int64_t size = from.size();
  if (size < 0 || !from.seek(0)) return false;
  std::string buf(FileStream::kReadAhead, '\0');
  int64_t left = size;
  while (left > 0) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buf.size())));
    if (!from.readExact(buf.data(), n) || !to.write(buf.data(), n)) return false;
    left -= static_cast<int64_t>(n);
  }
  return true;
}

// Deletes a data file unless another open still holds it: the system cannot delete a file in
// use, and removing it here would leave that holder writing to a file nobody sees again.
// True when it is gone (or was never there).
bool DeleteDataFile(std::string_view name) {
  if (!DataFileExists(name)) return true;
  std::unique_ptr<FileStream> held = OpenDataFile(name, OpenMode::ReadOnly);
  if (!held) return false;
  std::error_code ec;
  const bool removed = std::filesystem::remove(ProgramFile(name), ec) && !ec;
  return removed;
}

}  // namespace

std::string DeletionBackupName(std::string_view dataFile, DateTime t) {
  return FormatDateTime(sj("削除yyyyMMddhhnnss"), t) + std::string(dataFile);
}

bool BACKUP_DB(const DeletionEnv& env) {
  if (DataFileExists("_main.idx")) {
    LetMessagesThrough(env);
    ShowInfo(sj("現在のデータベースを保存します。\r\n\r\n"));
  }
  for (std::string_view name : kDataFileNames) {
    if (!DataFileExists(name)) continue;
    std::unique_ptr<FileStream> from = FileStream::open(ProgramFile(name), OpenMode::ReadShared);
    if (!from) return false;
    const std::filesystem::path target = ProgramFile(DeletionBackupName(name, TimeNow(env)));
    std::unique_ptr<FileStream> to = FileStream::open(target, OpenMode::Create);
    if (!to) return false;
    // On the disk before any original is deleted.
    const bool copied = CopyWhole(*from, *to) && to->sync();
    to.reset();
    if (!copied) {
      // A short copy under a backup's name would pass for the whole file later.
      std::error_code ec;
      std::filesystem::remove(target, ec);
      return false;
    }
  }
  return true;
}

DeletionResult DeleteDatabase(DataStore& store, const DeletionEnv& env) {
  DeletionResult result;
  if (!AskYesNo(sj("データベースを削除します。\r\nよろしいでしょうか？"))) return result;
  if (!AskYesNo(sj("請求・顧客・入金データは全て削除されます。\r\n本当によろしいでしょうか？")))
    return result;
  result.customersDeleted = AskYesNo(sj("顧客データも削除しますか？\r\n"));
  if (!AskYesNo(sj("本当に削除します。\r\n"))) return result;

  // The held streams lock three of the files; they reopen on their next use.
  store.closeAll();

  if (!BACKUP_DB(env)) {
    result.outcome = DeletionOutcome::BackupFailed;
    LetMessagesThrough(env);
    ShowInfo(sj("バックアップができませんでした。\r\n戻ります。"));
    return result;
  }

  result.outcome = DeletionOutcome::Done;
  for (std::string_view name : kDataFileNames) {
    const bool customerFile = name == "kokyaku.idx" || name == "kokyaku.db";
    if (customerFile && !result.customersDeleted) continue;
    if (!DeleteDataFile(name)) result.notDeleted.emplace_back(name);
  }

  LetMessagesThrough(env);
  const std::string restart = sj("一度、VELMORAN販売管理を終了してください。");
  if (result.notDeleted.empty()) {
    ShowInfo(sj("終了しました。\r\n\r\n") + restart);
  } else {
    std::string text = sj("次のファイルを削除できませんでした。\r\n");
    for (const std::string& n : result.notDeleted) text += n + "\r\n";
    ShowWarning(text + "\r\n" + restart);
  }
  return result;
}

}  // namespace vm
