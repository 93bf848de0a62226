/*
 * Implements TSaNumEdit, a QLineEdit that holds its number in value_, a value text kept within
 * limits_, and rewrites the whole line from it through rebuild whenever the value, the selection
 * or the format changes. Keys, input-method commits, the context menu and the clipboard change
 * value_ only through the Type, DeleteBack, Paste, Cut and Clear methods. These save one level of
 * undo, store the new text and emit changed. Digits and the point are only added or removed at the
 * end. The only selection is the whole field: selLength_ records it and rebuild reapplies it.
 * Marks and comma grouping exist only in the shown text.
 */
#include "controls/sanumedit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <algorithm>
#include <optional>
#include <utility>

#include "platform/dialogs.h"
#include "platform/sjis.h"
#include "platform/textentry.h"

namespace vm {
namespace {

QString menuText(const char* utf8Literal) { return fromSjis(sj(utf8Literal)); }

// Full-width digits and signs typed or committed through the input method count as the
// ordinary characters.
QChar halfWidthOf(QChar c) {
  const char16_t u = c.unicode();
  if (u >= 0xFF10 && u <= 0xFF19) return QChar(char16_t('0' + (u - 0xFF10)));
  // 0x2212 is the Unicode minus sign, taken like the full-width hyphen-minus.
  if (u == 0xFF0D || u == 0x2212) return QChar('-');
  if (u == 0xFF0E) return QChar('.');
  return c;
}

// Keeps only the four modifier keys, so flags such as the keypad one do not upset comparisons like
// == Qt::ShiftModifier.
Qt::KeyboardModifiers plainModifiers(const QKeyEvent* e) {
  return e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                           Qt::MetaModifier);
}

}  // namespace

TSaNumEdit::TSaNumEdit(QWidget* parent) : QLineEdit(parent) {
  resize(121, 20);
  setCursor(Qt::IBeamCursor);
  setFocusPolicy(Qt::StrongFocus);
  // Drops are refused here and again in dragEnterEvent and dropEvent, so a value can enter only by
  // typing or pasting.
  setAcceptDrops(false);
  setDragEnabled(false);
  TakesOwnEntry(this);  // every character goes through this class, never through QLineEdit

  menu_ = new QMenu(this);
  actUndo_ = menu_->addAction(menuText("元に戻す(&U)"));
  menu_->addSeparator();
  actCut_ = menu_->addAction(menuText("切り取り(&T)"));
  actCopy_ = menu_->addAction(menuText("コピー(&C)"));
  actPaste_ = menu_->addAction(menuText("貼り付け(&P)"));
  actDelete_ = menu_->addAction(menuText("削除(&D)"));
  menu_->addSeparator();
  actSelectAll_ = menu_->addAction(menuText("すべて選択(&A)"));
  connect(actUndo_, &QAction::triggered, this, [this] { UndoEdit(); });
  connect(actCut_, &QAction::triggered, this, [this] { CutToClipboard(); });
  connect(actCopy_, &QAction::triggered, this, [this] { CopyToClipboard(); });
  connect(actPaste_, &QAction::triggered, this, [this] { PasteFromClipboard(); });
  // Delete has no method of its own: it clears the value, with undo saved, and reports the change.
  connect(actDelete_, &QAction::triggered, this, [this] {
    ClearValue();
    emit changed();
  });
  connect(actSelectAll_, &QAction::triggered, this, [this] { SelectAll(); });

  applyAlignment();
  applyMargins();
  // AdjustHeight returns early while constructing_ is set, so the height is first fitted here,
  // once alignment and margins are applied.
  constructing_ = false;
  AdjustHeight();
  rebuild();
}

TSaNumEdit::~TSaNumEdit() = default;

// ---- properties ----

void TSaNumEdit::setText(std::string_view sjis) {
  // No undo is saved and changed is not emitted. Sanitize may give the empty text, e.g. for too
  // many integer digits, which then clears the field.
  std::string v = numedit::StripLeadingZeros(numedit::Sanitize(sjis, limits_));
  // Returning on an equal value avoids a rebuild, which would move the cursor and could reset the
  // selection.
  if (v == value_) return;
  value_ = std::move(v);
  rebuild();
}

// The QString is converted to CP932 first, so full-width forms are handled the same way as in
// typed or pasted text.
void TSaNumEdit::setText(const QString& text) { setText(std::string_view(toSjis(text))); }

