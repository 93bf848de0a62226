// A Dialogs for tests: records every box and beep, answers from queues in order.
// An unscripted question fails the test's expectations by answering the defaults below.
#pragma once
#include <deque>
#include <string>
#include <vector>
#include "platform/dialogs.h"

namespace vm {

struct RecordedBox {
  std::string text;     // CP932: the message, the input prompt, a file filter, a font name;
                        // "preview" for the printer set-up of a preview
  MsgIcon icon;
  MsgButtons buttons;
  std::string caption;  // as passed (empty: the application title); a file dialog's title
  std::string kind;     // "message", "input", "open", "save", "picture", "color", "font", "printer"
};

class ScriptedDialogs : public Dialogs {
 public:
  // Installs itself on construction and restores the previous seam on destruction.
  ScriptedDialogs();
  ~ScriptedDialogs() override;

  std::vector<RecordedBox> boxes;
  int beeps = 0;
  std::deque<MsgResult> answers;                 // for message(); default Ok / Yes when empty
  std::deque<std::optional<std::string>> inputs;  // for input(); nullopt = cancel; default cancel
  std::deque<std::optional<std::filesystem::path>> files;  // open/save/picture; default cancel
  std::deque<std::optional<uint32_t>> colors;
  std::deque<std::optional<FontChoice>> fonts;
  std::deque<bool> printerSetups;                // default true (OK)

  // Texts of the message boxes shown, as UTF-8, for readable expectations.
  std::vector<std::string> texts() const;
  void clear();

  MsgResult message(const std::string& text, MsgIcon icon, MsgButtons buttons,
                    const std::string& caption = {}) override;
  bool input(const std::string& caption, const std::string& prompt, std::string& value) override;
  std::optional<std::filesystem::path> openFile(const FileDialogRequest& req) override;
  std::optional<std::filesystem::path> saveFile(const FileDialogRequest& req) override;
  std::optional<std::filesystem::path> openPicture(const FileDialogRequest& req) override;
  std::optional<uint32_t> chooseColor(uint32_t initial) override;
  std::optional<FontChoice> chooseFont(const FontChoice& initial) override;
  bool printerSetup(Printer& printer, PrinterSetupFor purpose) override;
  void beep() override;

 private:
  Dialogs* previous_ = nullptr;
};

}  // namespace vm
