// The main window's state files: SET2.INI, SEIKYUU.INI, the width sets and KOKYAKU.LST, read at
// start and written at close on temporary program folders, and the colour and width commands.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "program_folder_shared.h"
#include "settings/textfile.h"
#include "files/filepanel.h"
#include "slipentry/mainwindow.h"
#include "store/sessioncopies.h"
#include "slipentry/windowstate.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

using slipentry_test::ReadAll;
using slipentry_test::WriteAll;

// CP932 lines joined with CR LF, each ended.
std::string Lines(std::initializer_list<std::string_view> utf8Lines) {
  // Each line is converted to CP932 first, so the result can be compared byte for byte with files
  // the window writes.
  std::string out;
  for (auto l : utf8Lines) out += sj(l) + "\r\n";
  return out;
}

// TearDown clears the program folder again, so no later test uses this test's temporary folder.
class StateTest : public slipentry_test::ProgramFolderTest {
 protected:
  void TearDown() override { SetProgramFolder({}); }

  // Each new window reads the state files of the folder at start-up.
  std::unique_ptr<TVELMORAN> open() { return std::make_unique<TVELMORAN>(); }
  // Closes (state files written) and destroys the window.
  void closeAndDestroy(std::unique_ptr<TVELMORAN>& w) {
    // The state files are written here by close, before the window is destroyed.
    w->close();
    w.reset();
  }

  // The exact SET2.INI a window writes when it started with no state files; the comparison is byte
  // for byte, so key order and every CR LF matter.
  std::string freshSet2() const {
    std::string s = Lines({"[種別]=0", "[寸法]=1", "[色]=65535", "[固定]=16744576", "[縞]=16700369",
                           "[固定Font]=16777215"});
    // Eleven column colour lines, [文字1] to [文字11], each 0.
    for (int c = 1; c <= 11; ++c) s += sj("[文字") + std::to_string(c) + "]=0\r\n";
    s += Lines({"[キー]=1"});
    // The data path defaults to the program folder itself, written in CP932.
    s += "[DATA_PATH]=" + PathToSjis(folder_) + "\r\n";
    s += Lines({"[掛率]=", "[丸め]=0", "[Top]=0", "[Left]=0", "[固定2]=-16777201", "[縞2]=15658734",
                "[固定Font2]=0", "[color_bar]=65280", "[NetPath]=", "[Pin]=1", "[INS_MODE]=1"});
    // Twelve empty hint lines, ST7 to ST18.
    for (int l = 7; l <= 18; ++l) s += "[ST" + std::to_string(l) + "_HINT]=\r\n";
    s += Lines({"[分類幅]=0"});
    return s;
  }
};

TEST_F(StateTest, FreshStartWritesTheDefaults) {
  auto w = open();
  closeAndDestroy(w);
  EXPECT_EQ(ReadAll(folder_ / "SET2.INI"), freshSet2());
  // The design selects no tax kind in the file's terms only when none is shown; the window
  // starts with 外税 selected.
  EXPECT_EQ(ReadAll(folder_ / "SEIKYUU.INI"),
            Lines({"[納品書]=0", "[請求書]=0", "[受領書]=0", "[伝票控]=0", "[内税]=0", "[非課税]=0", "[外税]=1",
                   "[2号]=0", "[敬称]=-1", "[A5]=0"}));
  // The first box's text is streamed only when the check fails, that is when at least one box
  // exists, so texts()[0] is there to read.
  EXPECT_TRUE(dialogs_.boxes.empty()) << dialogs_.texts()[0];
}

