/*
 * Wraps the five saved alternatives n_PRINT2.INI: it builds their file names and questions, asks
 * before loading or saving, and passes the work to ResetOneWayFlags, LoadPrintSettings and
 * SET_TOUROKU.
 */
#include "preview/savedsettings.h"

#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/sjis.h"

namespace vm {
namespace {

// The alternative's number as the questions write it (full width).
std::string Digit(int n) {
  static const char* const kDigits[] = {"０", "１", "２", "３", "４", "５"};
  // Any n outside 0..5 shows as "？".
  return sj(n >= 0 && n <= 5 ? kDigits[n] : "？");
}

}  // namespace

std::string SavedSettingFileName(int n) { return std::to_string(n) + "_PRINT2.INI"; }

std::string SavedSettingLoadQuestion(int n) {
  return sj("設定") + Digit(n) + sj("を読込みます。\r\n\r\n部門・分類名は対象外です。");
}

std::string SavedSettingSaveQuestion(int n, const std::string& setName) {
  // Only alternative 1 names its setting in the question.
  if (n == 1)
    return sj("設定") + Digit(n) + sj("を保存します。\r\n\r\n設定名「 ") + setName + sj(" 」") +
           "\r\n\r\n" + sj("部門・分類名は保存しません。");
  return sj("設定") + Digit(n) + sj("を保存します。\r\n\r\n部門・分類名は保存しません。");
}

bool LoadSavedSetting(int n, PrintSettings& s) {
  if (!AskYesNo(SavedSettingLoadQuestion(n))) return false;
  // The reset must come first, because the load can only switch one-way flags on.
  ResetOneWayFlags(s);
  LoadPrintSettings(SavedSettingFileName(n), s);
  return true;
}

SavedSettingSaveResult SaveSavedSetting(int n, const PrintSettings& s,
                                        const RegistrationHooks& hooks) {
  SavedSettingSaveResult r;
  // Only alternative 1 needs a setting name; the others save with an empty one.
  if (n == 1 && s.SET_NAME.empty()) {
    ShowInfo(sj("設定名を入力してください。\r\n\r\n"));
    r.step = SavedSettingSave::NameMissing;
    return r;
  }
  // A No leaves step at its default Declined, and outcome stays empty.
  if (!AskYesNo(SavedSettingSaveQuestion(n, s.SET_NAME))) return r;
  r.step = SavedSettingSave::Written;
  r.outcome = SET_TOUROKU(ProgramFile(SavedSettingFileName(n)), s, hooks);
  return r;
}

}  // namespace vm
