#include "controls/datepicker.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QValidator>
#include <QWheelEvent>
#include <algorithm>

#include "platform/dialogs.h"

namespace vm {
namespace {

// Full-width digits and separators count as the ordinary ones.
QChar HalfWidth(QChar c) {
  const char16_t u = c.unicode();
  if (u >= 0xFF10 && u <= 0xFF19) return QChar(char16_t(u'0' + (u - 0xFF10)));
  if (u == 0xFF0F) return QChar(u'/');
  if (u == 0xFF0E) return QChar(u'.');
  return c;
}

bool IsSeparator(QChar c) { return c == u'/' || c == u'.'; }

}  // namespace

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {
  // Digits come as keys; a committed composition goes through the same typing.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  lineEdit()->installEventFilter(this);
}

bool DatePicker::readFormat() {
  const QString f = displayFormat();
  if (f == format_) return typeable_;
  format_ = f;
  pieces_.clear();
  parts_.clear();
  active_ = false;
  typeable_ = true;
  QString literal;
  auto flush = [&] {
    if (!literal.isEmpty()) pieces_.push_back({false, {}, literal});
    literal.clear();
  };
  for (qsizetype i = 0; i < f.size();) {
    const QChar c = f[i];
    if (c == u'\'') {  // quoted text; '' is a quote
      qsizetype j = i + 1;
      while (j < f.size()) {
        if (f[j] == u'\'') {
          if (j + 1 < f.size() && f[j + 1] == u'\'') {
            literal += u'\'';
            j += 2;
            continue;
          }
          break;
        }
        literal += f[j++];
      }
      if (j == i + 1 && j < f.size()) literal += u'\'';  // '' outside quotes
      i = j + 1;
      continue;
    }
    if (c.unicode() < 128 && c.isLetter()) {
      qsizetype j = i;
      while (j < f.size() && f[j] == c) ++j;
      const int n = int(j - i);
      Field field{Year, n};
      if (c == u'y' && n == 4)
        field.kind = Year;
      else if (c == u'M' && n <= 2)
        field.kind = Month;
      else if (c == u'd' && n <= 2)
        field.kind = Day;
      else
        typeable_ = false;  // names, two-digit years, times: Qt's own typing
      flush();
      pieces_.push_back({true, field, {}});
      parts_.push_back(field);
      i = j;
      continue;
    }
    literal += c;
    ++i;
  }
  flush();
  int seen[3] = {};
  for (const Field& p : parts_) ++seen[p.kind];
  if (seen[Year] != 1 || seen[Month] != 1 || seen[Day] != 1) typeable_ = false;
  return typeable_;
}

bool DatePicker::blank() const { return !specialValueText().isEmpty() && date() == minimumDate(); }

QDate DatePicker::lowest() const {
  return specialValueText().isEmpty() ? minimumDate() : minimumDate().addDays(1);
}

QString DatePicker::compose() {
  QString t;
  partStart_.assign(parts_.size(), 0);
  partLength_.assign(parts_.size(), 0);
  size_t i = 0;
  for (const Piece& p : pieces_) {
    if (!p.field) {
      t += p.literal;
      continue;
    }
    const QString s = int(i) == part_ && !typed_.isEmpty()
                          ? typed_
                          : QString::number(values_[p.f.kind]).rightJustified(p.f.width, u'0');
    partStart_[i] = int(t.size());
    partLength_[i] = int(s.size());
    t += s;
    ++i;
  }
  return t;
}

int DatePicker::partAt(int textPos) const {
  for (size_t i = 0; i < parts_.size(); ++i)
    if (textPos <= partStart_[i] + partLength_[i]) return int(i);
  return int(parts_.size()) - 1;
}

void DatePicker::setValues(QDate d) {
  values_[Year] = d.year();
  values_[Month] = d.month();
  values_[Day] = d.day();
}

QDate DatePicker::shownDate() const { return QDate(values_[Year], values_[Month], values_[Day]); }

void DatePicker::noteShown() {
  const QLineEdit* e = lineEdit();
  active_ = true;
  shown_ = e->text();
  shownStart_ = e->selectionStart();
  shownLength_ = int(e->selectedText().size());
}

void DatePicker::sync() {
  QLineEdit* e = lineEdit();
  if (active_ && e->text() == shown_ && e->selectionStart() == shownStart_ &&
      e->selectedText().size() == shownLength_)
    return;
  typed_.clear();
  movedOn_ = false;
  // A blank picker starts from today.
  setValues(blank() ? std::clamp(QDate::currentDate(), lowest(), maximumDate()) : date());
  part_ = 0;
  compose();
  if (!blank()) part_ = partAt(e->hasSelectedText() ? e->selectionStart() : e->cursorPosition());
  noteShown();
}

bool DatePicker::partPossible(Kind k, int v) const {
  switch (k) {
    case Year: return v >= lowest().year() && v <= maximumDate().year();
    case Month: return v >= 1 && v <= 12;
    case Day: {
      const QDate first(values_[Year], values_[Month], 1);
      return v >= 1 && v <= (first.isValid() ? first.daysInMonth() : 31);
    }
  }
  return false;
}

bool DatePicker::completes(Kind k, const QString& digits) const {
  const int v = digits.toInt();
  switch (k) {
    case Year: return digits.size() >= 4;
    case Month: return digits.size() >= 2 || v * 10 > 12;
    case Day: return digits.size() >= 2 || v * 10 > 31;
  }
  return true;
}

void DatePicker::takeWholeDate() {
  const QDate d = shownDate();
  if (!d.isValid() || d < lowest() || d > maximumDate()) return;
  if (blank() || d != date()) setDate(d);
  // Whoever listens may have set another date.
  if (date() != d) setValues(date());
}

DatePicker::Taken DatePicker::takePart() {
  if (typed_.isEmpty()) return Taken::Nothing;
  const Kind k = parts_[size_t(part_)].kind;
  const int v = typed_.toInt();
  typed_.clear();
  if (!partPossible(k, v)) {
    Beep();
    return Taken::Refused;
  }
  values_[k] = v;
  takeWholeDate();
  return Taken::Taken;
}

void DatePicker::present() {
  QLineEdit* e = lineEdit();
  const QString t = compose();
  if (typed_.isEmpty() && !blank() && shownDate() == date()) {
    // The date held: Qt's own text, and its idea of the current part, for Up and Down.
    setDate(date());
    static const QDateTimeEdit::Section kSections[] = {YearSection, MonthSection, DaySection};
    setSelectedSection(kSections[parts_[size_t(part_)].kind]);
  } else {
    // A part typed halfway or a date not possible (yet): shown as typed, past Qt's validator.
    const QSignalBlocker quiet(e);
    const QValidator* v = e->validator();
    e->setValidator(nullptr);
    e->setText(t);
    e->setValidator(v);
    e->setSelection(partStart_[size_t(part_)], partLength_[size_t(part_)]);
  }
  noteShown();
}

void DatePicker::typeDigit(int digit) {
  movedOn_ = false;
  typed_ += QChar(char16_t(u'0' + digit));
  if (completes(parts_[size_t(part_)].kind, typed_) && takePart() == Taken::Taken &&
      part_ + 1 < int(parts_.size())) {
    ++part_;
    movedOn_ = true;
  }
}

void DatePicker::separator() {
  if (movedOn_) {
    movedOn_ = false;  // the move the part made by itself
    return;
  }
  if (takePart() != Taken::Refused && part_ + 1 < int(parts_.size())) ++part_;
}

void DatePicker::typeText(const QString& text) {
  sync();
  for (const QChar c : text) {
    const QChar h = HalfWidth(c);
    if (h >= u'0' && h <= u'9')
      typeDigit(h.unicode() - u'0');
    else if (IsSeparator(h))
      separator();
  }
  present();
}

bool DatePicker::leavesBy(int key) {
  if (!readFormat()) {
    const QLineEdit* e = lineEdit();
    const int from = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    const int to = e->hasSelectedText() ? from + int(e->selectedText().size()) : from;
    return key == Qt::Key_Left ? from == 0 : key == Qt::Key_Right && to >= e->text().size();
  }
  sync();
  if (blank() && typed_.isEmpty()) return key == Qt::Key_Left || key == Qt::Key_Right;
  if (key == Qt::Key_Left) return part_ == 0;
  if (key == Qt::Key_Right) return part_ + 1 == int(parts_.size()) && !movedOn_;
  return false;
}

void DatePicker::finishTyping() {
  if (!readFormat() || !active_) return;
  QLineEdit* e = lineEdit();
  if (e->text() != shown_) {  // set from outside since
    active_ = false;
    return;
  }
  const bool refused = takePart() == Taken::Refused;
  movedOn_ = false;
  if (blank()) {
    if (!refused && shown_ != specialValueText()) Beep();  // typed, but no date came of it
    setDate(minimumDate());  // the blank text back
    active_ = false;
    return;
  }
  if (shownDate() != date()) {
    if (!refused) Beep();
    setValues(date());
  }
  present();
}

void DatePicker::keyPressEvent(QKeyEvent* e) {
  if (!readFormat() || isReadOnly()) {
    QDateEdit::keyPressEvent(e);
    return;
  }
  const int key = e->key();
  const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (plain && (key == Qt::Key_Left || key == Qt::Key_Right)) {
    if (leavesBy(key)) {
      finishTyping();
      e->ignore();
      return;
    }
    if (key == Qt::Key_Right) {
      separator();  // as "/" and "."
    } else {
      movedOn_ = false;
      if (takePart() != Taken::Refused) --part_;
    }
    present();
    return;
  }
  if (plain && key == Qt::Key_Backspace) {
    sync();
    if (!typed_.isEmpty()) {
      typed_.chop(1);
      present();
    }
    return;
  }
  if (plain && key == Qt::Key_Delete) return;  // a date has all its parts
  if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo) ||
      e->matches(QKeySequence::Redo))
    return;
  if (plain && key == Qt::Key_Escape) {
    sync();
    if (typed_.isEmpty() && shownDate() == date()) {
      QDateEdit::keyPressEvent(e);
      return;
    }
    typed_.clear();  // what was typed is dropped, quietly
    if (blank()) {
      setDate(minimumDate());
      active_ = false;
    } else {
      setValues(date());
      present();
    }
    return;
  }
  const QString text = e->text();
  if (plain && !text.isEmpty() && text.front().isPrint()) {
    typeText(text);
    return;
  }
  finishTyping();
  QDateEdit::keyPressEvent(e);
}

