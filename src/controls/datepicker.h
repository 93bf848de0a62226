// `DatePicker`: the date picker of every window (the slip date, the statement's periods and
// dates, the payment period and the payment grid's date cells, the list period, the fiscal year
// of the settings). A QDateEdit with its drop-down calendar that takes a date typed as people
// type one:
//  - a click selects the part (year, month, day) under the pointer, and digits replace it;
//  - a part moves on by itself once no further digit could belong to it (four digits of a year,
//    two of a month or day, or one that no second digit could follow: a month of 2 to 9, a
//    day of 4 to 9);
//  - Right, Left, "/" and "." move between the parts. A Right, "/" or "." just after a part
//    moved on by itself is that move, not a second one;
//  - so "20250405", "2025 → 04 → 05", "2025/04/05", "2025.4.5" all give 2025/04/05, and so
//    does a whole date typed after a click into the month or the day;
//  - Tab leaves the picker, as in any other field;
//  - Backspace takes back the last digit typed, also from a part the typing moved on from.
// The date shown is the picker's date at every moment: a part typed halfway counts as typed (a
// day typed "2" is the 2nd), and while the parts shown make no date the picker holds the date
// it had before the typing began. The typing ends when the last part is typed, the picker is
// left, or anything else starts (a click anywhere else, a shortcut or function key, a menu, the
// window closing); a date that is then incomplete or impossible is refused whole: one beep, and
// the picker shows and holds again the date it had before. A day not typed that the month (or
// year) typed lacks is that month's last day (12/31 with the month typed 11 is 11/30); a part typed
// is never changed. A picker with a special value text shows its minimum as blank; that minimum is
// never typed. Its calendar, dropped down on the blank, opens on the day typing would start from,
// and the picker stays blank until a day is picked there.
// With the calendar dropped down the keys type the same way into the field, from its year, and the
// calendar follows the date shown; Return or a click on a day picks that day. A click outside the
// calendar closes it and still reaches what it was made on: the press is held until its release
// and both are given on once the calendar is closed (while the calendar is open the window system
// gives it the pointer's release too, and one sent to its window once it is gone is lost).
// Alt+Down and Alt+Up drop the calendar down, as the platform's date fields do, and never step the
// date; with the calendar open they close it on the date it shows. Escape closes the calendar and
// gives back the date held before it opened, whatever was browsed or typed with it open.
// Up, Down and the wheel step the selected part as in any QDateEdit; a click does so nowhere (Qt
// takes one on the frame beside the calendar button for its spin arrows).
#pragma once
#include <QDate>
#include <QDateEdit>
#include <QPointF>
#include <QString>
#include <optional>
#include <vector>

class QPointingDevice;

namespace vm {

class DatePicker : public QDateEdit {
  Q_OBJECT

 public:
  explicit DatePicker(QWidget* parent = nullptr);
  ~DatePicker() override;

  // Ends what is being typed: a date shown is taken, one incomplete or impossible beeps and
  // gives way to the date held before the typing began. Leaving the picker does this; a grid
  // whose cell editor the picker is calls it before it moves to another cell.
  void finishTyping();
  // The date typing into a blank picker, and its calendar, start from (today when none).
  void setBlankStart(QDate d) { blankStart_ = d; }
  // True when Left or Right, pressed now, goes past the first or the last part: a grid moves to
  // the next cell then. A Right just after the last part was reached by itself stays.
  bool leavesBy(int key);
  // True while a date is being typed.
  bool typingDate() const { return typing(); }

 signals:
  // A date typed was taken (not one picked from the calendar or stepped); typed with the calendar
  // open, once the calendar closed other than by Escape.
  void dateTyped(QDate d);
  // Escape closed the calendar: the date held before it opened is back.
  void calendarCancelled();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  enum Kind { Year, Month, Day };
  struct Field {
    Kind kind;
    int width;  // digits shown at least (yyyy 4, MM 2, M 1)
  };
  struct Piece {
    bool field;
    Field f;
    QString literal;
  };
  // The parts shown while a date is typed: what the keys typed so far make of a date.
  struct Parts {
    int values[3] = {};  // year, month, day
    int part = 0;        // index into parts_ of the part being typed
    QString digits;      // typed into that part so far
    bool movedOn = false;  // that part was reached by itself
    bool last = false;     // the last part is typed
    bool overflow = false;  // a key came that no part could take
  };

