/*
 * Stands in for the real dialogs in tests: each call appends a RecordedBox tagged with its kind,
 * then pops the next scripted answer from that kind's queue, or returns a fixed default when the
 * queue is empty. The constructor saves the dialogs in force and installs this object; the
 * destructor puts the saved one back, so nested instances unwind correctly only when destroyed in
 * reverse order of construction.
 */
#include "platform/scripted_dialogs.h"

#include "platform/sjis.h"

namespace vm {

namespace {

// Moves the front out and pops it, or returns fallback and leaves q as it is; with answers holding
// {No}, the first call yields No and the second the fallback.
template <typename T>
T take(std::deque<T>& q, T fallback) {
  if (q.empty()) return fallback;
  T v = std::move(q.front());
  q.pop_front();
  return v;
}

}  // namespace

// previous_ is initialised before setDialogs(this) runs, so it captures the dialogs that were in
// force before this object replaced them.
ScriptedDialogs::ScriptedDialogs() : previous_(&dialogs()) { setDialogs(this); }

ScriptedDialogs::~ScriptedDialogs() {
  setDialogs(previous_);
}

std::vector<std::string> ScriptedDialogs::texts() const {
  std::vector<std::string> out;
  // Only "message" boxes count; input prompts, file filters and the other kinds are left out.
  for (const auto& b : boxes)
    if (b.kind == "message") out.push_back(utf8(b.text));
  return out;
}

// Resets recordings and every queue but keeps this object installed.
void ScriptedDialogs::clear() {
  boxes.clear();
  beeps = 0;
  answers.clear();
  inputs.clear();
  files.clear();
  colors.clear();
  fonts.clear();
  printerSetups.clear();
}

MsgResult ScriptedDialogs::message(const std::string& text, MsgIcon icon, MsgButtons buttons,
                                   const std::string& caption) {
  boxes.push_back({text, icon, buttons, caption, "message"});
  // An unscripted Ok or OkCancel box answers Ok, and any other button set answers Yes.
  MsgResult fallback = (buttons == MsgButtons::Ok || buttons == MsgButtons::OkCancel)
                           ? MsgResult::Ok
                           : MsgResult::Yes;
  return take(answers, fallback);
}

bool ScriptedDialogs::input(const std::string& caption, const std::string& prompt,
                            std::string& value) {
  boxes.push_back({prompt, MsgIcon::None, MsgButtons::OkCancel, caption, "input"});
  // An empty queue and a queued nullopt both cancel and leave value unchanged.
  std::optional<std::string> a = take(inputs, std::optional<std::string>());
  if (!a) return false;
  value = *a;
  return true;
}

std::optional<std::filesystem::path> ScriptedDialogs::openFile(const FileDialogRequest& req) {
  boxes.push_back({req.filter, MsgIcon::None, MsgButtons::OkCancel, req.title, "open"});
  // open, save and picture share the files queue in call order, so the box kind shows which dialog
  // consumed each entry.
  return take(files, std::optional<std::filesystem::path>());
}

std::optional<std::filesystem::path> ScriptedDialogs::saveFile(const FileDialogRequest& req) {
  boxes.push_back({req.filter, MsgIcon::None, MsgButtons::OkCancel, req.title, "save"});
  return take(files, std::optional<std::filesystem::path>());
}

std::optional<std::filesystem::path> ScriptedDialogs::openPicture(const FileDialogRequest& req) {
  boxes.push_back({req.filter, MsgIcon::None, MsgButtons::OkCancel, req.title, "picture"});
  return take(files, std::optional<std::filesystem::path>());
}

std::optional<uint32_t> ScriptedDialogs::chooseColor(uint32_t /*initial*/) {
  // The initial colour is ignored and the box text stays empty.
  boxes.push_back({{}, MsgIcon::None, MsgButtons::OkCancel, {}, "color"});
  return take(colors, std::optional<uint32_t>());
}

std::optional<FontChoice> ScriptedDialogs::chooseFont(const FontChoice& initial) {
  boxes.push_back({initial.name, MsgIcon::None, MsgButtons::OkCancel, {}, "font"});
  return take(fonts, std::optional<FontChoice>());
}

bool ScriptedDialogs::printerSetup(Printer& /*printer*/, PrinterSetupFor purpose) {
  // The printer is never touched, so an OK here changes no printer setting.
  boxes.push_back({purpose == PrinterSetupFor::Preview ? "preview" : "", MsgIcon::None,
                   MsgButtons::OkCancel, {}, "printer"});
  return take(printerSetups, true);
}

// A beep only counts; it records no box.
void ScriptedDialogs::beep() { ++beeps; }

}  // namespace vm
