// `TCompoString`: reports the reading (the kana the user typed) of each composition that the
// input method commits into the watched control, so a customer's reading can be filled in from
// the name.
//
// Linux input methods hand over no reading with the committed text. The kana the user typed
// are what the pre-edit shows before conversion, so the last pre-edit text of a composition
// that is all kana is taken as its reading and delivered when the composition is committed.
#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <string>

namespace vm {

class TCompoString : public QObject {
  Q_OBJECT
 public:
  explicit TCompoString(QObject* parent = nullptr);
  ~TCompoString() override;

  QWidget* Control() const { return control_; }
  // Watches w (nullptr: nothing). Setting the same control again does nothing.
  void setControl(QWidget* w);

  // True when every character of text is kana (hiragana, katakana, half-width katakana, the
  // prolonged sound and voicing marks) and there is at least one.
  static bool isAllKana(const QString& text);

 signals:
  // `OnCompositionStr`: the reading (CP932) of the composition just committed; empty when the
  // composition showed no all-kana text. Fired before the control receives the commit.
  void compositionStr(const std::string& reading);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QPointer<QWidget> control_;
  QString reading_;       // last all-kana pre-edit of the composition in progress
  bool composing_ = false;
};

}  // namespace vm