TEST_F(StateTest, DocumentChoicesSurviveARestart) {
  auto w = open();
  w->NOUHIN->setChecked(true);
  w->HIKAE->setChecked(true);
  w->UTIZEI->click();
  // Index 1 is written to SEIKYUU.INI as [敬称]=1.
  w->KEISYOU->setCurrentIndex(1);  // 御中
  closeAndDestroy(w);
  const std::string expected = Lines({"[納品書]=1", "[請求書]=0", "[受領書]=0", "[伝票控]=1", "[内税]=1", "[非課税]=0",
                                      "[外税]=0", "[2号]=0", "[敬称]=1", "[A5]=0"});
  EXPECT_EQ(ReadAll(folder_ / "SEIKYUU.INI"), expected);
  // The honorific list went to KEISYOU.LST and comes back in the same order.
  w = open();
  EXPECT_TRUE(w->NOUHIN->isChecked());
  EXPECT_FALSE(w->SEIKYUU->isChecked());
  EXPECT_TRUE(w->HIKAE->isChecked());
  EXPECT_TRUE(w->UTIZEI->isChecked());
  EXPECT_FALSE(w->SOTOZEI->isChecked());
  EXPECT_EQ(w->KEISYOU->currentText(), QString::fromUtf8("御中"));
  closeAndDestroy(w);
  // A second start and close rewrites the file unchanged.
  EXPECT_EQ(ReadAll(folder_ / "SEIKYUU.INI"), expected);
  EXPECT_TRUE(dialogs_.boxes.empty());
}

TEST_F(StateTest, WindowSettingsSurviveARestart) {
  // The folder must exist for setFolder to accept it.
  fs::create_directory(folder_ / "data");
  auto w = open();
  w->SetPrnSIndex(2);
  w->Sunpou->setChecked(false);
  w->FocusColor = 255;
  w->GridFixedColor = 1;
  w->GridStripeColor = 2;
  w->GridFixedFontColor = 3;
  w->ColumnFontColor[11] = 0x123456;
  w->KAKERITU->setText("1.25");
  w->MARUME->setText("2");
  w->Parts->PartsFixedColor = 4;
  w->Parts->PartsStripeColor = 5;
  w->Parts->PartsFixedFontColor = 6;
  w->Parts->CategoryBarColor = 7;
  w->Parts->PartsAutoOpenClose = 0;
  w->Parts->SlipInsertMode = 0;
  ASSERT_TRUE(w->FilePanel1->setFolder(folder_ / "data"));
  w->FilePanel1->NETPATH->setText(QStringLiteral("//server/share"));
  // Assigning F9 to the menu item puts an [F9] line just before the hint lines of SET2.INI.
  w->MENU_ITEM(3, 9);  // F9 on "3 登録"
  closeAndDestroy(w);

  const std::string set2 = ReadAll(folder_ / "SET2.INI");
  EXPECT_NE(set2.find("[DATA_PATH]=" + PathToSjis(folder_ / "data") + "\r\n"), std::string::npos);
  EXPECT_NE(set2.find("[NetPath]=//server/share\r\n"), std::string::npos);
  EXPECT_NE(set2.find("[F9]=15\r\n[ST7_HINT]="), std::string::npos);  // F31 is item 15

  w = open();
  EXPECT_EQ(w->PrnSIndex(), 2);
  EXPECT_FALSE(w->Sunpou->isChecked());
  // With Sunpou unchecked, column 4 is hidden and reads back as -1.
  EXPECT_EQ(w->SG1.colWidth(4), -1);  // hidden
  EXPECT_EQ(w->FocusColor, 255u);
  EXPECT_EQ(w->GridFixedColor, 1u);
  EXPECT_EQ(w->GridStripeColor, 2u);
  EXPECT_EQ(w->GridFixedFontColor, 3u);
  EXPECT_EQ(w->ColumnFontColor[11], 0x123456u);
  EXPECT_EQ(w->KAKERITU->text(), "1.25");
  EXPECT_EQ(w->MARUME->text(), "2");
  EXPECT_EQ(w->Parts->PartsFixedColor, 4u);
  EXPECT_EQ(w->Parts->PartsStripeColor, 5u);
  EXPECT_EQ(w->Parts->PartsFixedFontColor, 6u);
  EXPECT_EQ(w->Parts->CategoryBarColor, 7u);
  EXPECT_EQ(w->Parts->PartsAutoOpenClose, 0);
  EXPECT_EQ(w->Parts->AUTOBTN->text(), QString::fromUtf8("切"));
  EXPECT_EQ(w->Parts->INSBTN->text(), QString::fromUtf8("次"));
  EXPECT_EQ(w->FilePanel1->folder(), folder_ / "data");
  EXPECT_EQ(w->FilePanel1->NETPATH->text(), QStringLiteral("//server/share"));
  EXPECT_EQ(w->StaticTexts[2]->toolTip(), QStringLiteral("F-9"));
  EXPECT_EQ(w->MainMenuItems[15].shortcut, (TVELMORAN::MenuKey{Qt::Key_F9, false}));
  closeAndDestroy(w);
  // Read and written once more, the file comes out byte for byte the same.
  EXPECT_EQ(ReadAll(folder_ / "SET2.INI"), set2);  // read and written again unchanged
  EXPECT_TRUE(dialogs_.boxes.empty()) << dialogs_.texts()[0];
}