void DatePicker::inputMethodEvent(QInputMethodEvent* e) {
  if (!readFormat() || isReadOnly()) {
    QDateEdit::inputMethodEvent(e);
    return;
  }
  if (!e->commitString().isEmpty()) typeText(e->commitString());
  e->accept();
}

void DatePicker::focusOutEvent(QFocusEvent* e) {
  finishTyping();
  QDateEdit::focusOutEvent(e);
}

void DatePicker::wheelEvent(QWheelEvent* e) {
  finishTyping();
  QDateEdit::wheelEvent(e);
}

bool DatePicker::eventFilter(QObject* o, QEvent* e) {
  if (o != lineEdit() || !readFormat() || isReadOnly()) return QDateEdit::eventFilter(o, e);
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const auto* m = static_cast<QMouseEvent*>(e);
      if (m->button() == Qt::RightButton) break;  // the context menu
      if (!hasFocus()) setFocus(Qt::MouseFocusReason);
      if (m->button() != Qt::LeftButton) return true;
      sync();
      const int clicked = partAt(lineEdit()->cursorPositionAt(m->position().toPoint()));
      takePart();  // what was typed into the part left
      movedOn_ = false;
      if (!blank()) {
        part_ = clicked;
        present();
      }
      return true;
    }
    case QEvent::MouseMove:  // no selection drawn across the parts
      return static_cast<QMouseEvent*>(e)->buttons() != Qt::NoButton;
    case QEvent::MouseButtonRelease:
      return static_cast<QMouseEvent*>(e)->button() != Qt::RightButton;
    default: break;
  }
  return QDateEdit::eventFilter(o, e);
}

}  // namespace vm