void TSaNumEdit::setIntegerLength(int n) {
  if (n < 0) return;
  limits_.integerLength = n;
  // Tightening a limit can cut decimals or empty the value; the leading zeros that Sanitize keeps
  // need no stripping because value_ has none.
  value_ = numedit::Sanitize(value_, limits_);
  rebuild();
}

void TSaNumEdit::setDecimalLength(int n) {
  if (n < 0) return;
  limits_.decimalLength = n;
  value_ = numedit::Sanitize(value_, limits_);
  rebuild();
}

void TSaNumEdit::setMinus(bool on) {
  // setMinus(false) on a negative value makes Sanitize stop at the '-' at index 0, so the value
  // becomes empty.
  if (on == limits_.minus) return;
  limits_.minus = on;
  value_ = numedit::Sanitize(value_, limits_);
  rebuild();
}

void TSaNumEdit::setComma(bool on) {
  if (on == comma_) return;
  comma_ = on;
  rebuild();
}

void TSaNumEdit::setDecimalFixed(bool on) {
  if (on == decimalFixed_) return;
  decimalFixed_ = on;
  rebuild();
}

void TSaNumEdit::setIntegerFixed(bool on) {
  if (on == integerFixed_) return;
  integerFixed_ = on;
  rebuild();
}

void TSaNumEdit::setLeftMark(std::string_view sjis) {
  if (sjis == leftMark_) return;
  leftMark_ = std::string(sjis);
  rebuild();
}

void TSaNumEdit::setRightMark(std::string_view sjis) {
  if (sjis == rightMark_) return;
  rightMark_ = std::string(sjis);
  rebuild();
}

void TSaNumEdit::setReadOnly(bool on) { QLineEdit::setReadOnly(on); }

void TSaNumEdit::setAutoSize(bool on) {
  autoSize_ = on;
  AdjustHeight();
}

void TSaNumEdit::setBorderStyleSingle(bool single) {
  setFrame(single);
  AdjustHeight();
}

void TSaNumEdit::setAlignment(Qt::Alignment horizontal) {
  horizontal_ = horizontal & Qt::AlignHorizontal_Mask;
  applyAlignment();
}

void TSaNumEdit::setVertAlignment(TVertAlignment v) {
  vert_ = v;
  applyAlignment();
}

void TSaNumEdit::applyAlignment() {
  Qt::Alignment v = Qt::AlignVCenter;
  if (vert_ == taTopJustify) v = Qt::AlignTop;
  if (vert_ == taBottomJustify) v = Qt::AlignBottom;
  QLineEdit::setAlignment(horizontal_ | v);
}

void TSaNumEdit::setMargins(int left, int top, int right, int bottom) {
  // A negative argument leaves that side's margin as it was.
  if (left >= 0) marginLeft_ = left;
  if (top >= 0) marginTop_ = top;
  if (right >= 0) marginRight_ = right;
  if (bottom >= 0) marginBottom_ = bottom;
  applyMargins();
  AdjustHeight();
}

void TSaNumEdit::applyMargins() {
  // QLineEdit already keeps about two pixels inside its frame.
  setTextMargins(std::max(0, marginLeft_ - 2), std::max(0, marginTop_ - 2),
                 std::max(0, marginRight_ - 2), std::max(0, marginBottom_ - 2));
}

// Only StrongFocus counts as a tab stop; setTabStop(false) leaves ClickFocus, so a click still
// gives focus.
bool TSaNumEdit::TabStop() const { return focusPolicy() == Qt::StrongFocus; }

void TSaNumEdit::setTabStop(bool on) { setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus); }

// Reads the active Base color, the one setColor writes for every color group.
QColor TSaNumEdit::Color() const { return palette().color(QPalette::Active, QPalette::Base); }

void TSaNumEdit::setColor(const QColor& c) {
  QPalette p = palette();
  p.setColor(QPalette::Base, c);
  setPalette(p);
}

void TSaNumEdit::setDisabledColor(const QColor& c) {
  QPalette p = palette();
  p.setColor(QPalette::Disabled, QPalette::Text, c);
  setPalette(p);
}

void TSaNumEdit::AdjustHeight() {
  if (constructing_ || !autoSize_) return;
  // Only the height follows sizeHint; the width is kept.
  resize(width(), sizeHint().height());
}

