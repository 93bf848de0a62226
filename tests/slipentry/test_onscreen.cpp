// What the slip window shows as a user moves through it: the focus colour goes with the focus,
// and the file panel covers what it opens over.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "customers/customersearch.h"
#include "program_folder_shared.h"

namespace vm {
namespace {

class SlipWindowOnScreen : public slipentry_test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
    w_ = std::make_unique<TVELMORAN>();
    w_->show();
    QApplication::setActiveWindow(w_.get());
    QApplication::processEvents();
  }
  // The colour the field is painted with, beside its text.
  static QColor Painted(QWidget* w) {
    const QImage img = w->grab().toImage();
    return img.pixelColor(4, img.height() / 2);
  }
  std::unique_ptr<TVELMORAN> w_;
};

TEST_F(SlipWindowOnScreen, TabLeavesTheOpeningDateAndItsFocusColourGoesWithTheFocus) {
  QLineEdit* date = w_->KAISIBI;
  const QColor own = Painted(date);
  date->setFocus();
  QApplication::processEvents();
  const QColor focused = Painted(date);
  ASSERT_NE(focused, own);
  for (int press = 1; press <= 16; ++press) {
    SCOPED_TRACE(press);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    if (press == 1) {
      EXPECT_NE(QApplication::focusWidget(), date);
    }
    EXPECT_EQ(Painted(date), date->hasFocus() ? focused : own);
  }
  // Keys that type a character still type nothing.
  date->setFocus();
  QTest::keyClicks(date, "2024");
  EXPECT_TRUE(date->text().isEmpty());
}

// Opened over the slip with the 50音 panel left open: the 50音 panel, which reaches above the
// file panel, closes, nothing the panel lies over sticks out at its right (the end of the check
// box 見積依頼書 beside the quick-folder caption), and the caption shows whole.
TEST_F(SlipWindowOnScreen, TheFilePanelCoversWhatItOpensOver) {
  w_->SpeedButton38Click();  // 50音
  ASSERT_TRUE(w_->SearchPanel->isVisible());
  w_->SpeedButton3Click();  // ﾌｧｲﾙ: the notice, then the panel
  QApplication::processEvents();
  ASSERT_TRUE(w_->Panel1->isVisible());
  const QRect panel = w_->Panel1->geometry();
  for (QWidget* sibling : w_->Panel1->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (sibling == w_->Panel1 || sibling == w_->Panel10 || !sibling->isVisible()) continue;
    const QRect r = sibling->geometry();
    if (!r.intersects(panel)) continue;
    EXPECT_LE(r.right(), panel.right()) << sibling->objectName().toStdString();
  }
  EXPECT_FALSE(w_->SearchPanel->isVisible());
  // The quick-folder caption shows whole: inside the panel, clear of the step buttons above it.
  QLabel* caption = nullptr;
  for (QLabel* l : w_->Panel1->findChildren<QLabel*>())
    if (l->text() == QStringLiteral("[ クイックフォルダチェンジ ]")) caption = l;
  ASSERT_NE(caption, nullptr);
  const QRect shown(caption->mapTo(w_->Panel1->parentWidget(), QPoint()), caption->size());
  EXPECT_TRUE(panel.contains(shown));
  EXPECT_FALSE(w_->Panel10->geometry().intersects(shown));
  EXPECT_GE(caption->width(), caption->fontMetrics().horizontalAdvance(caption->text()));
}

}  // namespace
}  // namespace vm
