#include "platform/textentry.h"

#include <QAbstractScrollArea>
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
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QValidator>
#include <algorithm>
#include <memory>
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

// What a multi-line field takes of a text: what EntryText takes, a next-line mark as the line
// break it is (the document has none, so it would be stored as "?") and a document's frame marks,
// which a text document makes line breaks of anyway, as line breaks.
QString multiLineText(const QString& text, bool* refused) {
  QString in = text;
  for (QChar& c : in) {
    if (c == QChar(0x0085) || c == QChar(0xFDD0) || c == QChar(0xFDD1)) c = u'\n';
  }
  return EntryText(in, false, refused);
}

// One character of a document a multi-line field does not take as it is.
struct DocChange {
  int at, length;
  char16_t by;  // kNone: taken out
};

// What a multi-line field takes of the characters of `doc` from `from` to `end`.
std::vector<DocChange> changesIn(const QTextDocument* doc, int from, int end, bool* refused) {
  std::vector<DocChange> changes;
  for (int i = from; i < end;) {
    const QChar c = doc->characterAt(i);
    int n = 1;
    QString one(c);
    if (c.isHighSurrogate() && i + 1 < end && doc->characterAt(i + 1).isLowSurrogate()) {
      one += doc->characterAt(i + 1);
      n = 2;
    }
    // Block and frame boundaries are the document's own marks, not characters; a next-line mark is
    // taken as a line break, as by multiLineText. An object mark (pasted as text, or an image in a
    // rich text) is nothing a record holds.
    const char16_t u = c.unicode();
    const bool structure = isLineBreak(u) || u == 0xFDD0 || u == 0xFDD1 || c.isNull();
    if (u == 0x0085) {
      changes.push_back({i, n, u'\n'});
    } else if (!structure) {
      const char16_t by = taken(one);
      if (by == kNone) {
        changes.push_back({i, n, kNone});
        *refused = true;
      } else if (by != u) {
        changes.push_back({i, n, by});
      }
    }
    i += n;
  }
  return changes;
}

void apply(QTextDocument* doc, const std::vector<DocChange>& changes) {
  QTextCursor cursor(doc);
  cursor.beginEditBlock();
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
}

