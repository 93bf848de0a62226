// The one seam through which every message box, question, input box, common dialog and beep
// goes. The program installs the Qt implementation; tests install ScriptedDialogs.
// Texts are CP932 and keep their "\r\n"; they become line breaks only on screen.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QString;

namespace vm {

// The application title: caption of every message box and of the main window (CP932).
std::string ProductTitle();

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

struct FontChoice {
  std::string name;  // CP932 font name as the settings store it
  int size = 10;     // points
  bool bold = false;
  bool italic = false;
  uint32_t color = 0;  // 0x00BBGGRR
};

struct FileDialogRequest {
  std::string title;                 // CP932
  std::string filter;                // CP932, "説明|*.ext;*.ext2|..." as the system writes it
  std::filesystem::path initialDir;
  std::string initialName;           // CP932
  std::string defaultExt;            // without the dot
};

class Printer;  // platform/printer.h

// What a printer set-up is for. A print job writes what the dialog shows (for the PDF printer,
// the file it names); a preview takes only the printer, paper and orientation and writes nothing.
enum class PrinterSetupFor { Printing, Preview };
// The set-up of a build that records a preview (preview true) or prints.
inline PrinterSetupFor SetupFor(bool preview) {
  return preview ? PrinterSetupFor::Preview : PrinterSetupFor::Printing;
}

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Message box with the application title as caption unless caption is given.
  virtual MsgResult message(const std::string& text, MsgIcon icon, MsgButtons buttons,
                            const std::string& caption = {}) = 0;
  // Input box: false when cancelled; value holds the initial text and receives the answer.
  virtual bool input(const std::string& caption, const std::string& prompt, std::string& value) = 0;
  virtual std::optional<std::filesystem::path> openFile(const FileDialogRequest& req) = 0;
  virtual std::optional<std::filesystem::path> saveFile(const FileDialogRequest& req) = 0;
  virtual std::optional<std::filesystem::path> openPicture(const FileDialogRequest& req) = 0;
  virtual std::optional<uint32_t> chooseColor(uint32_t initial) = 0;  // 0x00BBGGRR
  virtual std::optional<FontChoice> chooseFont(const FontChoice& initial) = 0;
  // Printer set-up on the given printer object; false when cancelled.
  virtual bool printerSetup(Printer& printer, PrinterSetupFor purpose) = 0;
  virtual void beep() = 0;
};

// The installed seam (the Qt one unless a test installed another).
Dialogs& dialogs();
// Installs d (not owned); nullptr restores the Qt implementation.
void setDialogs(Dialogs* d);

// Shorthands for the three kinds of box the program shows.
void ShowInfo(const std::string& text);           // information icon, OK
void ShowWarning(const std::string& text);        // warning icon, OK
bool AskYesNo(const std::string& text);           // information icon, Yes/No; true for Yes
MsgResult AskYesNoCancel(const std::string& text);
void Beep();

// A filter as the system writes it ("説明|*.a;*.b|説明2|*.c", CP932) in Qt's syntax
// ("説明 (*.a *.b);;説明2 (*.c)"). A description without its pattern is dropped.
QString QtFileFilter(const std::string& sjisFilter);
// Message text for the screen: "\r\n" (and a lone "\r") become line breaks.
QString ScreenText(const std::string& sjisText);

}  // namespace vm
