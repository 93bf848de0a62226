#include "platform/textentry.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QValidator>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/dialogs.h"
#include "platform/sjis.h"

namespace vm {
namespace {

constexpr char kOwnEntry[] = "vmTakesOwnEntry";
constexpr char kWatched[] = "vmEntryWatched";

bool isLineBreak(char16_t c) {
  return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

constexpr char16_t kNone = 0xFFFD;

// What a field takes for one character (one code unit, or a surrogate pair): the character the
// record gives back after a save ("\" as "¥"), so the field shows now what it will show after a
// reload; kNone for one CP932 lacks.
char16_t taken(QStringView one) {
  if (one.size() != 1) return kNone;  // nothing beyond the BMP
  return storedAs(one.front().unicode());
}

qsizetype charSize(const QString& s, qsizetype i) {
  return s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate() ? 2 : 1;
}

// The rule of a one-line field, on every change the user makes; text the program writes passes.
// What the guard hands a field is taken already; this catches any other way in, at the cost of
// the field's undo steps, which a text changed here clears.
class EntryValidator : public QValidator {
 public:
  explicit EntryValidator(QLineEdit* edit) : QValidator(edit), edit_(edit), last_(edit->text()) {}

  State validate(QString& input, int& pos) const override {
    // A change made by the user leaves an undo step behind it; a text the program sets clears
    // them all first.
    if (input != last_ && edit_->isUndoAvailable()) take(input, pos);
    last_ = input;
    return Acceptable;
  }

 private:
  // What came in lies before the caret, between what is left of the text before the change at
  // its start and at its end; only that is looked at.
  void take(QString& input, int& pos) const {
    const qsizetype size = input.size();
    const qsizetype before = last_.size();
    const qsizetype caret = std::clamp<qsizetype>(pos, 0, size);
    qsizetype tail = 0;
    while (tail < size - caret && tail < before && input.at(size - 1 - tail) == last_.at(before - 1 - tail)) ++tail;
    const qsizetype headMax = std::min({caret, before - tail, size - tail});
    qsizetype head = 0;
    while (head < headMax && input.at(head) == last_.at(head)) ++head;
    if (head > 0 && input.at(head - 1).isHighSurrogate()) --head;
    if (tail > 0 && input.at(size - tail).isLowSurrogate()) --tail;
    const QString came = input.mid(head, size - tail - head);
    bool refused = false;
    const QString taken = EntryText(came, true, &refused);
    if (taken != came) {
      const qsizetype end = size - tail;
      input = input.left(head) + taken + input.right(tail);
      pos = int(caret >= end ? caret - (came.size() - taken.size()) : std::min(caret, head + taken.size()));
    }
    if (refused) Beep();
  }

  QLineEdit* edit_;
  mutable QString last_;
};

// A multi-line field may hold line breaks; characters CP932 lacks are taken out again, and one
// stored as another replaced by it, as soon as the user's change is in the document, within the
// same undo step.
void watchDocument(QWidget* edit, QTextDocument* doc) {
  QObject::connect(doc, &QTextDocument::contentsChange, edit, [edit, doc](int from, int, int added) {
    // The program's own setPlainText and clear run with undo turned off.
    if (added <= 0 || !doc->isUndoRedoEnabled()) return;
    const auto* plain = qobject_cast<QPlainTextEdit*>(edit);
    const auto* rich = qobject_cast<QTextEdit*>(edit);
    if ((plain && plain->isReadOnly()) || (rich && rich->isReadOnly())) return;
    struct Change {
      int at, length;
      char16_t by;  // kNone: taken out
    };
    std::vector<Change> changes;
    bool refused = false;
    const int end = from + added;
    for (int i = from; i < end;) {
      const QChar c = doc->characterAt(i);
      int n = 1;
      QString one(c);
      if (c.isHighSurrogate() && i + 1 < end && doc->characterAt(i + 1).isLowSurrogate()) {
        one += doc->characterAt(i + 1);
        n = 2;
      }
      // Block and frame boundaries are the document's own marks, not characters. A next-line mark
      // is none to the document (it would be stored as "?"): it comes in as the line break it is.
      // An object mark (pasted as text, or an image in a rich text) is nothing a record holds.
      const char16_t u = c.unicode();
      const bool structure = isLineBreak(u) || u == 0xFDD0 || u == 0xFDD1 || c.isNull();
      if (u == 0x0085) {
        changes.push_back({i, n, u'\n'});
      } else if (!structure) {
        const char16_t by = taken(one);
        if (by == kNone) {
          changes.push_back({i, n, kNone});
          refused = true;
        } else if (by != u) {
          changes.push_back({i, n, by});
        }
      }
      i += n;
    }
    if (changes.empty()) return;
    QTextCursor cursor(doc);
    cursor.joinPreviousEditBlock();
    // From the end, so the positions before each change still hold; a character put in where one
    // came out keeps the caret after it.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
      cursor.setPosition(it->at);
      cursor.setPosition(it->at + it->length, QTextCursor::KeepAnchor);
      if (it->by == kNone) {
        cursor.removeSelectedText();
      } else {
        cursor.insertText(QString(QChar(it->by)));
      }
    }
    cursor.endEditBlock();
    if (refused) Beep();
  });
}

void guard(QWidget* w) {
  if (auto* line = qobject_cast<QLineEdit*>(w)) {
    if (line->validator() || line->property(kOwnEntry).toBool()) return;
    if (qobject_cast<QAbstractSpinBox*>(line->parentWidget())) return;  // the spin box's own rules
    line->setValidator(new EntryValidator(line));
    return;
  }
  QTextDocument* doc = nullptr;
  if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) doc = plain->document();
  if (auto* rich = qobject_cast<QTextEdit*>(w)) doc = rich->document();
  if (!doc || w->property(kWatched).toBool()) return;
  w->setProperty(kWatched, true);
  watchDocument(w, doc);
}

// The guarded line edit that takes what comes to `o`: the line edit itself or, for keys and the
// input method, the one an editable combo box hands them to (it calls the line edit directly, past
// this filter).
QLineEdit* takingLine(QObject* o, bool throughCombo) {
  auto* line = qobject_cast<QLineEdit*>(o);
  if (!line && throughCombo) {
    if (auto* combo = qobject_cast<QComboBox*>(o)) line = combo->lineEdit();
  }
  if (!line) return nullptr;
  guard(line);
  if (line->isReadOnly() || !dynamic_cast<const EntryValidator*>(line->validator())) return nullptr;
  return line;
}

// Whether the line edit types the key's text, as QLineEdit decides it.
bool typesText(const QKeyEvent* e) {
  const QString text = e->text();
  if (text.isEmpty()) return false;
  const QChar c = text.front();
  if (c.category() == QChar::Other_Format) return true;
  const auto mods = e->modifiers();
  if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier)) return false;
  return c.isPrint() || c.category() == QChar::Other_PrivateUse ||
         (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

// The text a key carries is a protected member; a class of our own names it for us.
struct KeyText : QKeyEvent {
  using QKeyEvent::m_text;
};

void setKeyText(QKeyEvent* e, const QString& text) {
  QString QKeyEvent::*member = &KeyText::m_text;
  e->*member = text;
}

// A key typed into a one-line field brings in what the field takes, so that the field records
// that in its undo steps. A key of nothing but refused characters types nothing; over a
// selection it removes the selection, as typing does. Returns whether the key was taken here.
bool takeKey(QLineEdit* line, QKeyEvent* e) {
  // Ctrl+Y redoes, as on the platform this program comes from, also where the desktop's key
  // scheme binds only Ctrl+Shift+Z (X11).
  if (e->key() == Qt::Key_Y && e->modifiers() == Qt::ControlModifier) {
    line->redo();
    return true;
  }
  if (e->matches(QKeySequence::Paste)) {
    // Where Qt binds Ctrl+Shift+Insert to paste (X11), it pastes the selection.
    const bool selection = e->key() == Qt::Key_Insert && e->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
    const auto mode = selection ? QClipboard::Selection : QClipboard::Clipboard;
    const QString clip = QGuiApplication::clipboard()->text(mode);
    if (EntryText(clip, true) == clip) return false;  // Qt's own paste takes the same
    PasteTaken(line, mode);
    return true;
  }
  if (!typesText(e)) return false;
  bool refused = false;
  const QString taken = EntryText(e->text(), true, &refused);
  if (refused) Beep();
  if (taken.isEmpty()) {
    if (line->hasSelectedText()) line->del();
    return true;
  }
  if (taken != e->text()) setKeyText(e, taken);
  return false;
}

void takeCommit(QInputMethodEvent* e) {
  const QString commit = e->commitString();
  if (commit.isEmpty()) return;
  bool refused = false;
  const QString taken = EntryText(commit, true, &refused);
  if (refused) Beep();
  if (taken != commit) e->setCommitString(taken, e->replacementStart(), e->replacementLength());
}

// A text dropped from elsewhere is dropped again as the field takes it, so that QLineEdit places
// and selects it as it does any drop. Text dragged within the field is the field's own already.
bool takeDrop(QLineEdit* line, QDropEvent* e) {
  const QMimeData* data = e->mimeData();
  if (!data || !data->hasText() || e->source() == line) return false;
  const QString text = data->text();
  bool refused = false;
  const QString taken = EntryText(text, true, &refused);
  if (taken == text) return false;
  if (refused) Beep();
  QMimeData takenData;
  takenData.setText(taken);
  QDropEvent instead(e->position(), e->possibleActions(), &takenData, e->buttons(), e->modifiers());
  instead.setDropAction(e->dropAction());
  QApplication::sendEvent(line, &instead);
  e->setDropAction(instead.dropAction());
  e->setAccepted(instead.isAccepted());
  return true;
}

// The middle button pastes the selection where there is one (X11), as QLineEdit does it.
bool takeMiddleClick(QLineEdit* line, const QMouseEvent* e) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (e->button() != Qt::MiddleButton || !clipboard->supportsSelection()) return false;
  const QString text = clipboard->text(QClipboard::Selection);
  if (EntryText(text, true) == text) return false;
  line->deselect();
  PasteTaken(line, QClipboard::Selection);
  return true;
}

