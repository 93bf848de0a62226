// The standard and long No. 3 envelopes and the postal label.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/textfit.h"
#include "receipt_fixture.h"
#include "receipts/envelope.h"
#include "receipts/postallabel.h"
#include "settings/textfile.h"
#include "support/cell_bounds.h"

namespace vm::test {
namespace {

class EnvelopeTest : public ReceiptTest {
 protected:
  EnvelopeEnv Env() {
    EnvelopeEnv env;
    env.address.NAME1 = sj("山田商店");
    env.address.YUBIN = "123-4567";
    env.address.ADD1 = sj("東京都中央区1-2-3");
    env.address.ADD2 = sj("山田ビル");
    env.address.KEISYOU = sj("様");
    return env;
  }
  TPrintPreview pp_;
};

TEST(TenthsOfAMillimetre, DevicePixelsAtTwoResolutions) {
  const struct {
    int dpi;
    double tenths;
    int pixels;
  } cases[] = {{360, 400, 566}, {360, 1000, 1417}, {600, 400, 944}, {600, 1000, 2362}, {254, 123, 123}};
  for (const auto& c : cases) {
    const Tenths t = Tenths::ForResolution(c.dpi, c.dpi);
    EXPECT_EQ(t.X(c.tenths), c.pixels) << c.dpi << " " << c.tenths;
    EXPECT_EQ(t.Y(c.tenths), c.pixels);
  }
}

TEST_F(EnvelopeTest, StandardEnvelopeOnALandscapePage) {
  Ini("PRINT.INI", {"[社名]=丸山商事", "[支店]=本店", "[封筒自社名x位置]=1"});
  EnvelopeEnv env = Env();
  PrintNotDone = 1;
  ASSERT_TRUE(FUUTOU_PP(pp_, env));
  EXPECT_EQ(PrintNotDone, 0);
  EXPECT_TRUE(Printer::instance().IsLandscape());
  const DisplayList& l = pp_.GetPage(0).List();
  EXPECT_EQ(l.width, 4066);
  // the addressee sits 56 units left of its table values
  const struct {
    const char* text;
    int x, y;
  } lines[] = {{"〒123-4567", 794, 1410}, {"東京都中央区1-2-3", 794, 1500},
               {"山田ビル", 844, 1600},   {"山田商店　様", 794, 1680},
               {"丸山商事", 770 + 14 + 1700, 1960 + 360}, {"本店", 770 + 14 + 1700, 1960 + 440}};
  for (const auto& e : lines) {
    const DrawOp* op = FirstTextU(l, e.text);
    ASSERT_NE(op, nullptr) << e.text;
    EXPECT_EQ(op->x1, e.x) << e.text;
    EXPECT_EQ(op->y1, e.y) << e.text;
  }
  EXPECT_EQ(FirstTextU(l, "丸山商事")->font.color, 16711680u);
  EXPECT_TRUE(FirstTextU(l, "丸山商事")->font.bold);
  EXPECT_EQ(FirstTextU(l, "本店")->font.name, sj("ＭＳ ゴシック"));
  EXPECT_TRUE(dialogs_.texts().empty());  // a customer: no window-envelope question
}

TEST_F(EnvelopeTest, SecondNameLineCarriesTheHonorific) {
  EnvelopeEnv env = Env();
  env.address.NAME1.clear();
  env.address.NAME2 = sj("営業部");
  env.address.YUBIN.clear();
  ASSERT_TRUE(FUUTOU_PP(pp_, env));
  const DisplayList& l = pp_.GetPage(0).List();
  EXPECT_TRUE(TextsAtY(l, 1410).empty());
  ASSERT_NE(FirstTextU(l, "営業部　様"), nullptr);
  EXPECT_EQ(FirstTextU(l, "営業部　様")->y1, 1840);
}

TEST_F(EnvelopeTest, WindowEnvelopeHasNoAddresseeAndMovesTheSender) {
  Ini("PRINT.INI", {"[社名]=丸山商事"});
  EnvelopeEnv env;
  env.address.NAME2 = sj("営業部");
  env.address.YUBIN = "123";
  dialogs_.answers.push_back(MsgResult::Yes);
  ASSERT_TRUE(FUUTOU_PP(pp_, env));
  ASSERT_EQ(dialogs_.texts().size(), 1u);
  EXPECT_EQ(dialogs_.texts()[0], "窓付き封筒ですか？\r\n\r\n\r\n通常の封筒の場合は「いいえ」を選択");
  const DisplayList& l = pp_.GetPage(0).List();
  const auto texts = OpsOf(l, DrawKind::TextOut);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->x1, 350 + 1700);
}

TEST_F(EnvelopeTest, NoSenderBlockWhenAskedNotTo) {
  Ini("PRINT.INI", {"[社名]=丸山商事", "[封筒自社名]=印刷しない"});
  EnvelopeEnv env = Env();
  ASSERT_TRUE(FUUTOU_PP(pp_, env));
  EXPECT_EQ(FirstTextU(pp_.GetPage(0).List(), "丸山商事"), nullptr);
}

TEST_F(EnvelopeTest, CancelledSetupRecordsNothingAndOpensNoPreview) {
  EnvelopeEnv env = Env();
  uint8_t mode = 0;
  dialogs_.printerSetups.push_back(false);
  EnvelopePreview(pp_, env, mode);
  EXPECT_EQ(previewsShown_, 0);
  EXPECT_EQ(pp_.PageCount(), 0);
  ASSERT_FALSE(dialogs_.boxes.empty());
  EXPECT_EQ(dialogs_.boxes.back().text, "preview");  // the set-up of a preview
  EXPECT_EQ(PrintNotDone, 1);
  int shownWith = -1;
  SetPreviewRunnerForTest([&] { shownWith = mode; });
  EnvelopePreview(pp_, env, mode);
  EXPECT_EQ(shownWith, 1);
  EXPECT_EQ(mode, 0);
}

TEST_F(EnvelopeTest, ClickAsksAndStopsOnNo) {
  EnvelopeEnv env = Env();
  env.address.KEISYOU = sj("　");
  dialogs_.answers = {MsgResult::Ok, MsgResult::No};
  EnvelopeClick(env);
  ASSERT_EQ(dialogs_.texts().size(), 2u);
  EXPECT_EQ(dialogs_.texts()[0], "敬称がありません。\r\n");
  EXPECT_EQ(dialogs_.texts()[1], "封筒に宛名を印字します。\r\n");
  EXPECT_EQ(dialogs_.boxes.size(), 2u);  // no set-up dialog
}

struct LongCase {
  int dpi;
  int addrX, zipY;
};

class LongEnvelopeTest : public EnvelopeTest, public ::testing::WithParamInterface<LongCase> {};

TEST_P(LongEnvelopeTest, PlacedInTenthsOfAMillimetre) {
  // An A4 sheet at the printer's resolution.
  PrinterGeometry g = Printer::VirtualA4();
  const double k = GetParam().dpi / static_cast<double>(g.dpiX);
  g.dpiX = g.dpiY = GetParam().dpi;
  g.physicalWidth = static_cast<int>(g.physicalWidth * k);
  g.physicalHeight = static_cast<int>(g.physicalHeight * k);
  g.printableWidth = static_cast<int>(g.printableWidth * k);
  g.printableHeight = static_cast<int>(g.printableHeight * k);
  Printer::instance().setVirtualGeometry(g);
  Ini("PRINT.INI", {"[封筒長形３号]=1", "[社名]=丸山商事", "[TEXT1]=毎度ありがとうございます",
                    "[TEXT2]=A漢B"});
  EnvelopeEnv env = Env();
  uint8_t mode = 0;
  EnvelopePreview(pp_, env, mode);
  EXPECT_EQ(previewsShown_, 1);
  const DisplayList& l = pp_.GetPage(0).List();
  const Tenths t = Tenths::ForResolution(GetParam().dpi, GetParam().dpi);
  const DrawOp* zip = FirstTextU(l, "〒123-4567");
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(zip->x1, GetParam().addrX);
  EXPECT_EQ(zip->y1, GetParam().zipY);
  const DrawOp* add1 = FirstTextU(l, "東京都中央区1-2-3");
  ASSERT_NE(add1, nullptr);
  EXPECT_EQ(add1->y1, zip->y1 + MeasureTextHeight(zip->font, zip->fontPixels) + t.Y(20));
  // sender block 550 tenths right of the addressee offset, company name at base 1800/7
  const int ax = static_cast<int>(0 + static_cast<int>(-40 * t.dx));
  const int sx = ax + t.X(550);
  const DrawOp* name = FirstTextU(l, "丸山商事");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->x1, sx + t.X(8500.0 / 7));
  EXPECT_EQ(name->y1, t.Y(450) + t.Y(1800.0 / 7));
  // TEXT2 spread over the width of TEXT1; the double-byte character stays whole
  EXPECT_NE(FirstTextU(l, "漢"), nullptr);
  const DrawOp* b = FirstText(l, "B");
  ASSERT_NE(b, nullptr);
  const DrawOp* wide = FirstTextU(l, "毎度ありがとうございます");
  EXPECT_NEAR(b->x1 + WidthOf(*b), wide->x1 + WidthOf(*wide), 3);
  EXPECT_EQ(Read("PRINTF.INI").substr(0, sj("[封筒ORIENT]=1").size()), sj("[封筒ORIENT]=1"));
  EXPECT_EQ(SplitLines(Read("PRINTF.INI")).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, LongEnvelopeTest,
                         ::testing::Values(LongCase{360, 510, 283}, LongCase{600, 850, 472}),
                         [](const auto& info) { return std::to_string(info.param.dpi); });

TEST_F(EnvelopeTest, LongEnvelopeCancelWritesNoFile) {
  Ini("PRINT.INI", {"[封筒長形３号]=1"});
  EnvelopeEnv env = Env();
  dialogs_.printerSetups.push_back(false);
  EXPECT_FALSE(FUUTOU3_PP(pp_, env));
  EXPECT_FALSE(Exists("PRINTF.INI"));
  EXPECT_EQ(pp_.PageCount(), 0);
}

// The honorific notice: empty, a half-width or a full-width blank alike; printing goes on.
TEST_F(EnvelopeTest, HonorificNoticeForBlankHonorifics) {
  const struct {
    const char* keisyou;
    bool notice;
  } cases[] = {{"", true}, {" ", true}, {"　", true}, {"様", false}, {"  ", false}};
  for (const auto& c : cases) {
    dialogs_.clear();
    EnvelopeEnv env = Env();
    env.address.KEISYOU = sj(c.keisyou);
    dialogs_.answers = {MsgResult::Ok, MsgResult::No};
    if (!c.notice) dialogs_.answers.pop_front();
    EnvelopeClick(env);
    const auto texts = dialogs_.texts();
    ASSERT_FALSE(texts.empty()) << c.keisyou;
    EXPECT_EQ(texts[0] == "敬称がありません。\r\n", c.notice) << "[" << c.keisyou << "]";
    EXPECT_EQ(texts.back(), "封筒に宛名を印字します。\r\n");
  }
}

// The long envelope at 254 dpi (one pixel a tenth of a millimetre): offsets, window envelope,
// a missing postal code and the free text lines.
TEST_F(EnvelopeTest, LongEnvelopeEdges) {
  struct Case {
    const char* name;
    std::vector<std::string> ini;
    bool window;
    const char* yubin;
    std::function<void(const DisplayList&)> check;
  };
  const int company = 1214;  // trunc(8500 / 7)
  const Case cases[] = {
      {"address offsets", {"[社名]=丸山", "[封筒宛先x位置]=5", "[封筒宛先y位置]=5"}, false, "1",
       [&](const DisplayList& l) {
         // the addressee moves 5 mm right and down; the sender only right
         EXPECT_EQ(FirstTextU(l, "〒1")->x1, 400 + 50 - 40);
         EXPECT_EQ(FirstTextU(l, "〒1")->y1, 200 + 50);
         EXPECT_EQ(FirstTextU(l, "丸山")->x1, 50 - 40 + 550 + company);
         EXPECT_EQ(FirstTextU(l, "丸山")->y1, 450 + 257);
       }},
      {"window envelope", {"[社名]=丸山"}, true, "1",
       [&](const DisplayList& l) {
         ASSERT_EQ(OpsOf(l, DrawKind::TextOut).size(), 1u);
         EXPECT_EQ(FirstTextU(l, "丸山")->x1, -40 + 300 + company);  // 250 left of a normal one
       }},
      {"no postal code", {}, false, "",
       [&](const DisplayList& l) {
         EXPECT_TRUE(TextsAtY(l, 200).empty());
         const DrawOp* add1 = FirstTextU(l, "東京都中央区1-2-3");
         ASSERT_NE(add1, nullptr);
         EXPECT_EQ(add1->y1, 200 + MeasureTextHeight(add1->font, add1->fontPixels) + 20);
       }},
      {"only TEXT2", {"[TEXT2]=営業時間"}, false, "1",
       [&](const DisplayList& l) {
         EXPECT_TRUE(TextsAtY(l, 450 + 200).empty());
         ASSERT_NE(FirstTextU(l, "営業時間"), nullptr);
         EXPECT_EQ(FirstTextU(l, "営業時間")->y1, 450 + 228);
         EXPECT_EQ(FirstTextU(l, "営業時間")->x1, -40 + 550 + company);
       }},
      {"equal widths", {"[TEXT1]=営業時間", "[TEXT2]=定休日曜"}, false, "1",
       [&](const DisplayList& l) {
         ASSERT_NE(FirstTextU(l, "営業時間"), nullptr);
         ASSERT_NE(FirstTextU(l, "定休日曜"), nullptr);
         EXPECT_EQ(TextsAtY(l, 450 + 228).size(), 1u);  // not spread
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ini("PRINT.INI", c.ini);
    EnvelopeAddress a;
    if (!c.window) {
      a = Env().address;
      a.YUBIN = c.yubin;
    }
    EnvelopePage page;
    page.windowEnvelope = c.window;
    page.t = Tenths::ForResolution(254, 254);
    page.width = 2970;  // A4 across, a pixel a tenth of a millimetre
    page.height = 2100;
    pp_.BeginDoc();
    DrawLongEnvelope(pp_.GetCanvas(), page, a, QImage());
    pp_.EndDoc();
    c.check(pp_.GetPage(0).List());
  }
}

// Addresses of 60 characters and more on both layouts: every addressee line lies on the paper,
// narrowed no further than the floor; one that fits at half its width keeps its place whole, a
// longer one runs on at the start of the second address line (or in its place when that is
// empty) and what still does not fit is cut with its mark.
TEST_F(EnvelopeTest, LongAddressesKeepToThePaper) {
  const std::string address = "東京都渋谷区神宮前一丁目二番三号ヴェルモランビル八階";
  const std::string sixty = address + "　" + address + "　ヴェルモラン商事";
  const std::string longer = sixty + "　" + sixty;
  struct Case {
    const char* name;
    bool longEnvelope;
    std::string add1, add2;
    bool cut;  // the address's last line ends in the mark
  };
  const Case cases[] = {
      {"standard, sixty", false, sixty, "山田ビル", false},
      {"long No. 3, sixty", true, sixty, "山田ビル", false},
      {"standard, runs on into the empty line", false, longer, "", false},
      {"long No. 3, runs on and is cut", true, longer, longer, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ini("PRINT.INI", {c.longEnvelope ? "[封筒長形３号]=1" : "[封筒長形３号]=0",
                      "[社名]=株式会社ヴェルモラン商事東日本統括本部", "[住所]=" + address});
    EnvelopeEnv env = Env();
    env.address.ADD1 = sj(c.add1);
    env.address.ADD2 = sj(c.add2);
    env.address.NAME1 = sj("株式会社ヴェルモラン販売管理システムズ東日本営業本部");
    env.address.NAME2 = sj("第一営業部　販売促進課　ご担当　山田太郎");
    uint8_t mode = 0;
    EnvelopePreview(pp_, env, mode);
    ASSERT_EQ(pp_.PageCount(), 1);
    const DisplayList& l = pp_.GetPage(0).List();
    for (const std::string& off : OffThePaper(l)) ADD_FAILURE() << off;
    for (const std::string& overrun : CellOverruns(l)) ADD_FAILURE() << overrun;
    for (const TextBox& t : TextBoxes(l)) EXPECT_GE(t.stretch, kLeastStretch) << t.text;
    EXPECT_NE(FirstTextU(l, "第一営業部　販売促進課　ご担当　山田太郎　様"), nullptr);
    if (c.add1 == sixty) {
      const DrawOp* line = FirstTextU(l, sixty);
      ASSERT_NE(line, nullptr);
      EXPECT_LT(line->font.stretch, 100);
      continue;
    }
    // The address's lines, drawn one after the other down to the names.
    const auto texts = OpsOf(l, DrawKind::TextOut);
    auto at = std::find_if(texts.begin(), texts.end(), [](const DrawOp* op) {
      return utf8(op->text).rfind("東京都", 0) == 0;
    });
    std::string lines;
    for (int y = -1; at != texts.end() && utf8((*at)->text).rfind("株式会社", 0) != 0; ++at) {
      EXPECT_GT((*at)->y1, y);
      y = (*at)->y1;
      lines += utf8((*at)->text);
    }
    // Compared without the blanks: a line led by the rest of the one above is joined by one.
    const auto bare = [](std::string t) {
      for (size_t at = t.find("　"); at != std::string::npos; at = t.find("　"))
        t.erase(at, std::string("　").size());
      return t;
    };
    const std::string whole = bare(c.add1 + c.add2);
    if (!c.cut) {
      EXPECT_EQ(bare(lines), whole);
      continue;
    }
    const std::string mark = "…";
    ASSERT_GT(lines.size(), mark.size());
    EXPECT_EQ(lines.substr(lines.size() - mark.size()), mark);
    EXPECT_EQ(whole.rfind(bare(lines.substr(0, lines.size() - mark.size())), 0), 0u);
  }
}

// Renders an envelope to PNG for a look (only when VM_SLIP_PNG names a folder prefix).
TEST_F(EnvelopeTest, RendersToPng) {
  Ini("PRINT.INI", {"[社名]=丸山商事株式会社", "[支店]=本店営業部", "[〒]=〒100-0001",
                    "[住所]=東京都千代田区千代田1-1", "[tel]=TEL 03-1234-5678"});
  EnvelopeEnv env = Env();
  env.address.NAME2 = sj("営業部");
  ASSERT_TRUE(FUUTOU_PP(pp_, env));
  EXPECT_TRUE(Render(pp_.GetPage(0), 0.2)
                  .save(ShotPath("envelope")));
}

// --- postal label ----------------------------------------------------------------------------

TEST(PostalLabelSplit, ThreeParts) {
  const struct {
    const char *in, *a, *b, *c;
  } cases[] = {{"03-1234-5678", "03", "1234", "5678"},
               {"0312345678901", "", "", "0312345678"},
               {"045-1234567", "045", "", "1234567"},
               {"03-12-123456789012", "03", "12", "1234567"},  // the rest is cut to 10 first
               {"03-1234-567890123456", "03", "1234", "56789"},
               {"", "", "", ""}};
  for (const auto& c : cases) {
    const ThreeParts p = SplitThree(c.in);
    EXPECT_EQ(p.first, c.a) << c.in;
    EXPECT_EQ(p.second, c.b) << c.in;
    EXPECT_EQ(p.third, c.c) << c.in;
  }
  EXPECT_EQ(SplitTwo("100-0001"), std::make_pair(std::string("100"), std::string("0001")));
}

class PostalLabelTest : public EnvelopeTest {
 protected:
  PostalLabelEnv Label() {
    PostalLabelEnv env;
    env.YUBIN = "123-4567";
    env.ADD1 = sj("東京都中央区1-2-3");
    env.NAME1 = sj("山田商店");
    env.NAME2 = sj("営業部");
    env.Tel = "03-1234-5678";
    env.FirstItemName = sj("部品");
    env.SlipAmountTotal = Currency::fromRaw(12345000);  // 1234.5
    return env;
  }
  const DisplayList& Draw(const PostalLabelEnv& env, const std::string& item) {
    pp_.BeginDoc();
    DrawPostalLabel(pp_.GetCanvas(), Tenths{1, 1}, env, item);
    pp_.EndDoc();
    return pp_.GetPage(0).List();
  }
};

TEST_F(PostalLabelTest, BoxesAndParts) {
  Ini("YUBIN.INI", {"[口座番号]=12345678901", "[〒]=100-0001", "[x位置]=1"});
  const DisplayList& l = Draw(Label(), sj("部品&ケース"));
  const int ox = 10;
  // postal code digit by digit, the wider step after the third
  const auto row = TextsAtY(l, 200);
  std::vector<int> xs;
  for (const DrawOp* op : row) xs.push_back(op->x1 - ox);
  EXPECT_EQ(xs, std::vector<int>({200, 276, 352, 458, 534, 610, 686}));
  // amount from the right: 5 . 4 3 2 1 and the yen sign
  std::string amount;
  for (const DrawOp* op : TextsAtY(l, 280)) amount += op->text + "@" + std::to_string(op->x1 - ox) + " ";
  EXPECT_EQ(amount, "5@1450 .@1400 4@1350 3@1300 2@1250 1@1200 \\@1150 ");
  // account number in three groups
  xs.clear();
  for (const DrawOp* op : TextsAtY(l, 485)) xs.push_back(op->x1 - ox);
  EXPECT_EQ(xs, std::vector<int>({840, 887, 934, 981, 1028, 1100, 1315, 1362, 1409, 1456, 1503}));
  // telephone in three places; NAME1 takes the empty second address line
  EXPECT_EQ(FirstText(l, "1234")->x1 - ox, 430);
  EXPECT_EQ(FirstTextU(l, "山田商店")->y1, 400);
  EXPECT_EQ(FirstTextU(l, "営業部")->y1, 530);
  // item name split at "&"
  EXPECT_EQ(FirstTextU(l, "部品")->x1 - ox, 800);
  EXPECT_EQ(FirstTextU(l, "部品")->y1, 256);
  EXPECT_EQ(FirstTextU(l, "ケース")->x1 - ox, 750);
  EXPECT_EQ(FirstText(l, "0001")->x1 - ox, 470);
}

// A 30-character address and long names keep to the 560 wide box of the names, off the item name
// and the circle mark beside them, never narrowed past the floor, and the address stays whole:
// a first address line too long even there runs on at the start of the second, or in the second
// line's place when a place below is free for the second line. A long item name keeps off the
// amount's boxes.
TEST_F(PostalLabelTest, LongAddressesNamesAndItemKeepToTheirBoxes) {
  struct Case {
    const char *add1, *add2, *name2, *drawn;  // drawn: the address lines one after the other
  };
  const Case cases[] = {
      {"東京都千代田区神田小川町三丁目二十八番地十三号ベルモラン本社",
       "ベルモラン第二ビル五階　総務部経理課", "第一営業部　販売促進課　ご担当　山田太郎",
       "東京都千代田区神田小川町三丁目二十八番地十三号ベルモラン本社　ベルモラン第二ビル五階　総務部経理課"},
      {"東京都千代田区神田小川町三丁目二十八番地十三号ベルモラン本社ベルモラン第二ビル",
       "ベルモラン第二ビル五階　総務部経理課", "",
       "東京都千代田区神田小川町三丁目二十八番地十三号ベルモラン本社ベルモラン第二ビルベルモラン第二ビル五階　総務部経理課"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawn);
    PostalLabelEnv env = Label();
    env.ADD1 = sj(c.add1);
    env.ADD2 = sj(c.add2);
    env.NAME1 = sj("株式会社ベルモラン販売管理システムズ東日本営業本部");
    env.NAME2 = sj(c.name2);
    env.SlipAmountTotal = Currency::fromYen(85850);
    pp_.BeginDoc();
    Canvas& canvas = pp_.GetCanvas();
    const Tenths t = Tenths::ForResolution(canvas.dpiX(), canvas.dpiY());
    DrawPostalLabel(canvas, t, env, sj("六角ボルト　ステンレス製　各種&ナット　ワッシャー　スプリングワッシャー"));
    pp_.EndDoc();
    const DisplayList& l = pp_.GetPage(0).List();
    for (const std::string& overrun : CellOverruns(l)) ADD_FAILURE() << overrun;
    const int amountLeft = t.X(1450) - 5 * t.X(50);  // "\85850"
    std::string address;
    for (const TextBox& b : TextBoxes(l)) {
      EXPECT_GE(b.stretch, kLeastStretch) << b.text;
      if (b.top >= t.Y(325) && b.top < t.Y(599.1) && b.left < t.X(750)) {
        EXPECT_GE(b.left, t.X(175)) << b.text;
        EXPECT_LE(b.right, t.X(735)) << b.text;
        if (b.text.find("株式会社") != 0 && b.text.find("第一営業部") != 0) address += b.text;
      }
      if (b.top < t.Y(325) && b.left >= t.X(750) && b.left < amountLeft) {
        EXPECT_LT(b.right, amountLeft) << b.text;
      }
    }
    EXPECT_EQ(address, c.drawn);
  }
}

TEST_F(PostalLabelTest, PostalCodeWithOrWithoutHyphen) {
  std::vector<std::pair<std::string, int>> withHyphen, without;
  PostalLabelEnv env = Label();
  for (const DrawOp* op : TextsAtY(Draw(env, env.FirstItemName), 200)) withHyphen.push_back({op->text, op->x1});
  env.YUBIN = "1234567";
  for (const DrawOp* op : TextsAtY(Draw(env, env.FirstItemName), 200)) without.push_back({op->text, op->x1});
  EXPECT_EQ(withHyphen.size(), 7u);
  EXPECT_EQ(withHyphen, without);
}

TEST_F(PostalLabelTest, RightClickPrintsOnlyWhenSwitchedOn) {
  PostalLabelEnv env = Label();
  PostalLabelRightClick(env);
  EXPECT_TRUE(dialogs_.boxes.empty());
  Ini("YUBIN.INI", {"[郵便送り状印刷]=1"});
  dialogs_.printerSetups.push_back(false);
  PostalLabelRightClick(env);
  ASSERT_EQ(dialogs_.boxes.size(), 2u);
  EXPECT_EQ(dialogs_.boxes[0].caption, sj("15×4 1/2"));
  EXPECT_FALSE(Exists("PRINTU.INI"));  // cancelled: nothing printed, nothing written
  PostalLabelRightClick(env);
  EXPECT_EQ(SplitLines(Read("PRINTU.INI")).size(), 3u);
  EXPECT_EQ(SplitLines(Read("PRINTU.INI"))[0], sj("[郵便ORIENT]=1"));
}

}  // namespace
}  // namespace vm::test
