// Qt's own texts in Japanese: the start-up routine loads Qt's translations and the Japanese
// locale whatever the system's.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QMessageBox>
#include <QToolButton>

#include "app/entry.h"

namespace vm {
namespace {

QString WithoutMnemonic(QString caption) {
  // "はい(&Y)": the accelerator in brackets is Qt's, not part of the caption.
  caption.remove(QStringLiteral("(&Y)"));
  caption.remove(QLatin1Char('&'));
  return caption;
}

TEST(JapaneseQtTexts, StandardButtonsAndCalendarsSpeakJapanese) {
  QLocale::setDefault(QLocale::c());  // as on a machine whose system locale is English or C
  ASSERT_TRUE(UseJapaneseQtTexts()) << "qt6-translations-l10n is not installed";

  QMessageBox box;
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(WithoutMnemonic(box.button(QMessageBox::Yes)->text()), QStringLiteral("はい"));
  EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("いいえ")));

  QCalendarWidget calendar;
  calendar.setCurrentPage(2026, 12);
  auto* month = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
  ASSERT_NE(month, nullptr);
  EXPECT_EQ(month->text(), QStringLiteral("12月"));
}

}  // namespace
}  // namespace vm