// The paste item of a line edit's own context menu pastes what the field takes. The menu is the
// line edit's child; its item is known by what it is connected to.
void takePasteItem(QMenu* menu) {
  auto* line = qobject_cast<QLineEdit*>(menu->parentWidget());
  if (!line || !dynamic_cast<const EntryValidator*>(line->validator())) return;
  for (QAction* a : menu->actions()) {
    if (QObject::disconnect(a, SIGNAL(triggered()), line, SLOT(paste())) ||
        QObject::disconnect(a, &QAction::triggered, line, &QLineEdit::paste))
      QObject::connect(a, &QAction::triggered, line, [line] { PasteTaken(line); });
  }
}

// Ends the undo step the line edit is in, as Qt's own paste does before and after what it puts
// in. The control ends a step when its cursor moves; an empty one, when it is cleared.
void endUndoStep(QLineEdit* line) {
  if (line->text().isEmpty()) {
    line->clear();
    return;
  }
  const int at = line->cursorPosition();
  line->setCursorPosition(at > 0 ? at - 1 : at + 1);
  line->setCursorPosition(at);
}

// Finds each field the first time it is polished, shown or used, and hands what comes into a
// one-line field over as the field takes it, before the field records it for undo.
class Guard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (!o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    switch (e->type()) {
      case QEvent::Polish:
      case QEvent::Show:
        if (auto* menu = qobject_cast<QMenu*>(w)) takePasteItem(menu);
        guard(w);
        break;
      case QEvent::FocusIn:
      case QEvent::DragEnter:
      case QEvent::ContextMenu:
      case QEvent::MouseButtonPress:
        guard(w);
        break;
      case QEvent::KeyPress:
        guard(w);
        if (QLineEdit* line = takingLine(w, true)) return takeKey(line, static_cast<QKeyEvent*>(e));
        break;
      case QEvent::InputMethod:
        guard(w);
        if (takingLine(w, true)) takeCommit(static_cast<QInputMethodEvent*>(e));
        break;
      case QEvent::Drop:
        if (QLineEdit* line = takingLine(w, false)) return takeDrop(line, static_cast<QDropEvent*>(e));
        break;
      case QEvent::MouseButtonRelease:
        if (QLineEdit* line = takingLine(w, false)) return takeMiddleClick(line, static_cast<QMouseEvent*>(e));
        break;
      default:
        break;
    }
    return false;
  }
};

}  // namespace

