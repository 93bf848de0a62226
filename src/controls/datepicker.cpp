#include "controls/datepicker.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QValidator>
#include <QWheelEvent>
#include <QWindow>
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

class DatePicker::CalendarWatch : public QObject {
 public:
  explicit CalendarWatch(DatePicker* picker) : QObject(picker), picker_(picker) {}
  bool eventFilter(QObject* o, QEvent* e) override { return picker_->calendarEvent(o, e); }

 private:
  DatePicker* picker_;
};

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {
  // Digits come as keys; a committed composition goes through the same typing.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  lineEdit()->installEventFilter(this);
}

DatePicker::~DatePicker() {
  if (typing()) qApp->removeEventFilter(this);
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

QDate DatePicker::heldParts() const {
  if (!blank()) return date();
  return std::clamp(blankStart_.isValid() ? blankStart_ : QDate::currentDate(), lowest(), maximumDate());
}

void DatePicker::showHeldParts() {
  const QDate d = heldParts();
  values_[Year] = d.year();
  values_[Month] = d.month();
  values_[Day] = d.day();
}

bool DatePicker::takes(QDate d) const { return d.isValid() && d >= lowest() && d <= maximumDate(); }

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

QDate DatePicker::shownDate() const {
  int v[3] = {values_[Year], values_[Month], values_[Day]};
  if (!typed_.isEmpty()) v[parts_[size_t(part_)].kind] = typed_.toInt();  // a part typed halfway counts
  return QDate(v[Year], v[Month], v[Day]);
}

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
  if (typing()) end();  // set from outside: what was typed is gone
  showHeldParts();
  part_ = 0;
  compose();
  if (!blank()) part_ = partAt(e->hasSelectedText() ? e->selectionStart() : e->cursorPosition());
  noteShown();
}

namespace {

bool completes(int kind, const QString& digits) {
  const int v = digits.toInt();
  switch (kind) {
    case 0: return digits.size() >= 4;                  // year
    case 1: return digits.size() >= 2 || v * 10 > 12;   // month
    default: return digits.size() >= 2 || v * 10 > 31;  // day
  }
}

constexpr char16_t kLeft = u'<';
constexpr char16_t kClick = 0xE000;  // + the part clicked

}  // namespace

DatePicker::Parts DatePicker::replay(int from) const {
  Parts p;
  std::copy(std::begin(base_), std::end(base_), p.values);
  p.part = from;
  const int n = int(parts_.size());
  auto take = [&] {
    if (p.digits.isEmpty()) return false;
    p.values[parts_[size_t(p.part)].kind] = p.digits.toInt();
    p.digits.clear();
    return true;
  };
  bool typedPart[3] = {};
  for (const QChar k : keys_) {
    if (k.isDigit()) {
      if (p.last) {
        p.overflow = true;
        break;
      }
      p.movedOn = false;
      p.digits += k;
      typedPart[parts_[size_t(p.part)].kind] = true;
      if (!completes(parts_[size_t(p.part)].kind, p.digits)) continue;
      take();
      if (p.part + 1 < n) {
        ++p.part;
        p.movedOn = true;
      } else {
        p.last = true;
      }
    } else if (k == u'/') {
      if (p.last) continue;
      if (p.movedOn) {
        p.movedOn = false;  // the move the part made by itself
        continue;
      }
      if (p.part + 1 < n) {
        take();
        ++p.part;
      } else {
        p.last = take();
      }
    } else {
      take();
      p.movedOn = p.last = false;
      if (k == kLeft)
        p.part = std::max(p.part - 1, 0);
      else
        p.part = k.unicode() - kClick;
    }
  }
  // A day not typed that the month shown lacks is its last day; one typed stays as typed.
  if (!typedPart[Day]) {
    int v[3] = {p.values[Year], p.values[Month], p.values[Day]};
    if (!p.digits.isEmpty()) v[parts_[size_t(p.part)].kind] = p.digits.toInt();
    const QDate first(v[Year], v[Month], 1);
    if (first.isValid() && v[Year] >= lowest().year() && v[Year] <= maximumDate().year())
      p.values[Day] = std::min(p.values[Day], first.daysInMonth());
  }
  return p;
}

