// The program entry: the single-instance check on the program folder, the main window and the
// message loop.
#pragma once
#include <filesystem>

namespace vm {

// The application title; also the name by which a second copy finds the first.
inline constexpr const char* kProductTitle = "VELMORAN販売管理2007";  // UTF-8

enum class InstanceCheck {
  First,       // this copy runs; it holds the folder lock until the process ends
  SecondCopy,  // another copy holds the folder: beeped, raise asked, nothing touched
  Refused,     // set.db (or the folder) cannot be opened: told with the file's name, nothing touched
};

// Takes the exclusive lock on the program folder and, when set.db exists, opens and releases
// it exclusively. A lock held by another copy is a second copy: one beep, the running copy is
// asked to restore and raise its window. Any other failure, a set.db that cannot be opened
// (a link, a FIFO, a folder, read-only, held by some other program) included, is shown with the
// file's name and what failed. In either case no file is created or changed.
InstanceCheck CheckSingleInstance(const std::filesystem::path& folder);

// Qt's own texts (standard buttons, calendars, print and file dialogs) in Japanese whatever the
// system locale: loads qtbase_ja from Qt's translations folder and makes Japan the default
// locale of Qt's widgets. The program's own number and date formats do not use QLocale. False
// when the translations are not installed (the texts stay English).
bool UseJapaneseQtTexts();

int RunProgram(int argc, char** argv);

}  // namespace vm
