#include "controls/compostring.h"

#include <QEvent>
#include <QInputMethodEvent>

#include "platform/sjis.h"

namespace vm {

TCompoString::TCompoString(QObject* parent) : QObject(parent) {}

TCompoString::~TCompoString() {
  if (control_) control_->removeEventFilter(this);
}

void TCompoString::setControl(QWidget* w) {
  if (w == control_) return;
  if (control_) control_->removeEventFilter(this);
  control_ = w;
  reading_.clear();
  composing_ = false;
  if (control_) control_->installEventFilter(this);
}

bool TCompoString::isAllKana(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    const bool kana = (u >= 0x3041 && u <= 0x3096) ||  // hiragana
                      (u >= 0x309B && u <= 0x309E) ||  // voicing and iteration marks
                      (u >= 0x30A1 && u <= 0x30FE) ||  // katakana, prolonged sound mark
                      (u >= 0xFF66 && u <= 0xFF9F);    // half-width katakana
    if (!kana) return false;
  }
  return true;
}

bool TCompoString::eventFilter(QObject* watched, QEvent* e) {
  if (watched == control_ && e->type() == QEvent::InputMethod) {
    auto* im = static_cast<QInputMethodEvent*>(e);
    if (!im->commitString().isEmpty()) {
      // A commit that followed a pre-edit ends a composition; text committed straight away
      // (no pre-edit) was not composed and has no reading.
      if (composing_) {
        const std::string reading = toSjis(reading_);
        reading_.clear();
        composing_ = false;
        emit compositionStr(reading);
      }
    }
    const QString preedit = im->preeditString();
    if (!preedit.isEmpty()) {
      composing_ = true;
      if (isAllKana(preedit)) reading_ = preedit;
    } else if (im->commitString().isEmpty()) {
      // The pre-edit was cancelled without a commit.
      reading_.clear();
      composing_ = false;
    }
  }
  return false;  // the control always receives the event
}

}  // namespace vm