// ---- display ----

std::string TSaNumEdit::MakeValueText(const std::string& value) const {
  numedit::Format f;
  f.comma = comma_;
  f.decimalFixed = decimalFixed_;
  f.integerFixed = integerFixed_;
  f.decimalLength = limits_.decimalLength;
  return numedit::MakeValueText(value, f);
}

QString TSaNumEdit::MakeDisplayText(const std::string& value) const {
  // core is ASCII by the value text's rules, so fromLatin1 converts it without loss.
  const std::string core = MakeValueText(value);
  QString shown = QString::fromLatin1(core.data(), qsizetype(core.size()));
  // The marks appear only with a value: an empty value shows the bare formatted core, which is "0"
  // when a fixed flag is set.
  if (value.empty()) return shown;
  return fromSjis(leftMark_) + shown + fromSjis(rightMark_);
}

void TSaNumEdit::rebuild() {
  const QString shown = MakeDisplayText(value_);
  QLineEdit::setText(shown);
  // selLength_ marks a whole-field selection; it is reset to the new shown length because
  // formatting or marks may have changed that length.
  if (selLength_ > 0 && !shown.isEmpty()) {
    selLength_ = int(shown.size());
    QLineEdit::setSelection(0, selLength_);
  } else {
    selLength_ = 0;
    deselect();
    // With no selection, the cursor sits after the left mark and the formatted number, i.e. just
    // before the right mark.
    const qsizetype mark = value_.empty() ? 0 : fromSjis(leftMark_).size();
    setCursorPosition(int(mark + qsizetype(MakeValueText(value_).size())));
  }
}

bool TSaNumEdit::FitsWidth(const std::string& value) const {
  const QString shown = MakeDisplayText(value);
  // The measured text gets one extra pixel, and the room left is the width less the text margins,
  // a fixed 4 pixels and a frame on each side.
  const int textWidth = shown.isEmpty() ? 0 : fontMetrics().horizontalAdvance(shown) + 1;
  const int frame = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
  const QMargins tm = textMargins();
  const int available = width() - tm.left() - tm.right() - 4 - 2 * frame;
  return textWidth <= available;
}

// ---- selection ----

void TSaNumEdit::SelectAll() {
  // Any positive length works, since rebuild replaces it with the shown length; an empty shown
  // text leaves nothing selected.
  selLength_ = int(MakeDisplayText(value_).size());
  rebuild();
}

void TSaNumEdit::TakeFocusAnew() {
  setFocus();
  if (autoSelect_) SelectAll();
}

void TSaNumEdit::ClearSelection() {
  if (selLength_ == 0) return;
  selLength_ = 0;
  rebuild();
}

// ---- editing ----

void TSaNumEdit::refuse() {
  // Refused keys beep only when errorBeep_ is set; paste failures beep regardless.
  if (errorBeep_) Beep();
}

// One level only: each save overwrites the last undo value.
void TSaNumEdit::SaveUndo() {
  undo_ = value_;
  undoAvailable_ = true;
}

void TSaNumEdit::SwapUndo() { std::swap(value_, undo_); }

void TSaNumEdit::store(std::string value) {
  value_ = std::move(value);
  rebuild();
}

void TSaNumEdit::ClearValue() {
  // Undo is saved before clearing, so undo brings back the cleared value; selLength_ 0 puts the
  // cursor at the start.
  SaveUndo();
  value_.clear();
  selLength_ = 0;
  rebuild();
}

void TSaNumEdit::TypeDigit(char digit) {
  // A selection is always the whole value, so typing over it starts a new number from empty.
  const bool cleared = hasSelection();
  if (cleared) ClearValue();
  const size_t point = value_.find('.');
  bool room;
  if (point != std::string::npos) {
    // Room is counted on value_ before the digit: "-123" with integerLength 3 has 4 - 1 = 3
    // digits, so a fourth is refused.
    room = value_.size() - point - 1 < static_cast<size_t>(limits_.decimalLength);
  } else {
    const size_t sign = (!value_.empty() && value_[0] == '-') ? 1 : 0;
    room = value_.size() - sign < static_cast<size_t>(limits_.integerLength);
  }
  // Appending to "0" gives "05", stripped to "5".
  std::string next = numedit::StripLeadingZeros(value_ + digit);
  // eoORInputStop also refuses a digit whose shown text would overflow the field width.
  if (!room || ((options_ & eoORInputStop) && !FitsWidth(next))) {
    refuse();
    if (cleared) emit changed();  // the selected value is gone all the same
    return;
  }
  SaveUndo();
  store(std::move(next));
  emit changed();
}