bool DatePicker::yearCanBe(const Parts& p) const {
  const int lo = lowest().year(), hi = maximumDate().year();
  if (parts_[size_t(p.part)].kind != Year || p.digits.isEmpty())
    return p.values[Year] >= lo && p.values[Year] <= hi;
  // A year typed halfway: some year in range begins with its digits.
  int scale = 1;
  for (qsizetype i = p.digits.size(); i < 4; ++i) scale *= 10;
  const int v = p.digits.toInt();
  return v * scale <= hi && (v + 1) * scale - 1 >= lo;
}

bool DatePicker::interpret(bool& done) {
  Parts p = replay(from_);
  // After a click into the month or the day, digits that go on past the day are a whole date
  // typed from its year: the click only put the cursor there.
  const bool plain = std::all_of(keys_.begin(), keys_.end(), [](QChar k) { return k.isDigit() || k == u'/'; });
  if (from_ > 0 && plain) {
    const Parts whole = replay(0);
    const bool wholeCanBe = !whole.overflow && yearCanBe(whole);
    if (p.overflow) {
      if (wholeCanBe) p = whole;
    } else if (p.last && wholeCanBe) {
      p.last = false;  // still either: the typing goes on until the keys tell
    }
  }
  if (p.overflow) return false;
  std::copy(std::begin(p.values), std::end(p.values), values_);
  part_ = p.part;
  typed_ = p.digits;
  movedOn_ = p.movedOn;
  done = p.last;
  return true;
}

void DatePicker::begin() {
  before_ = date();
  from_ = part_;
  std::copy(std::begin(values_), std::end(values_), base_);
  // A click on a button, a menu or a shortcut takes no focus from the picker: they are watched.
  qApp->installEventFilter(this);
}

void DatePicker::end() {
  keys_.clear();
  typed_.clear();
  movedOn_ = false;
  qApp->removeEventFilter(this);
}

void DatePicker::follow() {
  const QDate d = shownDate();
  const QDate held = takes(d) ? d : before_;
  if (held != date()) setDate(held);
}

void DatePicker::type(QChar key) {
  if (!typing()) {
    if (!key.isDigit()) {  // nothing typed yet: only the part moves
      if (key == u'/')
        part_ = std::min(part_ + 1, int(parts_.size()) - 1);
      else if (key == kLeft)
        part_ = std::max(part_ - 1, 0);
      else
        part_ = key.unicode() - kClick;
      return;
    }
    begin();
  }
  keys_ += key;
  bool done = false;
  if (!interpret(done)) {  // a key no part can take is dropped
    keys_.chop(1);
    interpret(done);
    return;
  }
  follow();
  if (done) settle();
}

void DatePicker::present() {
  QLineEdit* e = lineEdit();
  if (!typing()) {
    if (blank()) {
      setDate(minimumDate());  // the blank text back
      active_ = false;
      return;
    }
    // The date held: Qt's own text, and its idea of the current part, for Up and Down.
    setDate(date());
    static const QDateTimeEdit::Section kSections[] = {YearSection, MonthSection, DaySection};
    setSelectedSection(kSections[parts_[size_t(part_)].kind]);
  } else {
    // A part typed halfway or a date not possible (yet): shown as typed, past Qt's validator.
    const QString t = compose();
    const QSignalBlocker quiet(e);
    const QValidator* v = e->validator();
    e->setValidator(nullptr);
    e->setText(t);
    e->setValidator(v);
    e->setSelection(partStart_[size_t(part_)], partLength_[size_t(part_)]);
  }
  noteShown();
}

