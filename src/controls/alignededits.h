// `TLeftEdit`, `TRightEdit`, `TCenterEdit`: ordinary single-line edits whose alignment is fixed
// by their class. Besides Qt's QString text they read and write CP932 text, as the records and
// grid cells hold it.
#pragma once
#include <QLineEdit>
#include <string>
#include <string_view>

namespace vm {

class SjisLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  SjisLineEdit(Qt::Alignment horizontal, QWidget* parent);
  std::string textSjis() const;
  void setTextSjis(std::string_view sjis);
};

class TLeftEdit : public SjisLineEdit {
  Q_OBJECT
 public:
  explicit TLeftEdit(QWidget* parent = nullptr) : SjisLineEdit(Qt::AlignLeft, parent) {}
};

class TRightEdit : public SjisLineEdit {
  Q_OBJECT
 public:
  explicit TRightEdit(QWidget* parent = nullptr) : SjisLineEdit(Qt::AlignRight, parent) {}
};

class TCenterEdit : public SjisLineEdit {
  Q_OBJECT
 public:
  explicit TCenterEdit(QWidget* parent = nullptr) : SjisLineEdit(Qt::AlignHCenter, parent) {}
};

}  // namespace vm
