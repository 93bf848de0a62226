/*
 * Fixes the edit's alignment at construction and reads or writes its text as CP932 through toSjis
 * and fromSjis.
 */
#include "controls/alignededits.h"

#include "platform/sjis.h"

namespace vm {

SjisLineEdit::SjisLineEdit(Qt::Alignment horizontal, QWidget* parent) : QLineEdit(parent) {
  // Vertical centring is added to every edit, so subclasses pass only the horizontal flag.
  setAlignment(horizontal | Qt::AlignVCenter);
}

std::string SjisLineEdit::textSjis() const { return toSjis(text()); }

void SjisLineEdit::setTextSjis(std::string_view sjis) { setText(fromSjis(sjis)); }

}  // namespace vm
