// What a text field takes in. The files hold CP932, so a character CP932 lacks would be shown in
// a field and then stored and printed as "?": every editable text field of the program refuses
// such a character as it comes in (typed, committed by the input method, pasted by key or menu,
// dropped) with one beep and takes the rest, so what a field shows is what is stored. A character
// the files give back as another ("\" as "¥", "‾" as "~") is taken as that other, silently, so a
// field shows the same before a save and after a reload. A one-line field holds no line break or
// tab either: what comes in ends at its first line break, and a tab is taken as a space.
//
// One guard on the application gives this to every QLineEdit (the editable combo boxes' too),
// QPlainTextEdit and QTextEdit as it first shows or is used; text the program itself writes into
// a field is left as it is. A field is handed what it takes before it records the change, so
// Ctrl+Z takes back a paste or what was typed as one step, as in any text field, and Ctrl+Y or
// Ctrl+Shift+Z redoes it. Left to their own rules are the line edits of spin boxes and date edits,
// those with a validator of their own, and controls that take every character in themselves
// (marked with TakesOwnEntry).
#pragma once
#include <QClipboard>
#include <QString>
#include <string>

class QLineEdit;
class QWidget;

namespace vm {

// Installs the guard on the running application (QApplication must exist); further calls do
// nothing.
void GuardTextEntry();

// Marks a control whose own code takes every character in (the numeric entry control): the guard
// leaves it alone.
void TakesOwnEntry(QWidget* w);

// What a field takes of text coming in: characters CP932 lacks are left out (*refused, when
// given, tells whether any was), and each other one is taken as the files give it back
// (storedAs). For a one-line field the text ends at its first line break and a tab becomes a space.
QString EntryText(const QString& text, bool oneLine, bool* refused = nullptr);

// The clipboard's text as CP932, taken as a field takes it (EntryText): for a paste into grid
// cells or rows that goes past the editors. A character left out beeps.
std::string ClipboardEntry(bool oneLine);

// Pastes the clipboard into a line edit as QLineEdit::paste does, as one undo step, taking what a
// one-line field takes (EntryText); a character left out beeps. A read-only field takes nothing.
// For the program's own paste commands: the keys and the line edit's own menu paste so already.
void PasteTaken(QLineEdit* line, QClipboard::Mode mode = QClipboard::Clipboard);

}  // namespace vm