void DatePicker::typeText(const QString& text) {
  sync();
  for (const QChar c : text) {
    const QChar h = HalfWidth(c);
    if ((h >= u'0' && h <= u'9') || IsSeparator(h)) type(IsSeparator(h) ? QChar(u'/') : h);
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
  if (blank() && !typing()) return key == Qt::Key_Left || key == Qt::Key_Right;
  if (key == Qt::Key_Left) return part_ == 0;
  if (key == Qt::Key_Right) return part_ + 1 == int(parts_.size()) && !movedOn_;
  return false;
}

void DatePicker::finishTyping() {
  if (!readFormat() || !typing()) return;
  if (lineEdit()->text() != shown_) {  // set from outside since
    end();
    active_ = false;
    return;
  }
  settle();
}

void DatePicker::settle() {
  const QDate d = shownDate();
  if (!takes(d)) {
    Beep();  // refused whole, never made up of what was typed and what was held
    endWith(before_, from_);
    return;
  }
  endWith(d, part_);
  if (popup_ && popup_->isVisible())
    typedInCalendar_ = d;  // taken with the calendar, unless Escape takes it back
  else
    emit dateTyped(d);
}

// What was typed goes quietly.
void DatePicker::dropTyping() { endWith(before_, from_); }

void DatePicker::endWith(QDate d, int part) {
  end();
  if (d != date()) setDate(d);
  part_ = blank() ? 0 : part;
  showHeldParts();
  present();
}

namespace {

// Alt+Down or Alt+Up: the platform's key for a date's calendar.
bool IsCalendarKey(const QKeyEvent* e) {
  return (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) && (e->modifiers() & Qt::AltModifier) &&
         !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

}  // namespace

void DatePicker::keyPressEvent(QKeyEvent* e) {
  if (IsCalendarKey(e)) {  // never a step of the date
    finishTyping();
    if (!isReadOnly()) dropCalendar();
    return;
  }
  watchCalendar();  // a key may drop the calendar down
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
    type(key == Qt::Key_Right ? QChar(u'/') : QChar(kLeft));  // Right as "/" and "."
    present();
    return;
  }
  if (plain && key == Qt::Key_Backspace) {
    backspace();
    return;
  }
  if (plain && key == Qt::Key_Delete) return;  // a date has all its parts
  if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo) ||
      e->matches(QKeySequence::Redo))
    return;
  if (plain && key == Qt::Key_Escape) {
    sync();
    if (typing())
      dropTyping();
    else
      QDateEdit::keyPressEvent(e);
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

void DatePicker::backspace() {
  sync();
  if (!typing()) return;
  // The digit typed last goes, with the moves after it: the typing is as before that digit.
  qsizetype at = keys_.size();
  while (at > 0 && !keys_[at - 1].isDigit()) --at;
  keys_.truncate(std::max<qsizetype>(at - 1, 0));
  if (keys_.isEmpty()) {
    dropTyping();
    return;
  }
  bool done = false;
  interpret(done);
  follow();
  present();
}

bool DatePicker::onArrow(QPoint pos) const {
  QStyleOptionComboBox opt;
  opt.initFrom(this);
  opt.editable = true;
  opt.subControls = QStyle::SC_All;
  return style()->hitTestComplexControl(QStyle::CC_ComboBox, &opt, pos, this) == QStyle::SC_ComboBoxArrow;
}

void DatePicker::mousePressEvent(QMouseEvent* e) {
  if (!calendarPopup() || onArrow(e->position().toPoint())) {
    watchCalendar();
    QDateEdit::mousePressEvent(e);
    return;
  }
  // Beside the text and the calendar button: a click as into the text, never a step of the date
  // (Qt reads the frame there as its spin arrows).
  e->accept();
  if (e->button() != Qt::LeftButton) return;
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  if (!readFormat() || isReadOnly()) return;
  QLineEdit* line = lineEdit();
  clickAt(line->cursorPositionAt(line->mapFrom(this, e->position().toPoint())));
}

void DatePicker::clickAt(int textPos) {
  sync();
  const int clicked = partAt(textPos);
  if (typing() || !blank()) {
    type(QChar(char16_t(kClick + clicked)));
    present();
  }
}

void DatePicker::dropCalendar() {
  if (!calendarPopup()) return;
  QStyleOptionComboBox opt;
  opt.initFrom(this);
  opt.editable = true;
  const QPoint at = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this).center();
  watchCalendar();
  QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QDateEdit::mousePressEvent(&press);
}