// One line of SET2.INI and what the next start makes of it.
struct Set2LineCase {
  const char* name;
  const char* line;  // UTF-8
  std::function<void(TVELMORAN&)> check;
  const char* message;  // expected box (UTF-8), or nullptr
};

class Set2LineTest : public StateTest, public ::testing::WithParamInterface<Set2LineCase> {};

TEST_P(Set2LineTest, StartUpReadsTheLine) {
  WriteAll(folder_ / "SET2.INI", sj(GetParam().line) + "\r\n");
  auto w = open();
  GetParam().check(*w);
  if (GetParam().message)
    EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{GetParam().message});
  else
    EXPECT_TRUE(dialogs_.boxes.empty()) << dialogs_.texts()[0];
}

// Notable cases: -1 read as an unsigned colour wraps to 0xFFFFFFFF; 12632256 for [固定2] is replaced
// by kButtonFaceColour; a top beyond the window falls back to 0; in CP932 顧客 takes 4 bytes and リ
// would straddle the 5-byte cut, so only 顧客 remains.
INSTANTIATE_TEST_SUITE_P(
    Lines, Set2LineTest,
    ::testing::Values(
        Set2LineCase{"KindZero", "[種別]=0", [](TVELMORAN& w) { EXPECT_EQ(w.PrnSIndex(), 0); }, nullptr},
        Set2LineCase{"KindEmpty", "[種別]=", [](TVELMORAN& w) { EXPECT_EQ(w.PrnSIndex(), 0); }, nullptr},
        Set2LineCase{"KindThree", "[種別]=3", [](TVELMORAN& w) { EXPECT_EQ(w.PrnSIndex(), 3); }, nullptr},
        Set2LineCase{"SilverIsButtonFace", "[固定2]=12632256",
                     [](TVELMORAN& w) { EXPECT_EQ(w.Parts->PartsFixedColor, kButtonFaceColour); }, nullptr},
        Set2LineCase{"NegativeColour", "[縞]=-1", [](TVELMORAN& w) { EXPECT_EQ(w.GridStripeColor, 0xFFFFFFFFu); },
                     nullptr},
        Set2LineCase{"ColourNoNumberKeepsDefault", "[色]=yellow",
                     [](TVELMORAN& w) {
                       EXPECT_EQ(w.FocusColor, 65535u);
                       // Column 2's width shows that start-up carried on after the box.
                       EXPECT_EQ(w.SG1.colWidth(2), 305);  // the start-up went on
                     },
                     "SET2.INI の次の設定は読み取れないため、既定値を使用します。(Error=5021)\r\n[色]=yellow\r\n"},
        Set2LineCase{"KeyPositionOutsideMenu", "[F3]=25",
                     [](TVELMORAN& w) {
                       // Position 25 lies outside the menu, so no item gets F3.
                       for (const auto& item : w.MainMenuItems) EXPECT_NE(item.shortcut.key, int(Qt::Key_F3));
                     },
                     "SET2.INI の次の設定は読み取れないため、既定値を使用します。(Error=5021)\r\n[F3]=25\r\n"},
        Set2LineCase{"TopWithinTheWindow", "[Top]=30", [](TVELMORAN& w) { EXPECT_EQ(w.y(), 30); }, nullptr},
        Set2LineCase{"TopBeyondTheWindow", "[Top]=9999", [](TVELMORAN& w) { EXPECT_EQ(w.y(), 0); }, nullptr},
        Set2LineCase{"LostDataFolder", "[DATA_PATH]=/no/such/folder",
                     [](TVELMORAN& w) { EXPECT_EQ(w.FilePanel1->folder(), ProgramFolder()); },
                     "前回使用ディレクトリを設定出来ませんでした。\r\n起動ディレクトリを使用します。"},
        Set2LineCase{"HintCutToFiveBytes", "[ST13_HINT]=顧客リスト",
                     [](TVELMORAN& w) { EXPECT_EQ(w.StaticTexts[6]->toolTip(), QString::fromUtf8("顧客")); },
                     nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A later duplicate key overrides the earlier one, and a line with no known key is neither used
// nor reported; [F12] with no number still counts, as position 0.
TEST(Set2Parse, EveryLineIsTestedAndTheLastOneWins) {
  const Set2Read r = ParseSet2({sj("[丸め]=1"), sj("[丸め]=3"), "junk", sj("[文字10]=5"), sj("[文字1]=7"),
                                "[F12]=x", sj("[Pin]=0"), sj("[掛率]=1.2345678")});
  EXPECT_EQ(r.marume, "3");
  EXPECT_EQ(r.ColumnFontColor[10], 5u);
  EXPECT_EQ(r.ColumnFontColor[1], 7u);  // "[文字1]=" is not found inside "[文字10]="
  ASSERT_EQ(r.functionKeys.size(), 1u);
  EXPECT_EQ(r.functionKeys[0], (std::pair<int, int>{12, 0}));  // no number: position 0
  EXPECT_TRUE(r.pinOff);
  // 1.2345678 keeps its first 5 bytes, 1.234.
  EXPECT_EQ(r.kakeritu, "1.234");  // cut to 5 bytes
  EXPECT_TRUE(r.malformed.empty());
}

// The owner sees what the file holds, not the bare keys: each unusable line as it stands, once.
TEST(Set2Parse, UnusableLinesAreListedAsTheyStand) {
  const std::vector<std::string> lines = {sj("[色]=abc"), sj("[丸め]=1"), "[F3]=99", sj(" [縞]=1e3 ; old"),
                                          sj("[固定]=x[固定Font]=y"), sj("[色]=65535")};
  const Set2Read r = ParseSet2(lines);
  EXPECT_EQ(r.malformed, (std::vector<std::string>{lines[0], lines[2], lines[3], lines[4]}));
  EXPECT_EQ(r.FocusColor, 65535u);  // a later usable line still wins
  EXPECT_EQ(utf8(Set2MalformedNotice(r.malformed)),
            "SET2.INI の次の設定は読み取れないため、既定値を使用します。(Error=5021)\r\n"
            "[色]=abc\r\n[F3]=99\r\n [縞]=1e3 ; old\r\n[固定]=x[固定Font]=y\r\n");
  // No unusable lines give an empty notice, so no box is needed.
  EXPECT_EQ(Set2MalformedNotice({}), "");
}

// A damaged file of millions of such lines, or of lines of megabytes, still gives a box that fits.
TEST(Set2Parse, NoticeOfADamagedFileStaysShort) {
  std::vector<std::string> lines(kNoticeLines + 5, sj("[色]=x"));
  lines[0] = sj("[色]=") + std::string(kNoticeLineBytes, 'a');
  // [色]= is 5 CP932 bytes, so the line is kNoticeLineBytes + 3 bytes and its byte kNoticeLineBytes
  // is the first half of 漢; the cut drops that byte.
  lines[1] = sj("[色]=") + std::string(kNoticeLineBytes - 6, 'b') + sj("漢字");  // cut inside 漢
  const Set2Read r = ParseSet2(lines);
  ASSERT_EQ(r.malformed.size(), lines.size());
  const std::string notice = Set2MalformedNotice(r.malformed);
  const std::vector<std::string> shown = SplitLines(notice);
  // The header, kNoticeLines lines shown, and one summary line counting the 5 left out.
  ASSERT_EQ(shown.size(), 1 + kNoticeLines + 1);
  EXPECT_EQ(shown[1], lines[0].substr(0, kNoticeLineBytes) + sj("…"));
  EXPECT_EQ(shown[2], lines[1].substr(0, kNoticeLineBytes - 1) + sj("…"));  // whole characters only
  EXPECT_EQ(shown[3], sj("[色]=x"));
  EXPECT_EQ(utf8(shown.back()), "…ほか 5 行");
}

TEST(SeikyuuParse, HonorificAndTaxKind) {
  const SeikyuuRead r = ParseSeikyuu({sj("[敬称]=-1"), sj("[外税]=1"), sj("[内税]=1"), sj("[納品書]=0"), "[A5]=1"});
  EXPECT_EQ(r.KEISYOU, -1);
  // [外税]=1 then [内税]=1 yields kind 0, so 内税 is kind 0.
  EXPECT_EQ(r.taxKind, 0);  // the later line wins
  EXPECT_FALSE(r.NOUHIN);
  EXPECT_TRUE(r.A5);
}

TEST_F(StateTest, HonorificMinusOneLeavesNoSelection) {
  WriteAll(folder_ / "SEIKYUU.INI", Lines({"[敬称]=-1", "[非課税]=1"}));
  auto w = open();
  // -1 leaves the honorific box with no item selected.
  EXPECT_EQ(w->KEISYOU->currentIndex(), -1);
  EXPECT_TRUE(w->HIKAZEI->isChecked());
}

// ---------------------------------------------------------------- width sets

TEST_F(StateTest, WidthSetIsSavedAndLoaded) {
  auto w = open();
  w->SG1.setColWidth(9, 99);
  dialogs_.answers = {MsgResult::Yes};
  w->N25Click();
  EXPECT_EQ(ReadAll(folder_ / "SEL_WIDTH1.INI"),
            Lines({"[分類幅]=20", "[品名幅]=305", "[寸法幅]=210", "[数量幅]=50", "[単位幅]=40", "[単価幅]=60",
                   "[原単価幅]=60", "[金額幅]=99", "[原価計幅]=70", "[原価率幅]=39"}));
  EXPECT_EQ(dialogs_.texts().back(), "登録しました。");

  // A four-digit width is read as its first three digits; a hidden shape column unchecks Sunpou.
  WriteAll(folder_ / "SEL_WIDTH2.INI", Lines({"[品名幅]=1200", "[寸法幅]=-1", "[単位幅]=xx", "[数量幅]="}));
  dialogs_.clear();
  dialogs_.answers = {MsgResult::Yes};
  // 1200 becomes 120, -1 hides column 4 and unchecks Sunpou, xx restores 40, and an empty value
  // leaves 50 as it was.
  w->N28Click();
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"セル幅設定２を読み込みます。\r\nよろしいですか？"});
  EXPECT_FALSE(w->Sunpou->isChecked());
  EXPECT_EQ(w->SG1.colWidth(4), -1);  // hidden
  EXPECT_EQ(w->SG1.colWidth(6), 40);  // no number: the default
  EXPECT_EQ(w->SG1.colWidth(5), 50);  // empty: unchanged
  // Saved again, the hidden column is written as -1.
  dialogs_.answers = {MsgResult::Yes};
  w->N25Click();
  EXPECT_NE(ReadAll(folder_ / "SEL_WIDTH1.INI").find(sj("[寸法幅]=-1\r\n")), std::string::npos);
}

// A missing set gives a box after the question, or only a beep when WidthSet2Quiet skips the
// question; a No answer reads nothing, so column 9 keeps 70 rather than 11.
TEST_F(StateTest, MissingWidthSets) {
  auto w = open();
  dialogs_.answers = {MsgResult::Yes};
  w->N27Click();
  EXPECT_EQ(dialogs_.texts().back(), "セル幅設定１ファイルがありません。\r\n");
  dialogs_.clear();
  w->WidthSet2Quiet = true;  // no question
  w->N28Click();
  EXPECT_TRUE(dialogs_.boxes.empty());
  EXPECT_EQ(dialogs_.beeps, 1);
  // Declined: nothing read.
  WriteAll(folder_ / "SEL_WIDTH1.INI", Lines({"[金額幅]=11"}));
  dialogs_.answers = {MsgResult::No};
  w->N27Click();
  EXPECT_EQ(w->SG1.colWidth(9), 70);
}

TEST_F(StateTest, DefaultWidthsFollowTheShapeBox) {
  auto w = open();
  w->SG1.setColWidth(2, 5);
  w->Sunpou->setChecked(false);
  w->SG1.setColWidth(7, 5);
  dialogs_.answers = {MsgResult::Yes};
  // With Sunpou unchecked, the default name column is wider and column 4 stays hidden.
  w->SpeedButton22Click();
  EXPECT_EQ(w->SG1.colWidth(2), 516);
  EXPECT_EQ(w->SG1.colWidth(4), -1);  // hidden
  EXPECT_EQ(w->SG1.colWidth(7), 60);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"セルサイズを既定値に戻します。\r\nよろしいですか？"});
}

