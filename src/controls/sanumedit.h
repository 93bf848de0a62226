// `TSaNumEdit`: the numeric entry field. It keeps a plain value text (see numedit_value.h) and
// shows it formatted, with optional marks. Entry works like a calculator: characters are added
// at the end, "-" toggles the sign, and a selection is always all of the value or nothing.
//
// Built on QLineEdit for its look, caret and input-method plumbing; every edit goes through
// this class, never through QLineEdit's own editing. QLineEdit's text() is hidden: text() and
// Text() give the value text, displayText() the formatted text on screen.
#pragma once
#include <QColor>
#include <QFlags>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <string>
#include <string_view>

#include "controls/numedit_value.h"

class QAction;

namespace vm {

enum TSaNumEditOption {
  eoMinusOnly = 0x01,      // a lone "-" survives losing the focus
  eoArrowUp = 0x02,        // with ArrowFocusMove, Up moves to the previous control
  eoArrowDown = 0x04,      // with ArrowFocusMove, Down moves to the next control
  eoAutoWidthSize = 0x08,  // designer-time only; no effect at run time
  eoORInputStop = 0x10,    // refuse typing that would not fit the field
};
Q_DECLARE_FLAGS(TSaNumEditOptions, TSaNumEditOption)

enum TVertAlignment { taTopJustify, taBottomJustify, taVCenter };

class TSaNumEdit : public QLineEdit {
  Q_OBJECT
  // Setting the text through the property system is a Text write as well.
  Q_PROPERTY(QString text READ text WRITE setText)

 public:
  explicit TSaNumEdit(QWidget* parent = nullptr);
  ~TSaNumEdit() override;

  // The value text. Writing sanitises any text, fires no change and keeps undo and selection.
  std::string Text() const { return value_; }
  QString text() const { return QString::fromLatin1(value_.data(), qsizetype(value_.size())); }
  void setText(std::string_view sjis);
  void setText(const QString& text);
  void setText(const char* sjis) { setText(std::string_view(sjis ? sjis : "")); }

  int IntegerLength() const { return limits_.integerLength; }
  void setIntegerLength(int n);  // negative ignored; re-sanitises the value
  int DecimalLength() const { return limits_.decimalLength; }
  void setDecimalLength(int n);  // negative ignored; re-sanitises the value
  bool Minus() const { return limits_.minus; }
  void setMinus(bool on);        // off empties a negative value

  bool Comma() const { return comma_; }
  void setComma(bool on);
  bool DecimalFixed() const { return decimalFixed_; }
  void setDecimalFixed(bool on);
  bool IntegerFixed() const { return integerFixed_; }
  void setIntegerFixed(bool on);
  // Marks are CP932 (a single 0x5C is the yen mark); shown only around a non-empty value.
  std::string LeftMark() const { return leftMark_; }
  void setLeftMark(std::string_view sjis);
  std::string RightMark() const { return rightMark_; }
  void setRightMark(std::string_view sjis);

  bool ReadOnly() const { return isReadOnly(); }
  void setReadOnly(bool on);
  bool ErrorBeep() const { return errorBeep_; }
  void setErrorBeep(bool on) { errorBeep_ = on; }
  bool EnterFocusMove() const { return enterFocusMove_; }
  void setEnterFocusMove(bool on) { enterFocusMove_ = on; }
  bool ArrowFocusMove() const { return arrowFocusMove_; }
  void setArrowFocusMove(bool on) { arrowFocusMove_ = on; }
  bool AutoSelect() const { return autoSelect_; }
  void setAutoSelect(bool on) { autoSelect_ = on; }
  bool HideSelection() const { return hideSelection_; }
  void setHideSelection(bool on) { hideSelection_ = on; }
  bool ImageCopy() const { return imageCopy_; }
  void setImageCopy(bool on) { imageCopy_ = on; }
  TSaNumEditOptions Options() const { return options_; }
  void setOptions(TSaNumEditOptions o) { options_ = o; }