void DatePicker::watchCalendar() {
  if (!calendarPopup()) return;
  QCalendarWidget* calendar = calendarWidget();
  if (!calendar || calendar->window() == popup_) return;
  popup_ = calendar->window();
  // Its own typing (a date typed from today, taken after a pause) never starts.
  calendar->setDateEditEnabled(false);
  calendarView_ = calendar->findChild<QAbstractItemView*>();
  // A watcher of its own: this picker's filter also watches the whole application while typing.
  if (!watch_) watch_ = new CalendarWatch(this);
  popup_->installEventFilter(watch_);
  if (calendarView_) calendarView_->installEventFilter(watch_);
}

bool DatePicker::calendarKey(QKeyEvent* e) {
  if (IsCalendarKey(e)) {  // picks the date the calendar shows, as Return does
    finishTyping();
    if (QCalendarWidget* calendar = calendarWidget()) emit calendar->activated(calendar->selectedDate());
    return true;
  }
  if (!readFormat() || isReadOnly()) return false;
  const int key = e->key();
  const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (plain && key == Qt::Key_Escape) return false;  // the calendar's own: it closes
  const QString text = e->text();
  if (plain && !text.isEmpty() && text.front().isPrint()) {
    typeText(text);  // the calendar follows the date the field shows
    return true;
  }
  if (plain && key == Qt::Key_Backspace) {
    backspace();
    return true;
  }
  sync();
  if (typing()) finishTyping();  // Return then picks the day the typing reached
  return false;
}

void DatePicker::cancelCalendar() {
  // What was typed or browsed with the calendar open goes with it.
  const bool typeable = readFormat();
  if (typeable) sync();
  if (typing()) end();
  typedInCalendar_.reset();
  popup_->close();
  if (typeable)
    endWith(beforeCalendar_, partBeforeCalendar_);  // the part selected then, too
  else if (date() != beforeCalendar_)
    setDate(beforeCalendar_);
  emit calendarCancelled();
}

bool DatePicker::holdPress(QMouseEvent* e) {
  const QPoint global = e->globalPosition().toPoint();
  if (popup_->rect().contains(e->position().toPoint()) || onArrow(mapFromGlobal(global))) {
    held_.reset();
    return false;  // the calendar's own, or its button's: Qt closes it
  }
  // The calendar stays open until the release: it holds the pointer, so the window system gives
  // the release to its window. Closed at the press, the calendar's window would be gone when a
  // release comes that the window system sent before it learnt so (the program answering the
  // press late, on a busy machine), and that release would be lost with the click.
  held_ = Press{e->globalPosition(), e->button(), e->buttons(), e->modifiers(), e->timestamp(), e->pointingDevice()};
  return true;
}

