/*
 * Checks that each aligned edit class fixes its own horizontal alignment, and that Shift JIS text
 * set on an edit reads back unchanged while the widget shows Unicode, a backslash appearing as a
 * yen sign.
 */
#include "controls/alignededits.h"

#include <gtest/gtest.h>
#include <memory>

#include "platform/sjis.h"

namespace vm {
namespace {

TEST(AlignedEdits, AlignmentFixedByClass) {
  const struct {
    std::unique_ptr<SjisLineEdit> edit;
    Qt::Alignment horizontal;
  } cases[] = {
      {std::make_unique<TLeftEdit>(), Qt::AlignLeft},
      {std::make_unique<TRightEdit>(), Qt::AlignRight},
      {std::make_unique<TCenterEdit>(), Qt::AlignHCenter},
  };
  for (const auto& c : cases) {
    // Vertical bits are masked off, so only the horizontal part is compared.
    EXPECT_EQ(c.edit->alignment() & Qt::AlignHorizontal_Mask, c.horizontal);
  }
}

TEST(AlignedEdits, SjisTextRoundTrips) {
  TCenterEdit edit;
  const std::string text = sj("山田\\100ｱ");
  edit.setTextSjis(text);
  EXPECT_EQ(edit.text(), QString::fromUtf8("山田¥100ｱ"));
  EXPECT_EQ(edit.textSjis(), text);
}

}  // namespace
}  // namespace vm