// ---------------------------------------------------------------- colours and the customer list

TEST_F(StateTest, GridColoursCanBeSetAndReset) {
  auto w = open();
  dialogs_.colors = {uint32_t(1), std::nullopt, uint32_t(3)};
  dialogs_.answers = {MsgResult::Ok, MsgResult::Ok, MsgResult::Ok, MsgResult::Yes};
  w->SpeedButton15Click();
  EXPECT_EQ(w->GridFixedColor, 1u);
  EXPECT_EQ(w->GridFixedFontColor, 16777215u);  // cancelled
  EXPECT_EQ(w->GridStripeColor, 3u);
  dialogs_.colors = {uint32_t(1), uint32_t(2), uint32_t(3)};
  dialogs_.answers = {MsgResult::Ok, MsgResult::Ok, MsgResult::Ok, MsgResult::No};
  w->SpeedButton15Click();
  EXPECT_EQ(w->GridFixedColor, 16744576u);
  EXPECT_EQ(w->GridFixedFontColor, 16777215u);
  EXPECT_EQ(w->GridStripeColor, 16700369u);
}

TEST_F(StateTest, ColumnColoursSkipTheHiddenColumnAndCancelled) {
  auto w = open();
  // A Yes... no: the first column takes 9, and the dialogs cancelled after it leave the remaining
  // colours at 0; 11 boxes are shown in all, the last saying the setting is finished.
  dialogs_.colors = {uint32_t(9), std::nullopt};  // then cancelled by default
  w->SpeedButton17Click();
  const auto texts = dialogs_.texts();
  ASSERT_EQ(texts.size(), 11u);
  EXPECT_EQ(texts[0], "類の色を設定します。");
  EXPECT_EQ(texts[2], "形状・寸法の色を設定します。");
  EXPECT_EQ(texts[10], "文字色の設定は終了しました。");
  EXPECT_EQ(w->ColumnFontColor[1], 9u);
  EXPECT_EQ(w->ColumnFontColor[2], 0u);
}

// A window that starts with an empty customer list leaves the existing KOKYAKU.LST untouched at
// close.
TEST_F(StateTest, EmptyCustomerListKeepsTheOldFile) {
  WriteAll(folder_ / "KOKYAKU.LST", "old\r\n");
  auto w = open();
  closeAndDestroy(w);
  EXPECT_EQ(ReadAll(folder_ / "KOKYAKU.LST"), "old\r\n");
}

}  // namespace
}  // namespace vm