void DatePicker::passOn(QMouseEvent* release) {
  const Press p = *held_;
  held_.reset();
  // Qt would swallow the press on some platforms and replay it later on others (after the
  // release): press and release are given on at once, in order, so that 登録 or 売上一覧
  // clicked with the calendar open runs.
  popup_->setAttribute(Qt::WA_NoMouseReplay);
  popup_->close();
  // The window under the pointer; the picker's own where the screen does not tell.
  const QPoint at = p.global.toPoint();
  QWidget* top = QApplication::widgetAt(at);
  if (top) top = top->window();
  if (!top && window()->rect().contains(window()->mapFromGlobal(at))) top = window();
  QPointer<QWindow> handle = top ? top->windowHandle() : nullptr;
  if (!handle) return;
  QPointF local = handle->mapFromGlobal(p.global);
  QMouseEvent press(QEvent::MouseButtonPress, local, local, p.global, p.button, p.buttons, p.modifiers, p.device);
  press.setTimestamp(p.timestamp);
  QCoreApplication::sendEvent(handle, &press);
  if (!handle) return;
  local = handle->mapFromGlobal(release->globalPosition());
  QMouseEvent up(QEvent::MouseButtonRelease, local, local, release->globalPosition(), release->button(),
                 release->buttons(), release->modifiers(), release->pointingDevice());
  up.setTimestamp(release->timestamp());
  QCoreApplication::sendEvent(handle, &up);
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

bool DatePicker::focusNextPrevChild(bool next) {
  // Tab leaves the picker as it leaves any field, not for its next part.
  if (!readFormat()) return QDateEdit::focusNextPrevChild(next);
  finishTyping();
  return QWidget::focusNextPrevChild(next);
}

bool DatePicker::interrupts(QObject* o, QEvent* e) const {
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      return o->isWidgetType();  // not the window's copy of the same press
    case QEvent::Shortcut:
      return true;
    case QEvent::KeyPress: {  // a window may take its menu keys before the picker sees them
      const auto* k = static_cast<QKeyEvent*>(e);
      return (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ||
             (k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F35);
    }
    case QEvent::Close:
    case QEvent::Hide:
      return o == window();
    default:
      return false;
  }
}

bool DatePicker::calendarEvent(QObject* o, QEvent* e) {
  if (o == popup_) {
    switch (e->type()) {
      case QEvent::Show:
        beforeCalendar_ = date();
        partBeforeCalendar_ = 0;
        held_.reset();
        typedInCalendar_.reset();
        if (!typing() && blank()) {
          // On the day typing would start from, not on the blank's own month; quietly, so that
          // the picker stays blank until a day is picked and Escape or a click away keeps it so.
          QCalendarWidget* calendar = calendarWidget();
          const QSignalBlocker quiet(calendar);
          calendar->setSelectedDate(heldParts());
        } else if (!typing() && readFormat()) {
          // Typing with the calendar open starts from the year, as after Tab.
          sync();
          partBeforeCalendar_ = part_;
          part_ = 0;
          present();
        }
        return false;
      case QEvent::Hide:
        held_.reset();
        if (typedInCalendar_) {
          const QDate d = *typedInCalendar_;
          typedInCalendar_.reset();
          if (date() == d) emit dateTyped(d);
        }
        return false;
      case QEvent::KeyPress: {  // what the calendar's parts leave to it
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Escape || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
          return false;
        cancelCalendar();
        return true;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        return holdPress(static_cast<QMouseEvent*>(e));
      case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (!held_ || m->button() != held_->button) return false;
        passOn(m);
        return true;
      }
      default:
        return false;
    }
  }
  if (o == calendarView_ && e->type() == QEvent::KeyPress) return calendarKey(static_cast<QKeyEvent*>(e));
  return false;
}

bool DatePicker::eventFilter(QObject* o, QEvent* e) {
  if (o != lineEdit()) {
    if (typing() && interrupts(o, e)) finishTyping();
    return QDateEdit::eventFilter(o, e);
  }
  if (!readFormat() || isReadOnly()) return QDateEdit::eventFilter(o, e);
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const auto* m = static_cast<QMouseEvent*>(e);
      if (m->button() == Qt::RightButton) {
        finishTyping();  // the context menu acts on the date shown
        break;
      }
      if (!hasFocus()) setFocus(Qt::MouseFocusReason);
      if (m->button() != Qt::LeftButton) return true;
      clickAt(lineEdit()->cursorPositionAt(m->position().toPoint()));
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