void TSaNumEdit::TypePoint() {
  // This check comes before any selection is cleared, so a point over a selected value that
  // already has one is refused and the value stays.
  if (limits_.decimalLength == 0 || value_.find('.') != std::string::npos) {
    refuse();
    return;
  }
  const bool cleared = hasSelection();
  if (cleared) ClearValue();
  // "." on an empty value (or a lone "-") gives "0." ("-0.").
  std::string next = numedit::StripLeadingZeros(value_ + '.');
  if ((options_ & eoORInputStop) && !FitsWidth(next)) {
    refuse();
    if (cleared) emit changed();
    return;
  }
  SaveUndo();
  store(std::move(next));
  emit changed();
}

void TSaNumEdit::TypeMinus() {
  if (!limits_.minus) {
    refuse();
    return;
  }
  const bool cleared = hasSelection();
  if (cleared) ClearValue();
  std::string next;
  // Minus toggles the sign; over a selection the value is cleared first, so the result is a lone
  // "-". Removing the sign skips the width check because the text only gets shorter.
  if (!value_.empty() && value_[0] == '-') {
    next = value_.substr(1);
  } else {
    next = "-" + value_;
    if ((options_ & eoORInputStop) && !FitsWidth(next)) {
      refuse();
      if (cleared) emit changed();
      return;
    }
  }
  SaveUndo();
  store(std::move(next));
  emit changed();
}

void TSaNumEdit::DeleteBack() {
  if (isReadOnly() || value_.empty()) return;
  if (hasSelection()) {
    ClearValue();
  } else {
    SaveUndo();
    std::string next = value_;
    next.pop_back();
    // A point left at the end goes too: "12.5" becomes "12", and "0." becomes "0".
    if (!next.empty() && next.back() == '.') next.pop_back();
    store(std::move(next));
  }
  emit changed();
}

void TSaNumEdit::CopyToClipboard() {
  if (!hasSelection()) return;
  // imageCopy_ picks displayText() over text(); both hold the marks and commas, never the bare
  // value text.
  QGuiApplication::clipboard()->setText(imageCopy_ ? displayText() : text());
}

void TSaNumEdit::CutToClipboard() {
  if (!hasSelection()) return;
  CopyToClipboard();
  ClearValue();
  emit changed();
}

void TSaNumEdit::PasteFromClipboard() {
  const QClipboard* clip = QGuiApplication::clipboard();
  const QMimeData* data = clip->mimeData();
  if (!data || !data->hasText()) return;
  // White space around a number copied from a list or a sheet is no part of it.
  const std::string pasted = toSjis(clip->text().trimmed());
  // With a selection the paste replaces the value; otherwise it is appended, e.g. "12" plus "3.5"
  // is checked whole as "123.5".
  const std::string source = hasSelection() ? pasted : value_ + pasted;
  std::optional<std::string> next;
  // An empty paste leaves next empty and ends in the beep below.
  if (!pasted.empty()) next = numedit::TakeWhole(source, limits_);
  if (!next) {
    // Taken whole or not at all: the value held before stays, and the refusal is heard even
    // where refused keys are silent.
    Beep();
    return;
  }
  SaveUndo();
  value_ = std::move(*next);
  selLength_ = 0;
  rebuild();
  emit changed();
}

void TSaNumEdit::UndoEdit() {
  if (!undoAvailable_) return;
  // undoAvailable_ stays set, so a second undo swaps back and restores the value before the first.
  SwapUndo();
  // selLength_ is reset first so that SelectAll's rebuild starts from a clean state before it
  // selects the restored value.
  selLength_ = 0;
  SelectAll();
  emit changed();
}