// The guard hands a multi-line field what it takes before the field records it (see TextBox).
// Whatever still comes in another way is taken here, once it is in the document. The fix is made
// with undo turned off, which clears the field's undo steps: steps recorded over it would bring
// back what it took out, or come apart.
void watchDocument(QWidget* edit, QTextDocument* doc) {
  QObject::connect(doc, &QTextDocument::contentsChange, edit, [edit, doc](int from, int, int added) {
    // The program's own setPlainText and clear run with undo turned off. A change that leaves a
    // step to redo is an undo or a redo: it brings back what the field held before, as it was.
    if (added <= 0 || !doc->isUndoRedoEnabled() || doc->isRedoAvailable()) return;
    const auto* plain = qobject_cast<QPlainTextEdit*>(edit);
    const auto* rich = qobject_cast<QTextEdit*>(edit);
    if ((plain && plain->isReadOnly()) || (rich && rich->isReadOnly())) return;
    bool refused = false;
    const std::vector<DocChange> changes = changesIn(doc, from, from + added, &refused);
    if (changes.empty()) return;
    doc->setUndoRedoEnabled(false);
    apply(doc, changes);
    doc->setUndoRedoEnabled(true);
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

void takeCommit(QInputMethodEvent* e, bool oneLine) {
  const QString commit = e->commitString();
  if (commit.isEmpty()) return;
  bool refused = false;
  const QString taken = oneLine ? EntryText(commit, true, &refused) : multiLineText(commit, &refused);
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
void takeLinePasteItem(QMenu* menu) {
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

// ---- multi-line fields

// Qt puts a paste or a drop into a multi-line field through a protected member; classes of our own
// name it for us.
struct PlainInsert : QPlainTextEdit {
  using QPlainTextEdit::insertFromMimeData;
};
struct RichInsert : QTextEdit {
  using QTextEdit::insertFromMimeData;
};

// A guarded multi-line field, a QPlainTextEdit or a QTextEdit alike, handed what it takes before
// it records the change, so that its undo steps hold what it shows.
class TextBox {
 public:
  // The field that takes what comes to `o`: the field itself (keys, the input method) or its
  // viewport (the mouse, drops). None for a read-only field.
  static TextBox at(QObject* o) {
    TextBox box;
    QObject* edit = o;
    if (o && o->parent() && o->isWidgetType()) {
      auto* area = qobject_cast<QAbstractScrollArea*>(o->parent());
      if (area && area->viewport() == o) edit = area;
    }
    box.plain_ = qobject_cast<QPlainTextEdit*>(edit);
    box.rich_ = qobject_cast<QTextEdit*>(edit);
    QWidget* w = box.widget();
    if (!w) return {};
    guard(w);
    if (!w->property(kWatched).toBool() || (box.plain_ ? box.plain_->isReadOnly() : box.rich_->isReadOnly()))
      return {};
    return box;
  }

  explicit operator bool() const { return plain_ || rich_; }
  QAbstractScrollArea* widget() const {
    return plain_ ? static_cast<QAbstractScrollArea*>(plain_) : static_cast<QAbstractScrollArea*>(rich_);
  }
  bool takesRichText() const { return rich_ && rich_->acceptRichText(); }
  QTextCursor textCursor() const { return plain_ ? plain_->textCursor() : rich_->textCursor(); }
  void setTextCursor(const QTextCursor& c) const {
    if (plain_) plain_->setTextCursor(c);
    else rich_->setTextCursor(c);
  }
  QTextCursor cursorForPosition(QPoint at) const {
    return plain_ ? plain_->cursorForPosition(at) : rich_->cursorForPosition(at);
  }
  void redo() const {
    if (plain_) plain_->redo();
    else rich_->redo();
  }
  // As typing nothing over the selection does: the selection goes, as one undo step.
  void removeSelection() const {
    QTextCursor c = textCursor();
    if (!c.hasSelection()) return;
    c.removeSelectedText();
    setTextCursor(c);
  }
  // Puts the data in at the caret as Qt puts in a paste, over the selection, as one undo step.
  void insert(const QMimeData* data) const {
    if (plain_) (plain_->*(&PlainInsert::insertFromMimeData))(data);
    else (rich_->*(&RichInsert::insertFromMimeData))(data);
  }
  // Qt's own text control, which the field's context menu items are connected to.
  QObject* control() const {
    for (QObject* child : widget()->children()) {
      if (child->inherits("QWidgetTextControl")) return child;
    }
    return nullptr;
  }

 private:
  QPlainTextEdit* plain_ = nullptr;
  QTextEdit* rich_ = nullptr;
};

// What a multi-line field takes of a paste or a drop, in the form the field would put it in: as
// rich text where the field takes rich text and rich text came. Null where the field takes it as
// it is; no text at all where it takes nothing of it.
std::unique_ptr<QMimeData> takenData(const QMimeData& data, bool rich, bool* refused) {
  *refused = false;
  QString html;
  if (rich && data.hasFormat(QStringLiteral("application/x-qrichtext"))) {
    html = QStringLiteral("<meta name=\"qrichtext\" content=\"1\" />") +
           QString::fromUtf8(data.data(QStringLiteral("application/x-qrichtext")));
  } else if (rich && data.hasHtml()) {
    html = data.html();
  }
  auto out = std::make_unique<QMimeData>();
  if (!html.isEmpty()) {
    QTextDocument doc;
    QTextCursor all(&doc);
    all.insertFragment(QTextDocumentFragment::fromHtml(html));
    const std::vector<DocChange> changes = changesIn(&doc, 0, doc.characterCount() - 1, refused);
    if (changes.empty()) return nullptr;
    apply(&doc, changes);
    all.select(QTextCursor::Document);
    const QTextDocumentFragment fragment(all);
    if (!fragment.isEmpty()) {
      out->setHtml(fragment.toHtml());
      out->setText(fragment.toPlainText());
    }
    return out;
  }
  const QString text = data.text();
  const QString taken = multiLineText(text, refused);
  if (taken == text) return nullptr;
  if (!taken.isEmpty()) out->setText(taken);
  return out;
}

// Pastes the clipboard into a multi-line field, taking what the field takes, as one undo step, at
// `at` (viewport coordinates) where given; a character left out beeps. Nothing taken over a
// selection removes the selection, as typing over it does. Returns false, doing nothing, where
// the field takes the clipboard as it is: Qt's own paste does the same.
bool pasteTaken(const TextBox& box, QClipboard::Mode mode, const QPoint* at = nullptr) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
  if (!data) return false;
  bool refused = false;
  const std::unique_ptr<QMimeData> taken = takenData(*data, box.takesRichText(), &refused);
  if (!taken) return false;
  if (refused) Beep();
  if (at) box.setTextCursor(box.cursorForPosition(*at));
  if (taken->hasText() || taken->hasHtml()) box.insert(taken.get());
  else box.removeSelection();
  return true;
}

// As takeKey for a line edit: a typed key brings in what the field takes, the paste keys paste it,
// and Ctrl+Y redoes also where the desktop binds only Ctrl+Shift+Z.
bool takeKey(const TextBox& box, QKeyEvent* e) {
  if (e->key() == Qt::Key_Y && e->modifiers() == Qt::ControlModifier) {
    box.redo();
    return true;
  }
  if (e->matches(QKeySequence::Paste)) {
    const bool selection = e->key() == Qt::Key_Insert && e->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                           QGuiApplication::clipboard()->supportsSelection();
    return pasteTaken(box, selection ? QClipboard::Selection : QClipboard::Clipboard);
  }
  if (!typesText(e)) return false;
  bool refused = false;
  const QString taken = multiLineText(e->text(), &refused);
  if (refused) Beep();
  if (taken.isEmpty()) {
    box.removeSelection();
    return true;
  }
  if (taken != e->text()) setKeyText(e, taken);
  return false;
}

// A drop from elsewhere is dropped again as the field takes it, so that Qt places it as it does
// any drop, as one undo step.
bool takeDrop(const TextBox& box, QDropEvent* e) {
  const QMimeData* data = e->mimeData();
  QWidget* viewport = box.widget()->viewport();
  if (!data || e->source() == viewport || e->source() == box.widget()) return false;
  bool refused = false;
  const std::unique_ptr<QMimeData> taken = takenData(*data, box.takesRichText(), &refused);
  if (!taken) return false;
  if (refused) Beep();
  QDropEvent instead(e->position(), e->possibleActions(), taken.get(), e->buttons(), e->modifiers());
  instead.setDropAction(e->dropAction());
  QApplication::sendEvent(viewport, &instead);
  e->setDropAction(instead.dropAction());
  e->setAccepted(instead.isAccepted());
  return true;
}

// The middle button pastes the selection where there is one (X11), at the click, as Qt does.
bool takeMiddleClick(const TextBox& box, const QMouseEvent* e) {
  if (e->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection()) return false;
  const QPoint at = e->position().toPoint();
  return pasteTaken(box, QClipboard::Selection, &at);
}

// The paste item of the field's own context menu pastes what the field takes. The menu is the
// viewport's child; its item is known by what it is connected to, Qt's text control.
void takeTextPasteItem(QMenu* menu) {
  const TextBox box = TextBox::at(menu->parentWidget());
  QObject* control = box ? box.control() : nullptr;
  if (!control) return;
  QPointer<QAbstractScrollArea> field = box.widget();
  for (QAction* a : menu->actions()) {
    if (!QObject::disconnect(a, SIGNAL(triggered(bool)), control, SLOT(paste())) &&
        !QObject::disconnect(a, SIGNAL(triggered()), control, SLOT(paste())))
      continue;
    QObject::connect(a, &QAction::triggered, field, [field] {
      const TextBox at = TextBox::at(field);
      if (at && !pasteTaken(at, QClipboard::Clipboard)) {
        if (const QMimeData* data = QGuiApplication::clipboard()->mimeData()) at.insert(data);
      }
    });
  }
}

// Finds each field the first time it is polished, shown or used, and hands what comes into a
// field over as the field takes it, before the field records it for undo.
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
        if (auto* menu = qobject_cast<QMenu*>(w)) {
          takeLinePasteItem(menu);
          takeTextPasteItem(menu);
        }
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
        if (const TextBox box = TextBox::at(w)) return takeKey(box, static_cast<QKeyEvent*>(e));
        break;
      case QEvent::InputMethod:
        guard(w);
        if (takingLine(w, true)) takeCommit(static_cast<QInputMethodEvent*>(e), true);
        else if (TextBox::at(w)) takeCommit(static_cast<QInputMethodEvent*>(e), false);
        break;
      case QEvent::Drop:
        if (QLineEdit* line = takingLine(w, false)) return takeDrop(line, static_cast<QDropEvent*>(e));
        if (const TextBox box = TextBox::at(w)) return takeDrop(box, static_cast<QDropEvent*>(e));
        break;
      case QEvent::MouseButtonRelease:
        if (QLineEdit* line = takingLine(w, false)) return takeMiddleClick(line, static_cast<QMouseEvent*>(e));
        if (const TextBox box = TextBox::at(w)) return takeMiddleClick(box, static_cast<QMouseEvent*>(e));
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
