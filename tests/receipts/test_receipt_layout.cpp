// The receipt with stub and the small receipt on the virtual printer (scale 1), recorded by
// the preview builds of the slip window.
#include <gtest/gtest.h>

#include <map>

#include "platform/textfit.h"
#include "receipt_fixture.h"
#include "receipts/receiptlayout.h"
#include "slipprint/slipjob.h"
#include "settings/inifile.h"
#include "support/cell_bounds.h"

namespace vm::test {
namespace {

class StubReceiptTest : public ReceiptTest {
 protected:
  const DisplayList& Record(SlipReceiptEnv env, const std::string& proviso = "お品代") {
    Answer(proviso);
    out_ = PP_PRINT_RYOSYUU(pp_, env);
    EXPECT_TRUE(out_.setupPassed);
    EXPECT_GE(pp_.PageCount(), 1);
    return pp_.GetPage(0).List();
  }
  TPrintPreview pp_;
  ReceiptOutcome out_;
};

TEST_F(StubReceiptTest, DefaultLayoutOnA4) {
  const DisplayList& l = Record(SlipEnv());
  ASSERT_EQ(pp_.PageCount(), 1);
  const auto frames = OpsOf(l, DrawKind::RoundRect);
  ASSERT_EQ(frames.size(), 2u);
  // receipt half in blue, stub from Y 2010 in green; 8-pixel pens, 30-pixel corners, white fill
  EXPECT_EQ(std::vector<int>({frames[0]->x1, frames[0]->y1, frames[0]->x2, frames[0]->y2}),
            std::vector<int>({250, 270, 2700, 1790}));
  EXPECT_EQ(frames[0]->pen.color, 0xFF0000u);
  EXPECT_EQ(frames[0]->pen.width, 8);
  EXPECT_EQ(frames[0]->x3, 30);
  EXPECT_EQ(frames[0]->brush.color, 0xFFFFFFu);
  EXPECT_EQ(frames[1]->y1, 2010 + 270);
  EXPECT_EQ(frames[1]->pen.color, 0x008000u);
  EXPECT_TRUE(OpsOf(l, DrawKind::Draw).empty());

  // cut marks at Y 2033 at both edges, dotted black
  int cuts = 0;
  for (const DrawOp* op : OpsOf(l, DrawKind::LineTo))
    if (op->y1 == 2033 && op->y2 == 2033) {
      ++cuts;
      EXPECT_EQ(op->pen.style, PenStyle::Dot);
      EXPECT_EQ(op->pen.color, 0u);
      EXPECT_TRUE((op->x1 == 0 && op->x2 == 200) || (op->x1 == 2678 && op->x2 == 2878));
    }
  EXPECT_EQ(cuts, 2);

  const auto amount = TextOpsU(l, "￥11,500.-");
  ASSERT_EQ(amount.size(), 2u);
  EXPECT_EQ(amount[0]->x1, 800);
  EXPECT_EQ(amount[0]->y1, 800);
  EXPECT_EQ(amount[1]->y1, 2010 + 800);
  EXPECT_EQ(amount[0]->font.size, 20);

  const auto number = TextOps(l, "123");
  ASSERT_EQ(number.size(), 2u);
  EXPECT_EQ(number[0]->x1, 2200);
  EXPECT_EQ(number[0]->y1, 370);
  EXPECT_EQ(number[0]->font.color, 0u);
  ASSERT_NE(FirstTextU(l, "№ "), nullptr);
  EXPECT_EQ(FirstTextU(l, "№ ")->font.color, 0xFF0000u);

  const DrawOp* addressee = FirstTextU(l, "山田商店   様");
  ASSERT_NE(addressee, nullptr);
  EXPECT_EQ(addressee->x1, 400);
  EXPECT_EQ(addressee->y1, 620);
  const DrawOp* proviso = FirstTextU(l, "お品代");
  ASSERT_NE(proviso, nullptr);
  EXPECT_EQ(proviso->x1, 800);
  EXPECT_EQ(proviso->y1, 970);
  EXPECT_EQ(proviso_, sj("お品代"));

  // stub title with (控), receipt title spaced wider
  EXPECT_EQ(FirstTextU(l, "領")->x1, 1135);
  ASSERT_NE(FirstTextU(l, "(控)"), nullptr);
  EXPECT_EQ(FirstTextU(l, "(控)")->y1, 2010 + 400);

  // breakdown: digits end at X 1100, ".-" after them
  const DrawOp* net = FirstTextU(l, "11,000.-");
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->y1, 1460);
  const DrawOp* tax = FirstTextU(l, "500.-");
  ASSERT_NE(tax, nullptr);
  EXPECT_EQ(tax->y1, 1520);
  EXPECT_EQ(tax->x1 + MeasureTextWidth(tax->font, tax->fontPixels, "500"), 1100);
}

struct DateCase {
  const char* name;
  int y, m, d;
  bool era;
  bool dated;
  int monthX, dayX;
  const char* year;  // empty: no year digits
  int yearX;
};

class ReceiptDateTest : public StubReceiptTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(ReceiptDateTest, DateLine) {
  const DateCase& c = GetParam();
  if (c.era) Ini("PRINT.INI", {"[年号印刷]=1"});
  SlipReceiptEnv env = SlipEnv();
  env.source.DTP1 = EncodeDate(c.y, c.m, c.d);
  env.source.DATE_CHECK = !c.dated;
  if (c.dated) {
    dialogs_.answers.push_back(MsgResult::Yes);
    dialogs_.inputs.push_back(std::nullopt);
    PP_PRINT_RYOSYUU(pp_, env);
  } else {
    Record(env);
  }
  const DisplayList& l = pp_.GetPage(0).List();
  const auto line = TextsAtY(l, 1080);
  std::map<std::string, int> at;
  for (const DrawOp* op : line) at.emplace(utf8(op->text), op->x1);
  EXPECT_EQ(at.at("年"), 800);
  EXPECT_EQ(at.at("上記正に領収いたしました"), 1200);
  EXPECT_EQ(at.count("令和"), c.era ? 1u : 0u);
  if (!c.dated) {
    EXPECT_EQ(line.size(), c.era ? 5u : 4u);  // labels only
    return;
  }
  EXPECT_EQ(at.at(std::to_string(c.m)), c.monthX);
  EXPECT_EQ(at.at(std::to_string(c.d)), c.dayX);
  EXPECT_EQ(at.at(c.year), c.yearX);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiptDateTest,
    ::testing::Values(DateCase{"OneDigitMonth", 2024, 9, 5, false, true, 910, 1060, "2024", 680},
                      DateCase{"TwoDigitMonth", 2024, 12, 25, false, true, 890, 1030, "2024", 680},
                      DateCase{"EraYear", 2024, 11, 3, true, true, 890, 1060, "6", 730},
                      DateCase{"UndatedEra", 2024, 9, 5, true, false, 0, 0, "", 0},
                      DateCase{"Undated", 2024, 9, 5, false, false, 0, 0, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StubReceiptTest, ExemptShowsTotalAndTheWordExempt) {
  SlipReceiptEnv env = SlipEnv();
  env.source.HIKAZEI = true;
  env.source.SlipAmountTotal = env.source.SlipTaxableTotal = Currency::fromYen(2100);
  const DisplayList& l = Record(env);
  const DrawOp* total = TextsAtY(l, 1460).back();
  EXPECT_EQ(total->text, "2,100.-");
  const DrawOp* word = FirstTextU(l, "非課税");
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(word->y1, 1520);
  // placed by the padded texts of an exempt slip
  EXPECT_EQ(word->x1, 1100 - MeasureTextWidth(word->font, word->fontPixels, "       100"));
  EXPECT_EQ(total->x1, 1100 - MeasureTextWidth(total->font, total->fontPixels, "     2,000"));
}

TEST_F(StubReceiptTest, ZeroAddedTaxLeavesItsRowBlankIncludedPrintsPaddedZero) {
  SlipReceiptEnv env = SlipEnv();
  env.source.SlipTaxableTotal = Currency{};
  EXPECT_TRUE(TextsAtY(Record(env), 1520).size() == 1u);  // the label only
  SlipReceiptEnv inc = SlipEnv();
  inc.source.UTIZEI = true;
  inc.source.SlipTaxableTotal = Currency::fromYen(10);
  const DisplayList& l = Record(inc);
  EXPECT_FALSE(TextOps(l, "         0.-").empty());
}

TEST_F(StubReceiptTest, A5ModePutsTheStubOnPageTwoAndTicksTheBox) {
  Ini("PRINT.INI", {"[A5縦]=1"});
  bool ticked = false;
  SlipReceiptEnv env = SlipEnv();
  env.tickA5 = [&] { ticked = true; };
  Record(env);
  ASSERT_EQ(pp_.PageCount(), 2);
  EXPECT_TRUE(out_.tickA5);
  EXPECT_TRUE(ticked);
  // y scale from 2033: page units are half as tall as on A4
  const DisplayList& p1 = pp_.GetPage(0).List();
  const DisplayList& p2 = pp_.GetPage(1).List();
  const float sy = static_cast<float>(4066 / 2033.0);
  const int frameTop = static_cast<int>(270 * static_cast<double>(sy));
  EXPECT_EQ(OpsOf(p1, DrawKind::RoundRect).at(0)->y1, frameTop);
  EXPECT_EQ(OpsOf(p2, DrawKind::RoundRect).at(0)->y1, frameTop);
  EXPECT_EQ(OpsOf(p2, DrawKind::RoundRect).at(0)->pen.color, 0x008000u);
  for (const DrawOp* op : OpsOf(p1, DrawKind::LineTo)) EXPECT_NE(op->x2, 200);  // no cut marks
  EXPECT_FALSE(Exists("PRINT7.INI"));  // the preview of the receipt with stub writes no file
}

TEST_F(StubReceiptTest, HatchAndPlainStub) {
  Ini("PRINT.INI", {"[クロス模様]=1", "[領収証控え模様なし]=1"});
  const DisplayList& l = Record(SlipEnv());
  // one fill image, inside the receipt frame; the stub frame stays white
  const auto images = OpsOf(l, DrawKind::Draw);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->x1, 250);
  EXPECT_EQ(images[0]->y1, 270);
  const QImage& img = *images[0]->image;
  EXPECT_EQ(img.width(), 2450);
  // the pattern colour shows somewhere inside, the corner outside stays clear
  EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
  bool patterned = false;
  for (int x = 100; x < 120 && !patterned; ++x)
    patterned = (img.pixel(x, 100) & 0xFFFFFF) == 0xECFFFF;  // "[模様色]=" FFFFEC as RGB
  EXPECT_TRUE(patterned);
}

TEST_F(StubReceiptTest, FreeTextSpreadingOnBothHalves) {
  Ini("PRINT.INI", {"[TEXT1]=営業時間　平日９時から１８時まで", "[TEXT2]=定休日　日曜"});
  const DisplayList& l = Record(SlipEnv());
  const int top = static_cast<int>(930 + 320);  // issuer origin + TEXT2 base
  const int stubTop = 2010 + 930 + 320;
  // receipt half: gap spreading keeps each character's width
  const auto row = TextsAtY(l, top);
  ASSERT_EQ(row.size(), 6u);
  EXPECT_EQ(row.front()->x1, 1700 - 140);
  const DrawOp* wide = TextsAtY(l, 930 + 280).at(0);
  const int W = WidthOf(*wide);
  EXPECT_NEAR(row.back()->x1 + WidthOf(*row.back()) - (1700 - 140), W, 5);
  // stub: pitch spreading, equal steps
  const auto stubRow = TextsAtY(l, stubTop);
  ASSERT_EQ(stubRow.size(), 6u);
  const int pitch = stubRow[1]->x1 - stubRow[0]->x1;
  for (size_t k = 1; k < stubRow.size(); ++k) EXPECT_EQ(stubRow[k]->x1 - stubRow[k - 1]->x1, pitch);
}

TEST_F(StubReceiptTest, OneCharacterFreeTextIsDrawnWhole) {
  Ini("PRINT.INI", {"[TEXT1]=ABCDEFGH", "[TEXT2]=Z"});
  const DisplayList& l = Record(SlipEnv());
  EXPECT_EQ(TextOps(l, "Z").size(), 2u);
}

TEST_F(StubReceiptTest, CompanyLinesInheritTheFontOfTheLineAbove) {
  Ini("PRINT.INI", {"[社名]=丸山商事", "[支店]=本店", "[支店FONT]=ＭＳ 明朝", "[住所]=東京都",
                    "[社名LEFT]=2", "[住所TOP]=-1"});
  const DisplayList& l = Record(SlipEnv());
  const DrawOp* name = FirstTextU(l, "丸山商事");
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->font.bold);
  EXPECT_EQ(name->font.name, sj("ＭＳ ゴシック"));
  EXPECT_EQ(name->x1, 1700 + 28 - 140);
  EXPECT_EQ(name->y1, 930 + 360);
  const DrawOp* address = FirstTextU(l, "東京都");
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(address->font.name, sj("ＭＳ 明朝"));
  EXPECT_FALSE(address->font.bold);
  EXPECT_EQ(address->y1, 930 + 560 - 14);
}

// --- the issuing sequence ------------------------------------------------------------------

TEST_F(StubReceiptTest, QuestionsOfThePreview) {
  SlipReceiptEnv env = SlipEnv();
  Record(env);
  ASSERT_GE(dialogs_.boxes.size(), 3u);
  EXPECT_EQ(dialogs_.boxes[0].text,
            sj("領収証を印刷します。\r\n2024/09/05日付け\r\n\r\n模様は実際の印刷と違う場合があります。"));
  EXPECT_EQ(dialogs_.boxes[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(dialogs_.boxes[1].kind, "input");
  EXPECT_EQ(dialogs_.boxes[1].caption, sj("但し書き"));
  EXPECT_EQ(dialogs_.boxes[1].text, sj("但し書き入力してください。"));
  EXPECT_EQ(dialogs_.boxes[2].kind, "printer");
}

TEST_F(StubReceiptTest, NoToTheQuestionDrawsNothingAndKeepsTheProviso) {
  proviso_ = sj("前回");
  dialogs_.answers.push_back(MsgResult::No);
  PrintNotDone = 1;
  SlipReceiptEnv env = SlipEnv();
  const ReceiptOutcome out = PP_PRINT_RYOSYUU_S(pp_, env);
  EXPECT_FALSE(out.setupPassed);
  EXPECT_EQ(PrintNotDone, 1);
  EXPECT_EQ(pp_.PageCount(), 0);
  EXPECT_EQ(proviso_, sj("前回"));
  EXPECT_FALSE(Exists("PRINT24.INI"));
}

TEST_F(StubReceiptTest, CancelledSetupPrintsNothingButKeepsTheNewProviso) {
  dialogs_.answers.push_back(MsgResult::Yes);
  dialogs_.inputs.push_back(sj("工事代"));
  dialogs_.printerSetups.push_back(false);
  PrintNotDone = 1;
  SlipReceiptEnv env = SlipEnv();
  EXPECT_FALSE(PP_PRINT_RYOSYUU_S(pp_, env).setupPassed);
  EXPECT_EQ(pp_.PageCount(), 0);
  EXPECT_EQ(PrintNotDone, 1);
  EXPECT_EQ(proviso_, sj("工事代"));
  EXPECT_FALSE(Exists("PRINT24.INI"));
}

TEST_F(StubReceiptTest, CancelledProvisoKeepsThePreviousOne) {
  proviso_ = sj("前回の但し書き");
  dialogs_.answers.push_back(MsgResult::Yes);
  dialogs_.inputs.push_back(std::nullopt);
  SlipReceiptEnv env = SlipEnv();
  PP_PRINT_RYOSYUU(pp_, env);
  EXPECT_NE(FirstTextU(pp_.GetPage(0).List(), "前回の但し書き"), nullptr);
}

TEST_F(StubReceiptTest, ContinuousPrintingAsksNothing) {
  proviso_ = sj("一括");
  SlipReceiptEnv env = SlipEnv();
  env.ContinuousPrintRunning = env.ContinuousPrintSkipSetup = true;
  const ReceiptOutcome out = PRINT_RYOSYUU(env);
  EXPECT_TRUE(out.setupPassed);
  EXPECT_FALSE(out.failed);
  EXPECT_TRUE(dialogs_.boxes.empty());
  EXPECT_FALSE(Exists("PRINT24.INI"));  // no rewrite while the set-up is skipped
  EXPECT_TRUE(Exists("out.pdf"));
}

TEST_F(StubReceiptTest, PrinterBuildWritesItsSettingsFile) {
  Answer("x");
  SlipReceiptEnv env = SlipEnv();
  PRINT_RYOSYUU(env);
  EXPECT_EQ(Read("PRINT24.INI"), "[ORIENT]=0\r\n[PRINTER]=-1\r\n[PAPER]=" +
                                     std::to_string(Printer::instance().GetPaperSizeIndex()) +
                                     "\r\n");
  // the printer build asks without the note on the pattern
  EXPECT_EQ(dialogs_.boxes[0].text, sj("領収証を印刷します。\r\n2024/09/05日付け"));
}

TEST_F(StubReceiptTest, FailedJobIsEndedBeforeTheErrorAndTheNextOneRuns) {
  Printer::instance().SetOutputFile(dir_ / "missing-folder" / "out.pdf");
  Answer("x");
  SlipReceiptEnv env = SlipEnv();
  EXPECT_TRUE(PRINT_RYOSYUU_S(env).failed);
  EXPECT_FALSE(Printer::instance().Printing());
  EXPECT_EQ(dialogs_.boxes.back().icon, MsgIcon::Warning);
  Printer::instance().SetOutputFile(dir_ / "out.pdf");
  Answer("x");
  const ReceiptOutcome again = PRINT_RYOSYUU_S(env);
  EXPECT_FALSE(again.failed);
  EXPECT_TRUE(Exists("out.pdf"));
}

TEST_F(StubReceiptTest, ReceiptPreviewOpensOnlyAfterAnAcceptedSetup) {
  uint8_t mode = 0;
  SlipReceiptEnv env = SlipEnv();
  int shownWithMode = -1;
  SetPreviewRunnerForTest([&] { shownWithMode = mode; });
  dialogs_.answers.push_back(MsgResult::Yes);
  dialogs_.inputs.push_back(std::nullopt);
  dialogs_.printerSetups.push_back(false);
  SlipReceiptPreview(pp_, env, mode);
  EXPECT_EQ(shownWithMode, -1);
  Answer("y");
  SlipReceiptPreview(pp_, env, mode);
  EXPECT_EQ(shownWithMode, 1);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(Read("PREV_SENDER.INI"), "[]=ROOT\r\n");
}

// --- small receipt -------------------------------------------------------------------------

TEST_F(StubReceiptTest, SmallReceiptPreviewLayout) {
  SlipReceiptEnv env = SlipEnv();
  Answer("お品代");
  const ReceiptOutcome out = PP_PRINT_RYOSYUU_S(pp_, env);
  EXPECT_TRUE(out.setupPassed);
  EXPECT_EQ(PrintNotDone, 0);
  ASSERT_EQ(pp_.PageCount(), 1);
  const DisplayList& l = pp_.GetPage(0).List();
  const auto frames = OpsOf(l, DrawKind::RoundRect);
  ASSERT_EQ(frames.size(), 1u);
  // shorter by the printer's top offset; outline in white by default
  const int P = Printer::VirtualA4().offsetY;
  EXPECT_EQ(std::vector<int>({frames[0]->x1, frames[0]->y1, frames[0]->x2, frames[0]->y2}),
            std::vector<int>({820, 0, 2878, 1355 - P}));
  EXPECT_EQ(frames[0]->pen.color, 0xFFFFFFu);
  const auto amount = TextOpsU(l, "￥11,500.-");
  ASSERT_EQ(amount.size(), 2u);
  EXPECT_EQ(amount[0]->x1, (800 - WidthOf(*amount[0])) / 2);
  EXPECT_EQ(amount[0]->y1, 470);
  EXPECT_EQ(amount[1]->x1, 1200);
  EXPECT_EQ(amount[1]->y1, 480);  // preview build
  for (const DrawOp* op : OpsOf(l, DrawKind::LineTo)) EXPECT_NE(op->x1, 770);  // no cut line
  const DrawOp* stubNo = FirstTextU(l, "№ 123");
  ASSERT_NE(stubNo, nullptr);
  EXPECT_EQ(stubNo->y1, 220);
  EXPECT_NE(FirstTextU(l, "2024年 9月 5日"), nullptr);
  // the small receipt's preview rewrites PRINT24.INI every time
  EXPECT_TRUE(Exists("PRINT24.INI"));
  EXPECT_EQ(dialogs_.boxes[0].text.substr(0, sj("領収証(スモール)を印刷します。").size()),
            sj("領収証(スモール)を印刷します。"));
}

TEST_F(StubReceiptTest, SmallReceiptPrinterGeometryAndFitting) {
  TPrintPreview pp;
  pp.BeginDoc();
  ReceiptContent c;
  c.Addressee = sj("株式会社ながいながいなまえのおきゃくさま不動産管理センター   様");
  c.TotalText = "1,000";
  c.NetText = "     1,000";
  c.TaxText = "         0";
  c.TaxTreatment = ReceiptTaxKind::Exempt;
  c.IssueDate = EncodeDate(2024, 9, 5);
  ReceiptGeometry g;
  DrawSmallReceipt(pp.GetCanvas(), g, c);
  pp.EndDoc();
  const DisplayList& l = pp.GetPage(0).List();
  const auto names = TextOps(l, c.Addressee);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_LT(names[0]->font.size, names[1]->font.size);
  EXPECT_GE(names[0]->font.size, 2);
  EXPECT_LE(WidthOf(*names[1]), 1400);
  EXPECT_EQ(FirstTextU(l, "￥1,000.-"), TextOpsU(l, "￥1,000.-")[0]);
  EXPECT_EQ(TextOpsU(l, "￥1,000.-")[1]->y1, 470);
  bool cutLine = false;
  for (const DrawOp* op : OpsOf(l, DrawKind::LineTo)) cutLine |= op->x1 == 770 && op->y2 == 1350;
  EXPECT_TRUE(cutLine);
  // exempt: the total with its label on the stub, 非課税 under it
  const DrawOp* stubNet = FirstTextU(l, "税抜金額  1,000.-");
  ASSERT_NE(stubNet, nullptr);
  EXPECT_EQ(stubNet->x1, 300 - MeasureTextWidth(stubNet->font, stubNet->fontPixels, c.NetText));
  EXPECT_EQ(TextOpsU(l, "非課税").size(), 2u);
}

// Ten-digit totals on both receipt layouts, taxed and exempt: every text keeps off the others
// (the breakdown's amounts off their labels) and inside the frames and the stub.
TEST_F(StubReceiptTest, TenDigitAmountsKeepToTheirPlaces) {
  struct Case {
    const char* name;
    bool small, exempt;
  } cases[] = {{"stub", false, false}, {"stubExempt", false, true},
               {"small", true, false}, {"smallExempt", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SlipReceiptEnv env = SlipEnv();
    env.source.SlipAmountTotal = Currency::fromYen(9876543210);
    env.source.SlipTaxableTotal = Currency::fromYen(8978675646);
    env.source.HIKAZEI = c.exempt;
    Answer("お品代");
    const ReceiptOutcome out = c.small ? PP_PRINT_RYOSYUU_S(pp_, env) : PP_PRINT_RYOSYUU(pp_, env);
    ASSERT_TRUE(out.setupPassed);
    ASSERT_GE(pp_.PageCount(), 1);
    const DisplayList& l = pp_.GetPage(0).List();
    for (const std::string& overrun : CellOverruns(l)) ADD_FAILURE() << overrun;
    for (const TextBox& t : TextBoxes(l)) {
      EXPECT_GE(t.left, 0) << t.text;
      if (t.text == "非課税") {
        EXPECT_EQ(t.stretch, 100);  // a word is moved, not narrowed
      }
    }
  }
}

// A long addressee and proviso keep to the lines they are written on (the receipt with stub: the
// addressee's line from 400 to 1800, the proviso's to 2000) and the small receipt's stub keeps
// them left of its cut line at 770, each narrowed no further than the floor.
TEST_F(StubReceiptTest, LongAddresseeAndProvisoKeepToTheirLines) {
  SlipReceiptEnv env = SlipEnv();
  env.source.NAME1 = sj("株式会社ベルモラン販売管理システムズ東日本営業本部　第一営業部　販売促進課");
  const std::string proviso = "六月分　部品代金および工事代金として　（請求書№1001　納品書№2001）";
  for (const bool small : {false, true}) {
    SCOPED_TRACE(small);
    Answer(proviso);
    ASSERT_TRUE((small ? PP_PRINT_RYOSYUU_S(pp_, env) : PP_PRINT_RYOSYUU(pp_, env)).setupPassed);
    const DisplayList& l = pp_.GetPage(0).List();
    for (const std::string& overrun : CellOverruns(l)) ADD_FAILURE() << overrun;
    for (const TextBox& t : TextBoxes(l)) {
      EXPECT_GE(t.stretch, kLeastStretch) << t.text;
      const bool addressee = t.text.find("株式会社") == 0, note = t.text.find("六月分") == 0;
      if (small && t.left < 770) {
        EXPECT_LE(t.right, 770) << t.text;
      } else if (!small && addressee) {
        EXPECT_LE(t.right, 1800) << t.text;
      } else if (!small && note) {
        EXPECT_LE(t.right, 2000) << t.text;
      }
    }
  }
}

// The shop's own block with a long company name and an ordinary building address, and a long
// addressee over two name lines, on both layouts as the slip window and the billing window draw
// them (the small receipt's printer build with its cut line): every text lies on the paper and
// inside its frame, off the others, narrowed no further than the floor, the name and the address
// whole. No name is set below 6 points, and nothing on the small receipt's stub crosses its cut
// line.
TEST_F(StubReceiptTest, TheShopsOwnBlockKeepsInsideTheFramesAndTheStubLegible) {
  const std::string company = "株式会社ヴェルモラン商事東日本統括本部";
  const std::string address = "東京都渋谷区神宮前一丁目二番三号ヴェルモランビル八階";
  Ini("PRINT.INI", {"[社名]=" + company, "[住所]=" + address, "[tel]=TEL 03-1234-5678",
                    "[TEXT1]=" + address + "　営業時間　平日九時から十八時まで",
                    "[TEXT2]=年中無休"});
  struct Case {
    const char* name;
    bool small;
    ReceiptDrawOptions options;
  };
  ReceiptDrawOptions billing;
  billing.pitchOnReceiptHalf = billing.previewGeometry = true;
  const Case cases[] = {{"stub", false, {}}, {"stubBilling", false, billing},
                        {"smallPrinter", true, {}}, {"smallBilling", true, billing}};
  ReceiptContent rc;
  rc.Addressee = sj("株式会社ヴェルモラン販売管理システムズ東日本営業本部　第一営業部　販売促進課   御中");
  rc.TotalText = rc.NetText = "10,000";
  rc.TaxText = "500";
  rc.Proviso = sj("お品代");
  rc.IssueDate = EncodeDate(2024, 9, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPrintPreview pp;
    ReceiptGeometry g;
    if (c.small) {
      pp.BeginDoc();
      DrawSmallReceipt(pp.GetCanvas(), g, rc, c.options);
      pp.EndDoc();
    } else {
      slip::SlipDevice device(Printer::instance(), &pp);
      device.BeginDoc();
      DrawReceiptWithStub(device, g, rc, QImage(), c.options);
      device.EndDoc();
    }
    const DisplayList& l = pp.GetPage(0).List();
    for (const std::string& overrun : CellOverruns(l)) ADD_FAILURE() << overrun;
    for (const std::string& off : OffThePaper(l)) ADD_FAILURE() << off;
    for (const TextBox& t : TextBoxes(l)) {
      EXPECT_GE(t.stretch, kLeastStretch) << t.text;
      if (c.small && t.left < 770) {
        EXPECT_LE(t.right, 770) << t.text;
      }
    }
    for (const DrawOp* op : OpsOf(l, DrawKind::TextOut))
      if (utf8(op->text).find("ヴェルモラン") != std::string::npos) {
        EXPECT_GE(op->font.size, 6) << utf8(op->text);
      }
    EXPECT_EQ(TextOpsU(l, company).size(), 2u);
    EXPECT_EQ(TextOpsU(l, address).size(), c.small ? 1u : 2u);
    // The small receipt sets the addressee smaller, whole, on its stub too (the receipt with
    // stub cuts it at its line's end).
    if (c.small) {
      EXPECT_EQ(TextOps(l, rc.Addressee).size(), 2u);
    }
  }
}

// Renders one receipt of each layout to PNG for a look (only when VM_SLIP_PNG names a folder prefix).
TEST_F(StubReceiptTest, RendersToPng) {
  Ini("PRINT.INI", {"[社名]=丸山商事株式会社", "[支店]=本店営業部", "[〒]=〒100-0001",
                    "[住所]=東京都千代田区千代田1-1", "[tel]=TEL 03-1234-5678",
                    "[TEXT1]=毎度ありがとうございます", "[TEXT2]=またのご利用を", "[クロス模様]=1"});
  Record(SlipEnv());
  const QImage img = Render(pp_.GetPage(0), 0.25);
  EXPECT_TRUE(img.save(ShotPath("receipt")));
  Answer("お品代");
  SlipReceiptEnv env = SlipEnv();
  PP_PRINT_RYOSYUU_S(pp_, env);
  EXPECT_TRUE(Render(pp_.GetPage(0), 0.25)
                  .save(ShotPath("small")));
}

}  // namespace
}  // namespace vm::test