  bool AutoSize() const { return autoSize_; }
  void setAutoSize(bool on);
  bool BorderStyleSingle() const { return hasFrame(); }
  void setBorderStyleSingle(bool single);
  // Horizontal placement (left, right or centre); the vertical one is VertAlignment.
  void setAlignment(Qt::Alignment horizontal);
  Qt::Alignment Alignment() const { return horizontal_; }
  TVertAlignment VertAlignment() const { return vert_; }
  void setVertAlignment(TVertAlignment v);
  void setMargins(int left, int top, int right, int bottom);  // negative values ignored
  bool TabStop() const;
  void setTabStop(bool on);
  QColor Color() const;
  void setColor(const QColor& c);
  void setDisabledColor(const QColor& c);

  // The form's own context menu replaces the built-in one (nullptr restores it).
  void setPopupMenu(QMenu* menu) { popup_ = menu; }
  QMenu* ownMenu() const { return menu_; }

  // All-or-nothing selection.
  bool hasSelection() const { return selLength_ > 0; }
  void SelectAll();
  // Takes the focus as an editor laid anew over a cell: with AutoSelect the whole value is
  // selected also where the field held the focus already (and so gets no focus event), so the
  // digits typed next replace the figure shown whatever the field held before.
  void TakeFocusAnew();
  void ClearSelection();

  // The editing operations behind the keys and the context menu.
  void ClearValue();
  void CopyToClipboard();
  void CutToClipboard();
  // Takes the clipboard's number only whole (see numedit::TakeWhole); otherwise it beeps, whatever
  // ErrorBeep says, and the value, its selection and undo stay as they were.
  void PasteFromClipboard();
  void UndoEdit();
  bool undoAvailable() const { return undoAvailable_; }
  // Enables the built-in menu's items for the current state (done when it opens).
  void PopupOpening();

 signals:
  // `OnChange`: after every change made by the user (never after writing Text).
  void changed();

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void changeEvent(QEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  bool keyDown(QKeyEvent* e);  // true when the key was handled here
  void typeChar(QChar c);
  void TypeDigit(char digit);
  void TypePoint();
  void TypeMinus();
  void DeleteBack();
  void refuse();
  void SaveUndo();
  void SwapUndo();
  void store(std::string value);  // new value, display rebuilt
  void userChanged();             // store done by the user: fire changed()
  bool FitsWidth(const std::string& value) const;
  QString MakeDisplayText(const std::string& value) const;
  std::string MakeValueText(const std::string& value) const;
  void rebuild();  // display text, selection and caret from the state
  void AdjustHeight();
  void applyMargins();
  void applyAlignment();

  numedit::Limits limits_;
  std::string value_;
  std::string undo_;
  bool undoAvailable_ = false;
  int selLength_ = 0;
  bool comma_ = true;
  bool decimalFixed_ = false;
  bool integerFixed_ = false;
  std::string leftMark_;
  std::string rightMark_;
  bool errorBeep_ = true;
  bool enterFocusMove_ = false;
  bool arrowFocusMove_ = false;
  bool autoSelect_ = true;
  bool hideSelection_ = true;
  bool imageCopy_ = false;
  bool autoSize_ = true;
  TSaNumEditOptions options_ = TSaNumEditOptions(eoArrowUp) | eoArrowDown;
  Qt::Alignment horizontal_ = Qt::AlignRight;
  TVertAlignment vert_ = taVCenter;
  int marginLeft_ = 2, marginTop_ = 2, marginRight_ = 2, marginBottom_ = 2;
  bool constructing_ = true;

  QMenu* menu_ = nullptr;
  QPointer<QMenu> popup_;
  QAction* actUndo_ = nullptr;
  QAction* actCut_ = nullptr;
  QAction* actCopy_ = nullptr;
  QAction* actPaste_ = nullptr;
  QAction* actDelete_ = nullptr;
  QAction* actSelectAll_ = nullptr;
};

}  // namespace vm

Q_DECLARE_OPERATORS_FOR_FLAGS(vm::TSaNumEditOptions)
