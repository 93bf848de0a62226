// `TCYOSAKU` "著作権": the about box of the program, a fixed window with a framed picture and a
// close button, centred on the window that opens it.
#pragma once
#include <QDialog>

class QLabel;
class QToolButton;

namespace vm {

class TCYOSAKU : public QDialog {
  Q_OBJECT

 public:
  explicit TCYOSAKU(QWidget* owner = nullptr);

  QLabel* Image1 = nullptr;  // the framed picture
  QToolButton* SpeedButton1 = nullptr;  // 閉じる

  void SpeedButton1Click();
};

// Creates the about box over owner, shows it modally and releases it.
void ShowAboutBox(QWidget* owner);

}  // namespace vm