void TSaNumEdit::PopupOpening() {
  // The popup focus reason keeps focusInEvent from auto-selecting and changing the selection the
  // menu items depend on.
  if (!hasFocus()) setFocus(Qt::PopupFocusReason);
  const bool writable = !isReadOnly();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  const bool clipText = data && data->hasText();
  actUndo_->setEnabled(undoAvailable_ && writable);
  actCut_->setEnabled(hasSelection() && writable);
  actCopy_->setEnabled(hasSelection());
  actPaste_->setEnabled(clipText && writable);
  actDelete_->setEnabled(hasSelection() && writable);
  // Select all is offered only when there is a value and it is not already selected.
  actSelectAll_->setEnabled(!hasSelection() && !value_.empty());
}

// ---- keys ----

bool TSaNumEdit::event(QEvent* e) {
  if (e->type() == QEvent::ShortcutOverride) {
    // Plain typing belongs to the field; combinations with Ctrl or Alt go to the window's
    // shortcuts first and reach the field only when no shortcut takes them.
    auto* ke = static_cast<QKeyEvent*>(e);
    const auto mods = plainModifiers(ke);
    const bool plain = mods == Qt::NoModifier || mods == Qt::ShiftModifier;
    const int k = ke->key();
    const bool editing = !ke->text().isEmpty() || k == Qt::Key_Backspace ||
                         k == Qt::Key_Delete || k == Qt::Key_Home || k == Qt::Key_End ||
                         k == Qt::Key_Left || k == Qt::Key_Right;
    if (plain && editing) {
      ke->accept();
    } else {
      ke->ignore();
    }
    // Returning true ends the override handling; whether the key was accepted decides if the
    // window's shortcuts may take it.
    return true;
  }
  return QLineEdit::event(e);
}

bool TSaNumEdit::keyDown(QKeyEvent* e) {
  const auto mods = plainModifiers(e);
  const int key = e->key();
  // Shift with an arrow selects everything, since no partial selection is kept.
  if ((mods == Qt::ShiftModifier && (key == Qt::Key_Left || key == Qt::Key_Right)) ||
      (mods == Qt::ControlModifier && key == Qt::Key_A)) {
    SelectAll();
    return true;
  }
  if (mods == Qt::ControlModifier && key == Qt::Key_C) {
    CopyToClipboard();
    return true;
  }
  // Navigation keys only drop the selection; the cursor stays at the end because rebuild puts it
  // there.
  if (mods == Qt::NoModifier) {
    switch (key) {
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
      case Qt::Key_End:
      case Qt::Key_Home:
      case Qt::Key_Left:
      case Qt::Key_Right:
        ClearSelection();
        return true;
      case Qt::Key_Up:
        ClearSelection();
        // Moving focus with arrows needs both arrowFocusMove_ and the matching option bit.
        if (arrowFocusMove_ && (options_ & eoArrowUp)) focusPreviousChild();
        return true;
      case Qt::Key_Down:
        ClearSelection();
        if (arrowFocusMove_ && (options_ & eoArrowDown)) focusNextChild();
        return true;
      default:
        break;
    }
  }
  const bool ctrlV = mods == Qt::ControlModifier && key == Qt::Key_V;
  const bool ctrlX = mods == Qt::ControlModifier && key == Qt::Key_X;
  const bool erase = mods == Qt::NoModifier && (key == Qt::Key_Backspace || key == Qt::Key_Delete);
  // Returning false lets keyPressEvent handle the key as a character.
  if (!(ctrlV || ctrlX || erase)) return false;
  if (!isReadOnly()) {
    if (ctrlV) PasteFromClipboard();
    if (ctrlX) CutToClipboard();
    if (erase) DeleteBack();
  }
  // Paste, cut and erase keys are used up even when read-only, so they never reach QLineEdit.
  return true;
}

void TSaNumEdit::typeChar(QChar c) {
  // Read-only swallows every character without a beep, unlike a refused key.
  if (isReadOnly()) return;  // swallowed silently
  c = halfWidthOf(c);
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') {
    TypeDigit(char(u));
  } else if (u == '.') {
    TypePoint();
  } else if (u == '-') {
    TypeMinus();
  } else if (u == '\r' || u == '\n') {
    // Enter moves focus only when enterFocusMove_ is set; otherwise it is refused like any invalid
    // key.
    if (enterFocusMove_) {
      focusNextChild();
    } else {
      refuse();
    }
  } else if (u == '\b' || u == 0x7F) {
    // Backspace and Delete act in the key step.
  } else {
    refuse();
  }
}