  // The format's pieces; false when it holds anything but numeric years, months and days (the
  // picker then types as a plain QDateEdit).
  bool readFormat();
  bool blank() const;
  QDate lowest() const;  // the first date that can be typed
  QDate heldParts() const;  // the parts shown when nothing is typed
  void showHeldParts();
  bool takes(QDate d) const;
  // Takes up the picker's state again when its text or selection changed under it.
  void sync();
  // Notes the text and selection shown, to tell later whether they changed under the picker.
  void noteShown();
  // The text of the parts shown, the one being typed as typed; notes where each part lies.
  QString compose();
  int partAt(int textPos) const;
  QDate shownDate() const;  // invalid when the parts shown make no date
  // What the keys make of the date held before, typed from part `from`.
  Parts replay(int from) const;
  bool yearCanBe(const Parts& p) const;
  // One key of the typing: a digit, "/" (also Right), "<" (Left), or a click on a part.
  void type(QChar key);
  // The parts typed so far, as a whole date when they can only be one; false when the last key
  // fits neither.
  bool interpret(bool& done);
  bool typing() const { return !keys_.isEmpty(); }
  void begin();
  void end();
  void follow();  // the picker's date := the date shown, or the one held before
  void settle();  // ends the typing: the date shown taken, or refused whole
  void dropTyping();
  void endWith(QDate d, int part);  // d held, part selected
  // Shows the parts, the current one selected.
  void present();
  void typeText(const QString& text);
  // Anything that starts elsewhere while a date is typed ends the typing first.
  bool interrupts(QObject* o, QEvent* e) const;
  // A click of the pointer at `textPos` of the text shown: the part there is selected.
  void clickAt(int textPos);
  void backspace();
  bool onArrow(QPoint pos) const;  // on the calendar button
  // The calendar's popup, watched for keys and for the click outside that closes it.
  void watchCalendar();
  // Drops the calendar down as a click on its button does.
  void dropCalendar();
  bool calendarKey(QKeyEvent* e);
  // Escape: the calendar closes and the date held before it opened comes back.
  void cancelCalendar();
  // A press outside the calendar is held; with its release the calendar closes and both are
  // given to what lies under the pointer.
  bool holdPress(QMouseEvent* e);
  void passOn(QMouseEvent* release);

  std::vector<Piece> pieces_;
  std::vector<Field> parts_;  // the fields in the order shown
  QString format_;
  bool typeable_ = false;
  QDate blankStart_;
  int values_[3] = {};  // year, month, day shown
  int part_ = 0;        // index into parts_
  QString typed_;       // digits typed into the current part so far
  bool movedOn_ = false;  // the current part was reached by itself
  QDate before_;          // the date held when the typing began
  int from_ = 0;          // the part the typing began in
  int base_[3] = {};      // the parts shown then
  QString keys_;          // the keys typed since; none when no date is being typed
  bool active_ = false;   // the text shown is this class's
  QString shown_;
  int shownStart_ = -1, shownLength_ = 0;
  std::vector<int> partStart_, partLength_;
  class CalendarWatch;
  bool calendarEvent(QObject* o, QEvent* e);
  CalendarWatch* watch_ = nullptr;
  QWidget* popup_ = nullptr;  // the calendar's popup, once watched
  QWidget* calendarView_ = nullptr;
  QDate beforeCalendar_;  // the date held when the calendar opened
  int partBeforeCalendar_ = 0;  // and the part selected then
  std::optional<QDate> typedInCalendar_;  // a date typed and taken with the calendar open
  struct Press {
    QPointF global;
    Qt::MouseButton button;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    quint64 timestamp;
    const QPointingDevice* device;
  };
  std::optional<Press> held_;  // the press outside the calendar, until its release
};

}  // namespace vm