void GuardTextEntry() {
  static QPointer<QObject> installed;
  if (installed || !qApp) return;
  auto* g = new Guard(qApp);
  qApp->installEventFilter(g);
  installed = g;
}

void TakesOwnEntry(QWidget* w) { w->setProperty(kOwnEntry, true); }

QString EntryText(const QString& text, bool oneLine, bool* refused) {
  QString out;
  out.reserve(text.size());
  bool any = false;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype n = charSize(text, i);
    const QChar c = text.at(i);
    if (oneLine && n == 1 && isLineBreak(c.unicode())) break;
    if (n == 1 && (c == u'\t' || isLineBreak(c.unicode()))) {
      out += oneLine ? QChar(u' ') : c;
    } else if (const char16_t by = taken(QStringView(text).mid(i, n)); by != kNone) {
      out += QChar(by);
    } else {
      any = true;
    }
    i += n;
  }
  if (refused) *refused = any;
  return out;
}

std::string ClipboardEntry(bool oneLine) {
  bool refused = false;
  const QString taken = EntryText(QGuiApplication::clipboard()->text(), oneLine, &refused);
  if (refused) Beep();
  return toSjis(taken);
}

void PasteTaken(QLineEdit* line, QClipboard::Mode mode) {
  if (line->isReadOnly()) return;
  const QString clip = QGuiApplication::clipboard()->text(mode);
  bool refused = false;
  const QString taken = EntryText(clip, true, &refused);
  if (refused) Beep();
  if (taken == clip && mode == QClipboard::Clipboard) {
    line->paste();
    return;
  }
  if (taken.isEmpty() && !line->hasSelectedText()) return;
  // Over a selection, taking the selection out ends the step before.
  if (!line->hasSelectedText()) endUndoStep(line);
  line->insert(taken);
  endUndoStep(line);
}

}  // namespace vm
