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
//  - so "20250405", "2025 → 04 → 05", "2025/04/05", "2025.4.5" all give 2025/04/05.
// A date is taken only when it is a real date within the picker's range: it becomes the
// picker's date as soon as a part completes it. A part that cannot be (month 13, day 31 in
// April, a year out of range) beeps and keeps what it held; a date left incomplete or impossible
// beeps and shows the date the picker held. A picker with a special value text shows its
// minimum as blank; that minimum is never typed.
// Up, Down and the wheel step the selected part as in any QDateEdit.
#pragma once
#include <QDate>
#include <QDateEdit>
#include <QString>
#include <vector>

namespace vm {

class DatePicker : public QDateEdit {
  Q_OBJECT

 public:
  explicit DatePicker(QWidget* parent = nullptr);

  // Ends what is being typed: a part typed halfway is taken when it can be, and a date that is
  // incomplete or impossible beeps and gives way to the date held. Leaving the picker does this;
  // a grid whose cell editor the picker is calls it before it moves to another cell.
  void finishTyping();
  // True when Left or Right, pressed now, goes past the first or the last part: a grid moves to
  // the next cell then. A Right just after the last part was reached by itself stays.
  bool leavesBy(int key);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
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
  enum class Taken { Nothing, Taken, Refused };

  // The format's pieces; false when it holds anything but numeric years, months and days (the
  // picker then types as a plain QDateEdit).
  bool readFormat();
  bool blank() const;
  QDate lowest() const;  // the first date that can be typed
  // Takes up the picker's state again when its text or selection changed under it.
  void sync();
  // Notes the text and selection shown, to tell later whether they changed under the picker.
  void noteShown();
  // The text of the parts shown, the one being typed as typed; notes where each part lies.
  QString compose();
  int partAt(int textPos) const;
  void setValues(QDate d);
  QDate shownDate() const;  // invalid when the parts shown make no date
  void typeDigit(int digit);
  void separator();
  // The digits typed into the current part, when they make a possible part; the date they
  // complete becomes the picker's.
  Taken takePart();
  bool partPossible(Kind k, int v) const;
  bool completes(Kind k, const QString& digits) const;
  void takeWholeDate();
  // Shows the parts, the current one selected.
  void present();
  void typeText(const QString& text);

  std::vector<Piece> pieces_;
  std::vector<Field> parts_;  // the fields in the order shown
  QString format_;
  bool typeable_ = false;
  int values_[3] = {};  // year, month, day shown
  int part_ = 0;        // index into parts_
  QString typed_;       // digits typed into the current part so far
  bool movedOn_ = false;  // the current part was reached by itself
  bool active_ = false;   // the text shown is this class's
  QString shown_;
  int shownStart_ = -1, shownLength_ = 0;
  std::vector<int> partStart_, partLength_;
};

}  // namespace vm