void TSaNumEdit::keyPressEvent(QKeyEvent* e) {
  // Accepted by default; only the keys that belong to the window call ignore below, so they go on
  // to the parent.
  e->accept();
  if (keyDown(e)) return;
  const int key = e->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    typeChar(QChar('\r'));
    return;
  }
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape) {
    // Ignored so that focus chains and dialogs get Tab and Escape.
    e->ignore();
    return;
  }
  const auto mods = plainModifiers(e);
  if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    // Ctrl with a letter is a control character: refused, except the clipboard and
    // select-all ones that acted above. Other combinations belong to the window.
    if (mods == Qt::ControlModifier && key >= Qt::Key_A && key <= Qt::Key_Z) {
      // Ctrl+A, C, V and X acted in keyDown; these, and Ctrl+H, return without a beep, and
      // read-only fields never beep.
      if (!isReadOnly() && key != Qt::Key_A && key != Qt::Key_C && key != Qt::Key_V &&
          key != Qt::Key_X && key != Qt::Key_H) {
        refuse();
      }
      return;
    }
    e->ignore();
    return;
  }
  const QString typed = e->text();
  if (typed.isEmpty()) {
    // An ignored key with no text goes on to the parent widget.
    e->ignore();  // function keys and the like
    return;
  }
  // Each character of the text is typed in order, so a multi-character key text is handled as
  // separate keystrokes.
  for (QChar c : typed) typeChar(c);
}

// QLineEdit's own release handling is bypassed, in line with the other overrides.
void TSaNumEdit::keyReleaseEvent(QKeyEvent* e) { QWidget::keyReleaseEvent(e); }

void TSaNumEdit::inputMethodEvent(QInputMethodEvent* e) {
  e->accept();
  // Only what the input method commits counts; its pre-edit text is never shown here.
  for (QChar c : e->commitString()) typeChar(c);
}

// ---- focus and mouse ----

void TSaNumEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  // Focus from our own popup keeps the state; any other focus selects all when autoSelect_ is set.
  if (e->reason() != Qt::PopupFocusReason && autoSelect_) {
    SelectAll();
  } else {
    rebuild();
  }
}

void TSaNumEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  // The popup focus reason comes from our own context menu opening, so a lone "-" and the
  // selection survive it.
  if (e->reason() == Qt::PopupFocusReason) {  // our own menu: the field keeps its state
    rebuild();
    return;
  }
  // A lone "-" is cleared on leaving unless eoMinusOnly allows it; no undo is saved and changed is
  // not emitted.
  if (value_ == "-" && !(options_ & eoMinusOnly)) value_.clear();
  // The selection is kept across focus loss unless hideSelection_ is set.
  if (hideSelection_) selLength_ = 0;
  rebuild();
}

void TSaNumEdit::mousePressEvent(QMouseEvent* e) {
  e->accept();
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  // QLineEdit's own press handling is skipped, so a click never places the cursor; a left click
  // only drops the selection.
  if (e->button() == Qt::LeftButton) ClearSelection();
}

void TSaNumEdit::mouseMoveEvent(QMouseEvent* e) {
  e->accept();
  // Dragging with the left button inside the field selects everything once, since there is no
  // partial selection.
  if ((e->buttons() & Qt::LeftButton) && rect().contains(e->position().toPoint()) &&
      !hasSelection()) {
    SelectAll();
  }
}

void TSaNumEdit::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }

void TSaNumEdit::mouseDoubleClickEvent(QMouseEvent* e) {
  e->accept();
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  SelectAll();
}

void TSaNumEdit::contextMenuEvent(QContextMenuEvent* e) {
  e->accept();
  // A popup_ set by the owner replaces the built-in menu; PopupOpening then does not run, so the
  // built-in actions are not updated.
  if (popup_) {
    if (!hasFocus()) setFocus(Qt::PopupFocusReason);
    popup_->exec(e->globalPos());
    return;
  }
  PopupOpening();
  menu_->exec(e->globalPos());
}

void TSaNumEdit::changeEvent(QEvent* e) {
  QLineEdit::changeEvent(e);
  // A font change alters sizeHint, so the height is fitted again when autoSize_ is set.
  if (e->type() == QEvent::FontChange) AdjustHeight();
}

void TSaNumEdit::dragEnterEvent(QDragEnterEvent* e) { e->ignore(); }
void TSaNumEdit::dropEvent(QDropEvent* e) { e->ignore(); }

}  // namespace vm
