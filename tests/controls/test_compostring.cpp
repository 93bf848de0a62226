/*
 * Sends input method events straight to a line edit watched by TCompoString and checks the
 * readings signalled through compositionStr and the text the edit ends up holding. A reading is
 * signalled once for each commit that follows a kana preedit, taken from the preedit before
 * conversion. Commits with no composition, or after a cancelled one, signal nothing. Other tests
 * cover plain typing, switching the watched control, a destroyed control and the CP932 form of the
 * reading.
 */
#include "controls/compostring.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"

namespace vm {
namespace {

struct ImStep {
  const char* preedit;  // UTF-8
  const char* commit;   // UTF-8
};

// Each step carries a preedit, a commit or neither; the empty attribute list gives the preedit no
// cursor or formatting.
void send(QWidget* w, const ImStep& s) {
  QInputMethodEvent e(QString::fromUtf8(s.preedit), {});
  e.setCommitString(QString::fromUtf8(s.commit));
  QApplication::sendEvent(w, &e);
}

// One scripted input sequence, the readings expected in signal order, and the edit's final text.
struct CompoCase {
  const char* name;
  std::vector<ImStep> steps;
  std::vector<const char*> readings;  // UTF-8
  const char* text;                   // what the edit holds afterwards, UTF-8
};

// Lets gtest name a failing case by its name instead of its bytes.
std::ostream& operator<<(std::ostream& os, const CompoCase& c) { return os << c.name; }

class Composition : public ::testing::TestWithParam<CompoCase> {};

TEST_P(Composition, DeliversTheReadingOfEachCommit) {
  const CompoCase& c = GetParam();
  ScriptedDialogs dialogs;
  QLineEdit name;
  TCompoString compo;
  compo.setControl(&name);
  std::vector<std::string> got;
  // Each reading arrives in CP932 and is turned back to UTF-8 to compare with the case's literals.
  QObject::connect(&compo, &TCompoString::compositionStr,
                   [&](const std::string& r) { got.push_back(utf8(r)); });
  for (const ImStep& s : c.steps) send(&name, s);
  std::vector<std::string> expected(c.readings.begin(), c.readings.end());
  EXPECT_EQ(got, expected);
  EXPECT_EQ(name.text(), QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, Composition,
    ::testing::Values(
        CompoCase{"ConvertedToKanji",
                  {{"k", ""}, {"か", ""}, {"かb", ""}, {"かぶ", ""}, {"株", ""}, {"", "株"}},
                  {"かぶ"},
                  "株"},
        CompoCase{"KatakanaKeptAsTyped",
                  {{"ヤマダ", ""}, {"山田", ""}, {"", "山田"}},
                  {"ヤマダ"},
                  "山田"},
        CompoCase{"TwoCompositions",
                  {{"やま", ""}, {"山", ""}, {"", "山"}, {"た", ""}, {"田", ""}, {"", "田"}},
                  {"やま", "た"},
                  "山田"},
        CompoCase{"CommittedKanaItself", {{"あい", ""}, {"", "あい"}}, {"あい"}, "あい"},
        CompoCase{"NoKanaPreedit", {{"abc", ""}, {"", "abc"}}, {""}, "abc"},
        CompoCase{"CommitWithoutComposition", {{"", "x"}}, {}, "x"},
        CompoCase{"CancelledThenDirect", {{"か", ""}, {"", ""}, {"", "x"}}, {}, "x"},
        // The field refuses the character the files cannot hold; the reading is still taken.
        CompoCase{"CharacterCp932LacksRefused", {{"よしだ", ""}, {"𠮷田", ""}, {"", "𠮷田"}}, {"よしだ"}, "田"}),
    [](const auto& info) { return std::string(info.param.name); });

// Key clicks carry no preedit, so no reading is signalled.
TEST(CompoString, PlainTypingFiresNothing) {
  QLineEdit name;
  TCompoString compo;
  compo.setControl(&name);
  int fired = 0;
  QObject::connect(&compo, &TCompoString::compositionStr, [&](const std::string&) { ++fired; });
  QTest::keyClicks(&name, "abc");
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(name.text(), "abc");
}

TEST(CompoString, WatchesOnlyTheCurrentControl) {
  QLineEdit first, second;
  TCompoString compo;
  compo.setControl(&first);
  // The second call replaces the first control, so events on the first give no reading.
  compo.setControl(&second);
  int fired = 0;
  QObject::connect(&compo, &TCompoString::compositionStr, [&](const std::string&) { ++fired; });
  send(&first, {"か", ""});
  send(&first, {"", "蚊"});
  EXPECT_EQ(fired, 0);
  send(&second, {"か", ""});
  send(&second, {"", "蚊"});
  EXPECT_EQ(fired, 1);
}

TEST(CompoString, ControlDestroyedIsCleared) {
  TCompoString compo;
  auto name = std::make_unique<QLineEdit>();
  compo.setControl(name.get());
  // Deleting the widget alone must clear the watched pointer, without any call on compo.
  name.reset();
  EXPECT_EQ(compo.Control(), nullptr);
}

TEST(CompoString, ReadingIsCp932) {
  QLineEdit name;
  TCompoString compo;
  compo.setControl(&name);
  std::string reading;
  QObject::connect(&compo, &TCompoString::compositionStr,
                   [&](const std::string& r) { reading = r; });
  send(&name, {"ｶﾌﾞ", ""});
  send(&name, {"", "株"});
  // The half-width preedit is kept as typed and delivered as CP932 bytes.
  EXPECT_EQ(reading, sj("ｶﾌﾞ"));
}

}  // namespace
}  // namespace vm
