// The five saved alternatives of the print settings: n_PRINT2.INI in the program folder, in
// PRINT.INI's own format, written and loaded by the same routines. Loading one only fills the
// settings; it becomes PRINT.INI when the user registers it.
#pragma once
#include <optional>
#include <string>

#include "preview/printsettings.h"

namespace vm {

inline constexpr int kSavedSettingCount = 5;

// "1_PRINT2.INI" .. "5_PRINT2.INI".
std::string SavedSettingFileName(int n);
// The questions of alternative n (CP932).
std::string SavedSettingLoadQuestion(int n);
std::string SavedSettingSaveQuestion(int n, const std::string& setName);

// Loading alternative n: asks; on Yes resets the one-way flags and loads the file into s (a
// missing file gives the defaults, without a message). true when loaded.
bool LoadSavedSetting(int n, PrintSettings& s);

enum class SavedSettingSave { NameMissing, Declined, Written };
struct SavedSettingSaveResult {
  SavedSettingSave step = SavedSettingSave::Declined;
  std::optional<RegistrationOutcome> outcome;  // set when written
};

// Saving alternative n: alternative 1 needs a setting name ("設定名を入力してください。\r\n\r\n"
// otherwise); asks; on Yes writes s with SET_TOUROKU (its message and the deletion of the
// older files included).
SavedSettingSaveResult SaveSavedSetting(int n, const PrintSettings& s,
                                        const RegistrationHooks& hooks = {});

}  // namespace vm
