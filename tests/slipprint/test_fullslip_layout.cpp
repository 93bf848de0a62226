// One page of the full-page slip on the virtual printer (scale 1: LogicalPage units are device
// pixels): title, header blocks, line table, totals box, bank block and punch mark.
#include "platform/textfit.h"
#include "slip_fixture.h"
#include "slipprint/fullslip.h"
#include "slipprint/slipdraw.h"

namespace vm::test {
namespace {

class FullLayoutTest : public SlipPrintTest {
 protected:
  const DisplayList& Page(const SmallSlipView& v, FullSlipForm form = FullSlipForm::Lines24,
                          int page = 0) {
    // Each call replaces pp_ with a new preview, so a list returned by an earlier call belongs to
    // a destroyed preview. A test that prints twice finishes with the first page before it prints
    // again. PP_PRINT24 and PP_PRINT36 print the whole view. The page index selects one row group
    // of a longer view, for example page 1 of a 25-row view on the 24-line form.
    pp_ = std::make_unique<TPrintPreview>();
    const SmallSlipOutcome out = form == FullSlipForm::Lines24 ? PP_PRINT24(*pp_, v)
                                                                : PP_PRINT36(*pp_, v);
    EXPECT_TRUE(out.setupPassed);
    EXPECT_FALSE(out.failed) << out.error;
    // This is EXPECT, not ASSERT, so the fixture still goes on to GetPage when a print yields too
    // few pages.
    EXPECT_GT(pp_->PageCount(), page);
    return pp_->GetPage(page).List();
  }
  // Owns the preview whose page lists Page hands out by reference. These lists stay valid until
  // the next Page call or the end of the test.
  std::unique_ptr<TPrintPreview> pp_;
};

// The lines drawn (LineTo from the pen position) at height y.
std::vector<const DrawOp*> HLinesAt(const DisplayList& l, int y) {
  // Keeps only horizontal LineTo ops, where both ends have this y, so diagonal and vertical
  // strokes that merely cross y are skipped. The pointers point into l and must not outlive it.
  std::vector<const DrawOp*> out;
  for (const DrawOp* op : Ops(l, DrawKind::LineTo))
    if (op->y1 == y && op->y2 == y) out.push_back(op);
  return out;
}
// The vertical counterpart of HLinesAt: both ends must share x. RoundRect frames are separate ops,
// so the sides of boxes never appear here.
std::vector<const DrawOp*> VLinesAt(const DisplayList& l, int x) {
  std::vector<const DrawOp*> out;
  for (const DrawOp* op : Ops(l, DrawKind::LineTo))
    if (op->x1 == x && op->x2 == x) out.push_back(op);
  return out;
}

// Page y of a text of this op's font centred in the band of height h at top (scale 1).
int Centred(const DrawOp& op, int top, int h) { return top + (h - HeightOf(op)) / 2; }

// Added to the y of the greeting, the rules, the table box, the totals and the bank block, but
// never to the title, number, date or address block. In the offsets test, a 24-line margin file
// value of 4 gives the same 56, and a value of 0 removes it.
constexpr int kBody = 56;  // the built-in body offset

// --- title and header ---------------------------------------------------------------------------

class FullTitleTest : public FullLayoutTest, public ::testing::WithParamInterface<TitleCase> {};

// Each case sets its PRINT.INI lines and prints a view of one kind. The title and address frame go
// through the shared check, and the line-table box must then take the case colour too.
TEST_P(FullTitleTest, TitleCentredOverTheAddressFrameInKindColour) {
  const TitleCase& c = GetParam();
  Ini("PRINT.INI", c.ini);
  const DisplayList& l = Page(OneKind(c.kind));
  ASSERT_NE(ExpectTitleAndFrame(l, c), nullptr);
  // The table box takes the same pen.
  const DrawOp* table = RoundRectAt(l, 250, 850 + kBody, 2700, 3850 + kBody);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->pen.color, c.colour);
}

// Cases with an INI line show a key overriding the built-in value. Colour 255 replaces the invoice
// colour, and the title keys replace the printed title. Kind 5 appears twice: once with the
// caption as its title and once with the order title key.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FullTitleTest,
    ::testing::Values(TitleCase{"Delivery", 1, {}, "納　品　書", 0x008000},
                      TitleCase{"InvoiceRed", 2, {"[請求書色]=255"}, "請　求　書", 255},
                      TitleCase{"Receipt", 3, {}, "受　領　書", 0x4080FF},
                      TitleCase{"OfficeCopyKey", 4, {"[伝票控]=控え"}, "控え", 0},
                      TitleCase{"OrderCaption", 5, {}, "発注書", 0x800000},
                      TitleCase{"OrderTitleKey", 5, {"[注文書]=注文書"}, "注文書", 0x800000},
                      TitleCase{"QuoteRequest", 6, {}, "見積依頼書", 0x008000}),
    [](const auto& info) { return std::string(info.param.name); });

// Each step of the frame keys moves by 14 pixels. An x position of 10 shifts the frame and name
// right by 140, and a frame y of 3 raises the frame top by 42. The address text y of 2 lowers the
// name by 28. The title stays at y 110 and is centred in the 550-wide span from 1630, so a title
// 300 wide starts at (550 - 300) / 2 + 1630 = 1755.
TEST_F(FullLayoutTest, WindowEnvelopeMovesTitleFrameAndCustomerBlock) {
  Ini("PRINT.INI", {"[住所枠窓付き封筒用]=1", "[住所枠x位置]=10", "[住所枠y位置]=3",
                    "[住所文字y位置]=2"});
  const DisplayList& l = Page(MakeView(1));
  const DrawOp* t = FirstText(l, "納　品　書");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->x1, static_cast<int>((690.0 - 140 - WidthOf(*t)) / 2 + 1490 + 140));
  EXPECT_EQ(t->y1, 110);
  EXPECT_NE(RoundRectAt(l, 250 + 140, 274 - 42, 1490 + 140, 760), nullptr);
  const DrawOp* name = FirstText(l, "山田商店   様");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->x1, 320 + 140);
  EXPECT_EQ(name->y1, 590 + 28);
}

// The number prefix "A" joins the slip number "1001" as "A1001" at x 2360. The label takes the
// fixed-text font at size 10, and the number takes the data-number size of 14. With era printing
// on, 2024 prints as 令和 year 6, and the year, month and day each stand at their own x.
TEST_F(FullLayoutTest, NumberAndDateLabelsInTheirFonts) {
  Ini("PRINT.INI", {"[番号付加]=A", "[固定文字ﾌｫﾝﾄFONT]=ＭＳ 明朝", "[年号印刷]=1",
                    "[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]=14"});
  SmallSlipView v = MakeView(1);
  v.Bangou = "1001";
  v.DTP1 = EncodeDate(2024, 3, 5);
  const DisplayList& l = Page(v);
  const DrawOp* label = FirstText(l, "伝票№");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->x1, 2180);
  EXPECT_EQ(label->font.size, 10);
  EXPECT_EQ(label->font.name, sj("ＭＳ 明朝"));
  const DrawOp* number = FirstText(l, "A1001");
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->x1, 2360);
  EXPECT_EQ(number->y1, 137);
  EXPECT_EQ(number->font.size, 14);
  EXPECT_NE(FirstText(l, "令和"), nullptr);
  const DrawOp* year = FirstText(l, "6");
  ASSERT_NE(year, nullptr);
  EXPECT_EQ(year->x1, 2230);
  const DrawOp* month = FirstText(l, "3");
  ASSERT_NE(month, nullptr);
  EXPECT_EQ(month->x1, 2410);
  const DrawOp* day = FirstText(l, "5");
  ASSERT_NE(day, nullptr);
  EXPECT_EQ(day->x1, 2560);
}

// With DATE_CHECK set, the era and the 年 label still print, but no year digit is drawn beside
// them.
TEST_F(FullLayoutTest, NoDateKeepsTheLabelsAlone) {
  Ini("PRINT.INI", {"[年号印刷]=1"});
  SmallSlipView v = MakeView(1);
  v.DATE_CHECK = true;
  const DisplayList& l = Page(v);
  EXPECT_NE(FirstText(l, "令和"), nullptr);
  EXPECT_NE(FirstText(l, "年"), nullptr);
  EXPECT_EQ(FirstText(l, "6"), nullptr);
  EXPECT_EQ(FirstText(l, "9"), nullptr);
}

// When a second name is present, the address line moves up to 410 (it is 430 with one name), and
// that name prints at 620, size 10, with the honorific. The postal code gets the 〒 mark and prints
// at 300, 340.
TEST_F(FullLayoutTest, CustomerBlockWithTwoNamesAndPostalCode) {
  SmallSlipView v = MakeView(1);
  v.NAME2 = sj("営業部");
  v.ADD1 = sj("福岡市");
  v.YUBIN = "812-0011";
  const DisplayList& l = Page(v);
  const DrawOp* zip = FirstText(l, "〒812-0011");
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(zip->x1, 300);
  EXPECT_EQ(zip->y1, 340);
  const DrawOp* add = FirstText(l, "福岡市");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->y1, 410);
  const DrawOp* name2 = FirstText(l, "営業部   様");
  ASSERT_NE(name2, nullptr);
  EXPECT_EQ(name2->y1, 620);
  EXPECT_EQ(name2->font.size, 10);
}

// Only the DATA色 key is set, and its colour reaches both a figure ("123") and a text cell ("R01").
// FirstText is dereferenced directly, so either text missing would crash the test rather than fail
// it.
TEST_F(FullLayoutTest, DataColourFallsBackToTheDialogKey) {
  Ini("PRINT.INI", {"[DATA色]=255"});
  const DisplayList& l = Page(MakeView(1));
  EXPECT_EQ(FirstText(l, "123")->font.color, 255u);
  EXPECT_EQ(FirstText(l, "R01")->font.color, 255u);
}

// The company name prints bold, size 15, in the gothic face. The tel line afterwards is not bold
// and takes the branch font. telTOP 2 moves the tel line down 28 and telLEFT -1 moves it left 14,
// in the same 14-pixel steps as the other offset keys.
TEST_F(FullLayoutTest, CompanyBlockFacesCarryToLaterLines) {
  Ini("PRINT.INI", {"[社名]=ベルモラン", "[支店]=本店", "[支店FONT]=ＭＳ 明朝", "[tel]=03",
                    "[telTOP]=2", "[telLEFT]=-1"});
  // The company op is taken from the list Page returns, and l below re-reads that same page
  // through pp_. Both point into one list.
  const DrawOp* company = FirstText(Page(MakeView(1)), "ベルモラン");
  const DisplayList& l = pp_->GetPage(0).List();
  ASSERT_NE(company, nullptr);
  EXPECT_TRUE(company->font.bold);
  EXPECT_EQ(company->font.size, 15);
  EXPECT_EQ(company->font.name, sj("ＭＳ ゴシック"));
  const DrawOp* tel = FirstText(l, "03");
  ASSERT_NE(tel, nullptr);
  EXPECT_FALSE(tel->font.bold);
  EXPECT_EQ(tel->font.name, sj("ＭＳ 明朝"));
  EXPECT_EQ(tel->x1, 1700 - 14);
  EXPECT_EQ(tel->y1, 680 + 28);
}

// The second text line is drawn one character at a time and spread so that it ends where the wider
// first line ends. The one-pixel lower bound allows for rounding of the spacing. A one-character
// second line has nothing to spread and stays at 1700.
TEST_F(FullLayoutTest, NarrowerTextLineIsSpreadAndOneCharacterDrawnWhole) {
  Ini("PRINT.INI", {"[TEXT1]=あいうえおか", "[TEXT2]=さしす"});
  const DisplayList& l = Page(MakeView(1));
  const DrawOp* wide = FirstText(l, "あいうえおか");
  ASSERT_NE(wide, nullptr);
  const DrawOp* last = FirstText(l, "す");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(FirstText(l, "さ")->x1, 1700);
  EXPECT_EQ(last->y1, 320);
  const int end = last->x1 + WidthOf(*last);
  EXPECT_LE(end, 1700 + WidthOf(*wide));
  EXPECT_GE(end, 1700 + WidthOf(*wide) - 1);

  // This replaces the earlier PRINT.INI lines, so only the one-character TEXT2 is in effect.
  Ini("PRINT.INI", {"[TEXT1]=あいうえおか", "[TEXT2]=さ"});
  const DrawOp* one = FirstText(Page(MakeView(1)), "さ");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->x1, 1700);
}

// --- greeting and table -------------------------------------------------------------------------

TEST_F(FullLayoutTest, SecondTextLineAloneIsPrintedWhole) {
  // Without TEXT1 there is no width to spread to, so TEXT2 prints as one op. TEXT2LEFT 1 moves it
  // 14 right, and it keeps size 6 at y 320.
  Ini("PRINT.INI", {"[TEXT2]=いつも", "[TEXT2LEFT]=1"});
  const DrawOp* t = FirstText(Page(MakeView(1)), "いつも");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->x1, 1700 + 14);
  EXPECT_EQ(t->y1, 320);
  EXPECT_EQ(t->font.size, 6);
}

// The greeting depends on the kind. Kind 2 gets its own sentence at 300, 780 + kBody, size 9. For
// kind 5, the caption 注文書 switches to the ordering sentence. Any other caption, such as 仕入票, drops
// the greeting, while the caption text itself still prints.
TEST_F(FullLayoutTest, GreetingUnderTheHeaderAtTheBodyOffset) {
  const DisplayList& l = Page(OneKind(2));
  const DrawOp* g = FirstText(l, "下記の通り請求申し上げます。");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->x1, 300);
  EXPECT_EQ(g->y1, 780 + kBody);
  EXPECT_EQ(g->font.size, 9);

  SmallSlipView v = OneKind(5);
  v.HATYUUCaption = sj("注文書");
  EXPECT_NE(FirstText(Page(v), "下記の通り注文いたします。"), nullptr);
  v.HATYUUCaption = sj("仕入票");
  const DisplayList& none = Page(v);
  EXPECT_EQ(FirstText(none, "下記の通り発注いたします。"), nullptr);
  EXPECT_NE(FirstText(none, "仕入票"), nullptr);
}

// With [下記]=1, no text of any kind from 1 to 6 may sit on the greeting's y.
TEST_F(FullLayoutTest, NoGreetingOnAnyKindWhenSwitchedOff) {
  Ini("PRINT.INI", {"[下記]=1"});
  for (int kind = 1; kind <= 6; ++kind) {
    const DisplayList& l = Page(OneKind(kind));
    for (const DrawOp* op : Ops(l, DrawKind::TextOut))
      EXPECT_NE(op->y1, 780 + kBody) << kind << " " << op->text;
  }
}

// One row-rule layout: the form, the kind printed, the row pitch and count, and how the rules
// after the first are drawn.
struct RuleCase {
  const char* name;
  FullSlipForm form;
  int kind;
  int pitch, rows;
  int lastRight;   // right end of the rules after the first
  int ruleWidth;   // pen of the rules after the first
  PenStyle ruleStyle;
};

class RuleTest : public FullLayoutTest, public ::testing::WithParamInterface<RuleCase> {};

// The first rule, at 970 + kBody, always spans to 2700 with width 8. Rules 1 to rows-1 follow at
// each pitch. None is drawn at rows × pitch: 970 + 24 × 120 and 970 + 36 × 80 both equal 3850, the
// bottom of the table box. That box is a RoundRect, so it is not a LineTo there. Only kind 3 loses
// the column rule at 2340 and gains the 受領印 caption.
TEST_P(RuleTest, RowRulesByFormAndKind) {
  const RuleCase& c = GetParam();
  const DisplayList& l = Page(OneKind(c.kind), c.form);
  const auto first = HLinesAt(l, 970 + kBody);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front()->x2, 2700);
  EXPECT_EQ(first.front()->pen.width, 8);
  for (int i = 1; i < c.rows; ++i) {
    const auto rule = HLinesAt(l, 970 + i * c.pitch + kBody);
    ASSERT_EQ(rule.size(), 1u) << i;
    EXPECT_EQ(rule[0]->x2, c.lastRight);
    EXPECT_EQ(rule[0]->pen.width, c.ruleWidth);
    EXPECT_EQ(rule[0]->pen.style, c.ruleStyle);
  }
  EXPECT_TRUE(HLinesAt(l, 970 + c.rows * c.pitch + kBody).empty());
  EXPECT_EQ(VLinesAt(l, 2340).empty(), c.kind == 3);
  EXPECT_EQ(FirstText(l, "受　領　印") != nullptr, c.kind == 3);
}

// The 24-line form uses solid rules of width 2, and the 36-line form uses dotted rules of width 1.
// On the receipt kind the rules stop at 2000 instead of 2700.
INSTANTIATE_TEST_SUITE_P(
    Forms, RuleTest,
    ::testing::Values(
        RuleCase{"Lines24", FullSlipForm::Lines24, 1, 120, 24, 2700, 2, PenStyle::Solid},
        RuleCase{"Lines36", FullSlipForm::Lines36, 2, 80, 36, 2700, 1, PenStyle::Dot},
        RuleCase{"Receipt24", FullSlipForm::Lines24, 3, 120, 24, 2000, 2, PenStyle::Solid},
        RuleCase{"Receipt36", FullSlipForm::Lines36, 3, 80, 36, 2000, 1, PenStyle::Dot}),
    [](const auto& info) { return std::string(info.param.name); });

// A shape width of 20 adds a dotted column at 1600 - 280 (20 × 14) and changes the item heading.
// It also widens the rule at 1854 to 8, but only on the 24-line form. Ini with an empty list takes
// the key away again, bringing back width 2 and the plain heading. The plain heading is centred in
// 1350 from 250 and in the 120-high heading band from 850.
TEST_F(FullLayoutTest, ShapeRuleWidensTheColumnRulesOfTheTwentyFourLineFormOnly) {
  Ini("PRINT.INI", {"[形状幅]=20"});
  const DisplayList& l = Page(MakeView(1));
  const auto shape = VLinesAt(l, 1600 - 280);
  ASSERT_EQ(shape.size(), 1u);
  EXPECT_EQ(shape[0]->pen.style, PenStyle::Dot);
  EXPECT_EQ(VLinesAt(l, 1854)[0]->pen.width, 8);
  EXPECT_NE(FirstText(l, "形状・寸法"), nullptr);
  EXPECT_NE(FirstText(l, "品　　 　　　名"), nullptr);

  const DisplayList& l36 = Page(MakeView(1), FullSlipForm::Lines36);
  EXPECT_EQ(VLinesAt(l36, 1854)[0]->pen.width, 2);

  Ini("PRINT.INI", {});
  const DisplayList& plain = Page(MakeView(1));
  EXPECT_EQ(VLinesAt(plain, 1854)[0]->pen.width, 2);
  EXPECT_EQ(FirstText(plain, "形状・寸法"), nullptr);
  const DrawOp* item = FirstText(plain, "品　　  　　　　　名");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->x1, static_cast<int>((1350.0 - WidthOf(*item)) / 2 + 250));
  EXPECT_EQ(item->y1, Centred(*item, 850, 120) + kBody);
}

// Column 2 is the name, 5 the quantity, 7 the unit price and 9 the amount. Numbers gain thousands
// separators, and negatives print with ▲: "-2000" becomes "▲2,000". Quantity, price and amount are
// right-aligned at 1834, 2320 and 2670. Row 2 is centred in the band from 1090 (970 + 120). The
// unit is centred in the 146 pixels from 1854.
TEST_F(FullLayoutTest, LineRowPrintsEachColumnInItsPlace) {
  SmallSlipView v = MakeView(2);
  v.grid[2][5] = "-3";
  v.grid[2][7] = "980.5";
  v.grid[2][9] = "-2000";
  v.grid[1][5] = "1234.5";
  const DisplayList& l = Page(v);
  const DrawOp* name = FirstText(l, "R01");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->x1, 260);
  EXPECT_EQ(name->y1, Centred(*name, 970, 120) + kBody);
  EXPECT_EQ(name->font.name, sj("ＭＳＰ ゴシック"));
  EXPECT_EQ(name->font.size, 10);
  const DrawOp* qty = FirstText(l, "1,234.5");
  ASSERT_NE(qty, nullptr);
  EXPECT_EQ(qty->x1 + WidthOf(*qty), 1834);
  EXPECT_EQ(qty->font.size, 12);
  const DrawOp* neg = FirstText(l, "▲3");
  ASSERT_NE(neg, nullptr);
  EXPECT_EQ(neg->y1, Centred(*neg, 1090, 120) + kBody);
  const DrawOp* price = FirstText(l, "980.5");
  ASSERT_NE(price, nullptr);
  EXPECT_EQ(price->x1 + WidthOf(*price), 2320);
  const DrawOp* amount = FirstText(l, "▲2,000");
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->x1 + WidthOf(*amount), 2670);
  const DrawOp* unit = FirstText(l, "個");
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->x1, static_cast<int>((146.0 - WidthOf(*unit)) / 2 + 1854));
  // The first row's amount prints as a whole number without padding.
  EXPECT_NE(FirstText(l, "100"), nullptr);
}

// An indented name keeps its lead spaces. Sixty full-width characters do not fit even at the floor
// size, so the name is split into two ops, and the first part stays within 1320 pixels.
TEST_F(FullLayoutTest, IndentedAndLongNames) {
  SmallSlipView v = MakeView(2);
  v.grid[1][2] = sj("　　ボルト");
  std::string longName;
  for (int i = 0; i < 60; ++i) longName += sj("Ｗ");
  v.grid[2][2] = longName;
  const DisplayList& l = Page(v);
  // Too long even at 8 points: two lines at 8 points, 15 and 65 below the row top.
  ExpectIndentedAndSplitNames(l, 1090 + kBody, longName);
  const std::vector<const DrawOp*> parts = WideNameParts(l);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_LE(WidthOf(*parts[0]), 1320);
}

// A data text size set below the floor (8 points, 6 on the 36-line form): a name that fits at
// the floor stands on one line at the floor size, never vanishes; one too long is still split.
struct FloorCase {
  const char* name;
  FullSlipForm form;
  // floor is the expected point size. firstLine and secondLine give how far below the top of the
  // second row the two parts of a split name stand, and they scale with the 120 or 80 row height.
  int floor, rowHeight, firstLine, secondLine;
};

class FullFloorTest : public FullLayoutTest, public ::testing::WithParamInterface<FloorCase> {};

// Data text size 4 is below both floors. The short name must come out as exactly one op at the
// floor size. The 90-character name splits into two floor-size parts that together give back every
// byte.
TEST_P(FullFloorTest, FittingNameOnOneLineAtTheFloor) {
  const FloorCase& c = GetParam();
  Ini("PRINT.INI", {"[ﾃﾞｰﾀ文字ﾌｫﾝﾄSIZE]=4"});
  SmallSlipView v = MakeView(2);
  v.grid[1][2] = sj("六角ボルト");
  std::string longName;
  for (int i = 0; i < 90; ++i) longName += sj("Ｗ");
  v.grid[2][2] = longName;
  const DisplayList& l = Page(v, c.form);
  const auto name = TextOps(l, "六角ボルト");
  ASSERT_EQ(name.size(), 1u);
  EXPECT_EQ(name[0]->font.size, c.floor);
  EXPECT_EQ(name[0]->x1, 260);
  EXPECT_EQ(name[0]->y1, Centred(*name[0], 970, c.rowHeight) + kBody);
  const std::vector<const DrawOp*> parts = WideNameParts(l);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0]->font.size, c.floor);
  EXPECT_EQ(parts[0]->y1, 970 + c.rowHeight + c.firstLine + kBody);
  EXPECT_EQ(parts[1]->y1, 970 + c.rowHeight + c.secondLine + kBody);
  EXPECT_EQ(parts[0]->text + parts[1]->text, longName);
}

INSTANTIATE_TEST_SUITE_P(Forms, FullFloorTest,
                         ::testing::Values(FloorCase{"TwentyFour", FullSlipForm::Lines24, 8, 120, 15, 65},
                                           FloorCase{"ThirtySix", FullSlipForm::Lines36, 6, 80, 7, 42}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- totals box ---------------------------------------------------------------------------------

struct TotalsCase {
  const char* name;
  TaxKind tax;
  int kind;
  std::vector<std::string> ini;
  std::vector<std::string> amounts;  // column 9 of rows 1..
  std::vector<const char*> texts;    // expected figures left to right (1760, 2210, 2670)
  // These are single-character box captions, each found on one of the two text rows of the totals
  // box.
  std::vector<const char*> captions;
};

class FullTotalsTest : public FullLayoutTest, public ::testing::WithParamInterface<TotalsCase> {};

// Every text on the figure row is collected in drawing order. Columns 9 and 10 of each row both
// get the case amount. Fewer figures take the rightmost edges: first = 3 - count, so a single
// figure must end at 2670.
TEST_P(FullTotalsTest, FiguresByTaxKindAndSign) {
  const TotalsCase& c = GetParam();
  Ini("PRINT.INI", c.ini);
  SmallSlipView v = OneKind(c.kind, static_cast<int>(c.amounts.size()));
  v.taxKind = c.tax;
  for (size_t i = 0; i < c.amounts.size(); ++i) {
    v.grid[i + 1][9] = c.amounts[i];
    v.grid[i + 1][10] = c.amounts[i];
  }
  const DisplayList& l = Page(v);
  std::vector<const DrawOp*> figures;
  for (const DrawOp& op : l.ops)
    if (op.kind == DrawKind::TextOut && op.y1 == 3880 + kBody) figures.push_back(&op);
  ASSERT_EQ(figures.size(), c.texts.size());
  const int edges[] = {1760, 2210, 2670};
  const size_t first = 3 - c.texts.size();
  for (size_t i = 0; i < figures.size(); ++i) {
    EXPECT_EQ(figures[i]->text, sj(c.texts[i]));
    EXPECT_EQ(figures[i]->x1 + WidthOf(*figures[i]), edges[first + i]);
  }
  for (const char* cap : c.captions) {
    const DrawOp* op = FirstText(l, cap);
    ASSERT_NE(op, nullptr) << cap;
    EXPECT_TRUE(op->y1 == 3858 + kBody || op->y1 == 3908 + kBody);
  }
}

// Added: 10000 gives tax 500 and a total of \10,500, with the subtotal padded to ten characters.
// Included: 10500 splits back into 10,000 and 500, and kind 4 with [かっこ]=1 brackets the tax, while
// kind 5 never does. Negatives carry ▲ on every figure. Exempt sums 700 and -200 into one figure,
// \500. A zero sum prints nothing. Kind 6 prints captions but no figures.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FullTotalsTest,
    ::testing::Values(
        TotalsCase{"Added", kTaxAdded, 1, {}, {"10000"}, {"    10,000", "500", "\\10,500"},
                   {"抜", "額", "込"}},
        TotalsCase{"Included", kTaxIncluded, 2, {"[内税表示]=1"}, {"10500"},
                   {"    10,000", "       500", "\\10,500"}, {"内", "込"}},
        TotalsCase{"IncludedBrackets", kTaxIncluded, 4, {"[かっこ]=1", "[合計印刷]=1"}, {"10500"},
                   {"    10,000", "(       500 )", "\\10,500"}, {"合", "計", "額"}},
        TotalsCase{"OrderNeverBracketed", kTaxIncluded, 5, {"[かっこ]=1"}, {"10500"},
                   {"    10,000", "       500", "\\10,500"}, {}},
        TotalsCase{"AddedNegative", kTaxAdded, 1, {}, {"-3000"}, {"▲3,000", "▲150", "\\▲3,150"},
                   {}},
        TotalsCase{"Exempt", kTaxExempt, 2, {}, {"700", "-200"}, {"\\500"}, {"合", "計"}},
        TotalsCase{"Zero", kTaxAdded, 1, {}, {"100", "-100"}, {}, {}},
        TotalsCase{"QuoteRequestNoFigures", kTaxExempt, 6, {}, {"700"}, {}, {"抜", "額", "込"}}),
    [](const auto& info) { return std::string(info.param.name); });

// With ZeroPrint set, a total of 0 still prints as \0 rather than being left blank.
TEST_F(FullLayoutTest, ZeroPrintShowsZeroFigures) {
  SmallSlipView v = MakeView(1);
  v.grid[1][9] = "0";
  v.ZeroPrint = 1;
  const DisplayList& l = Page(v);
  EXPECT_NE(FirstText(l, "\\0"), nullptr);
}

// The receipt kind draws no totals box and no amounts at all. A tax-exempt kind 1 page keeps the
// total box from 2340 and the caption box from 2240, but has no box starting at 1340.
TEST_F(FullLayoutTest, ReceiptHasNoTotalsBoxAndExemptHasTwo) {
  const DisplayList& receipt = Page(OneKind(3));
  EXPECT_EQ(RoundRectAt(receipt, 2340, 3850 + kBody, 2700, 3970 + kBody), nullptr);
  EXPECT_EQ(FirstText(receipt, "100"), nullptr);  // no amounts

  SmallSlipView v = OneKind(1);
  v.taxKind = kTaxExempt;
  const DisplayList& exempt = Page(v);
  EXPECT_NE(RoundRectAt(exempt, 2340, 3850 + kBody, 2700, 3970 + kBody), nullptr);
  EXPECT_NE(RoundRectAt(exempt, 2240, 3850 + kBody, 2340, 3970 + kBody), nullptr);
  EXPECT_EQ(RoundRectAt(exempt, 1340, 3850 + kBody, 1440, 3970 + kBody), nullptr);
}

// On kind 5, the cost columns replace the selling amount "100" of each row.
TEST_F(FullLayoutTest, PurchaseOrderPrintsCosts) {
  const DisplayList& l = Page(OneKind(5, 2));
  EXPECT_EQ(TextOps(l, "60").size(), 4u);  // unit cost and cost amount of two rows
  EXPECT_TRUE(TextOps(l, "100").empty());
}

// --- bank block and punch mark ------------------------------------------------------------------

struct BankCase {
  const char* name;
  std::vector<std::string> ini;
  // These are the bank lines expected from top to bottom, all at the case's point size.
  std::vector<const char*> lines;
  int size;
};

class FullBankTest : public FullLayoutTest, public ::testing::WithParamInterface<BankCase> {};

// The block starts at 3860 + kBody, and each line starts at x 250 and stands directly under the
// one before it (y grows by that line's height). With both holders named there are four lines, and
// they drop to size 6.
TEST_P(FullBankTest, LinesUnderTheTotalsBox) {
  const BankCase& c = GetParam();
  Ini("PRINT.INI", c.ini);
  const DisplayList& l = Page(OneKind(2));
  int y = 3860 + kBody;
  for (const char* line : c.lines) {
    const DrawOp* op = FirstText(l, line);
    ASSERT_NE(op, nullptr) << line;
    EXPECT_EQ(op->x1, 250);
    EXPECT_EQ(op->y1, y);
    EXPECT_EQ(op->font.size, c.size);
    y += HeightOf(*op);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullBankTest,
    ::testing::Values(
        BankCase{"One", {"[振込先]=A銀行", "[口座番号]=123", "[名義]=ベル"}, {"A銀行　123", "ベル"}, 9},
        BankCase{"SecondBank",
                 {"[振込先]=A銀行", "[口座番号]=1", "[名義]=ベル", "[振込先2]=B銀行", "[口座番号2]=2"},
                 {"A銀行　1", "B銀行　2", "ベル"},
                 9},
        BankCase{"Both",
                 {"[振込先]=A銀行", "[口座番号]=1", "[名義]=ベル", "[振込先2]=B銀行",
                  "[口座番号2]=2", "[名義2]=モラン"},
                 {"A銀行　1", "ベル", "B銀行　2", "モラン"},
                 6}),
    [](const auto& info) { return std::string(info.param.name); });

// Kind 1 prints no bank block even when the bank keys are set.
TEST_F(FullLayoutTest, DeliveryNoteHasNoBankBlock) {
  Ini("PRINT.INI", {"[振込先]=A銀行", "[口座番号]=123"});
  EXPECT_EQ(FirstText(Page(OneKind(1)), "A銀行　123"), nullptr);
}

// A punch position of -2.5 moves the mark up 35 pixels from 2033 (again 14 per unit). The x base
// of 3 does not move it, as it still spans 0 to 110, dotted and black.
TEST_F(FullLayoutTest, PunchMarkAtHalfThePageHeight) {
  Ini("PRINT.INI", {"[パンチ穴線]=1", "[パンチ穴位置3]=-2.5", "[24/36xBase]=3"});
  const DisplayList& l = Page(MakeView(1));
  const auto mark = HLinesAt(l, 2033 - 35);
  ASSERT_EQ(mark.size(), 1u);
  EXPECT_EQ(mark[0]->x1, 0);
  EXPECT_EQ(mark[0]->x2, 110);
  EXPECT_EQ(mark[0]->pen.style, PenStyle::Dot);
  EXPECT_EQ(mark[0]->pen.color, 0u);
}

// An x base of 1 moves the number label right 14, and a y base of 2 moves it down 28. The 24-line
// margin file then decides the body offset: 0 puts the greeting at the header offset alone, and 4
// adds 56. Ini rewrites each file, so the second call replaces the 0.
TEST_F(FullLayoutTest, OffsetsAndMarginFileMoveHeaderAndBody) {
  Ini("PRINT.INI", {"[24/36xBase]=1", "[24/36yBase]=2"});
  Ini("24GYO_YOHAKU.INI", {"[24行伝票余白調整値]=0"});
  const DisplayList& l = Page(OneKind(1));
  EXPECT_EQ(FirstText(l, "伝票№")->y1, 137 + 28);
  EXPECT_EQ(FirstText(l, "伝票№")->x1, 2180 + 14);
  const DrawOp* g = FirstText(l, "下記の通り納品申し上げます。");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->y1, 780 + 28);  // margin 0: the body starts at the header offset
  Ini("24GYO_YOHAKU.INI", {"[24行伝票余白調整値]=4"});
  EXPECT_EQ(FirstText(Page(OneKind(1)), "下記の通り納品申し上げます。")->y1, 780 + 28 + 56);
  // The 36-line form reads its own file.
  EXPECT_EQ(FirstText(Page(OneKind(1), FullSlipForm::Lines36), "下記の通り納品申し上げます。")->y1,
            780 + 28 + 56);
}

// --- header edges -------------------------------------------------------------------------------

struct DateCase {
  const char* name;
  bool era;
  int y, m, d;
  const char* year;
  int yearX;
  const char* month;
  int monthX;
  const char* day;
  int dayX;
};

class FullDateTest : public FullLayoutTest, public ::testing::WithParamInterface<DateCase> {};

// A one-digit month or day stands 20 units right of a two-digit one, in both year forms.
TEST_P(FullDateTest, DigitsByTheirLength) {
  // Only digits on the date row (y 220) count, since texts such as "5" or "6" can also appear
  // elsewhere on the page.
  const DateCase& c = GetParam();
  Ini("PRINT.INI", {c.era ? "[年号印刷]=1" : "[年号印刷]=0"});
  SmallSlipView v = MakeView(1);
  v.DTP1 = EncodeDate(c.y, c.m, c.d);
  const DisplayList& l = Page(v);
  const std::pair<const char*, int> parts[] = {{c.year, c.yearX}, {c.month, c.monthX},
                                               {c.day, c.dayX}};
  for (const auto& [text, x] : parts) {
    const DrawOp* op = nullptr;
    for (const DrawOp* t : TextOps(l, text))
      if (t->y1 == 220) op = t;
    ASSERT_NE(op, nullptr) << text;
    EXPECT_EQ(op->x1, x) << text;
  }
  EXPECT_EQ(FirstText(l, "令和") != nullptr, c.era);
}

// EraShort against EraLong: month "3" at 2410 against "11" at 2390, and day "5" at 2560 against
// "15" at 2540. The Western year "2024" starts at 2180.
INSTANTIATE_TEST_SUITE_P(
    Dates, FullDateTest,
    ::testing::Values(DateCase{"EraShort", true, 2024, 3, 5, "6", 2230, "3", 2410, "5", 2560},
                      DateCase{"EraLong", true, 2024, 11, 15, "6", 2230, "11", 2390, "15", 2540},
                      DateCase{"Western", false, 2024, 12, 7, "2024", 2180, "12", 2390, "7", 2560}),
    [](const auto& info) { return std::string(info.param.name); });

// Twenty-five rows overflow the 24-line form, so page 1 holds the second row group and its number
// gains "-2". An OLD_NUM takes the place of the slip number, and the "A" prefix is no longer added
// to it.
TEST_F(FullLayoutTest, NumberOfTheSecondRowGroupCarriesTheGroup) {
  Ini("PRINT.INI", {"[番号付加]=A"});
  SmallSlipView v = MakeView(25);
  v.Bangou = "1001";
  EXPECT_NE(FirstText(Page(v, FullSlipForm::Lines24, 1), "A1001-2"), nullptr);
  v.OLD_NUM = "X-15";
  const DisplayList& l = Page(v, FullSlipForm::Lines24, 1);
  EXPECT_NE(FirstText(l, "X-15-2"), nullptr);
  EXPECT_EQ(FirstText(l, "AX-15-2"), nullptr);
}

struct AddresseeCase {
  const char* name;
  const char* yubin;
  const char* name2;
  const char* keisyou;
  // Each entry is a text that must be drawn and the page y of its first occurrence.
  std::vector<std::pair<const char*, int>> lines;  // text and its page y
};

class FullAddresseeTest : public FullLayoutTest,
                          public ::testing::WithParamInterface<AddresseeCase> {};

// Every case has two address lines, so the y shift caused by the second name shows on both.
TEST_P(FullAddresseeTest, LinesAndPostalMark) {
  const AddresseeCase& c = GetParam();
  SmallSlipView v = MakeView(1);
  v.YUBIN = sj(c.yubin);
  v.NAME2 = sj(c.name2);
  v.KEISYOU = sj(c.keisyou);
  v.ADD1 = sj("福岡市");
  v.ADD2 = sj("博多区");
  const DisplayList& l = Page(v);
  for (const auto& [text, y] : c.lines) {
    const DrawOp* op = FirstText(l, text);
    ASSERT_NE(op, nullptr) << text;
    EXPECT_EQ(op->y1, y) << text;
  }
}

// With one name, the address lines stand at 430 and 510. A second name pulls them up to 410 and
// 480, and puts that name at 620 with the honorific "御中". A typed 〒 is not doubled. Full-width
// digits get no mark, and an empty honorific leaves the three trailing spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, FullAddresseeTest,
    ::testing::Values(
        AddresseeCase{"OneName", "812-0011", "", "様",
                      {{"〒812-0011", 340}, {"福岡市", 430}, {"博多区", 510}, {"山田商店   様", 590}}},
        AddresseeCase{"MarkTyped", "〒812-0011", "部", "御中",
                      {{"〒812-0011", 340}, {"福岡市", 410}, {"博多区", 480}, {"部   御中", 620}}},
        AddresseeCase{"FullWidthDigits", "８１２００１１", "", "", {{"８１２００１１", 340}, {"山田商店   ", 590}}}),
    [](const auto& info) { return std::string(info.param.name); });

// An x position of 5 alone shifts the frame and name right by 70, and the frame stays at 274 while
// the name stays at 590. With [住所枠印刷]=無し, no frame is drawn even where the y key would place it,
// yet the name still takes the x shift.
TEST_F(FullLayoutTest, WindowEnvelopeSideOffsetAloneAndWithoutFrame) {
  Ini("PRINT.INI", {"[住所枠窓付き封筒用]=1", "[住所枠x位置]=5"});
  const DisplayList& l = Page(MakeView(1));
  EXPECT_NE(RoundRectAt(l, 250 + 70, 274, 1490 + 70, 760), nullptr);
  const DrawOp* name = FirstText(l, "山田商店   様");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->x1, 320 + 70);
  EXPECT_EQ(name->y1, 590);

  Ini("PRINT.INI", {"[住所枠窓付き封筒用]=1", "[住所枠x位置]=5", "[住所枠y位置]=3",
                    "[住所枠印刷]=無し"});
  const DisplayList& bare = Page(MakeView(1));
  EXPECT_EQ(RoundRectAt(bare, 250 + 70, 274 - 42, 1490 + 70, 760), nullptr);
  const DrawOp* moved = FirstText(bare, "山田商店   様");
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->x1, 320 + 70);
  EXPECT_EQ(moved->y1, 590);
}

// --- line table edges ---------------------------------------------------------------------------

TEST_F(FullLayoutTest, NumberCellsAndExemptLinesInThePageSums) {
  // A fraction such as 0.125 prints unrounded, and a negative price prints "▲1,500". Row 2 is
  // flagged exempt in column 3. The subtotal shows 200 and the total \205, but the tax is only 5,
  // so only the other row's amount was taxed.
  SmallSlipView v = MakeView(2);
  v.grid[1][5] = "0.125";
  v.grid[1][7] = "-1500";
  v.grid[2][3] = "1";  // exempt line: in the total, not in the tax base
  const DisplayList& l = Page(v);
  EXPECT_NE(FirstText(l, "0.125"), nullptr);
  EXPECT_NE(FirstText(l, "▲1,500"), nullptr);
  EXPECT_NE(FirstText(l, "       200"), nullptr);
  EXPECT_NE(FirstText(l, "5"), nullptr);
  EXPECT_NE(FirstText(l, "\\205"), nullptr);
}

struct ShapeCase {
  const char* name;
  const char* width;  // "[形状幅]="
  bool sunpou;
  // When the flag is false, M10 must not be printed anywhere on the page.
  bool shapeText;     // the cell is printed in the shape column
  int nameLimit;      // page width the item name may take before it shrinks
};

class FullShapeTest : public FullLayoutTest, public ::testing::WithParamInterface<ShapeCase> {};

// The shape cell prints at 1610 - 280 only when the column key and Sunpou are both set. The
// 24-character name then has 1350 - 280 pixels and must shrink below 10 points, whereas in the
// full 1350 it fits at 10.
TEST_P(FullShapeTest, ShapeCellOnlyWithItsColumnAndTheBox) {
  const ShapeCase& c = GetParam();
  Ini("PRINT.INI", {std::string("[形状幅]=") + c.width});
  SmallSlipView v = MakeView(1);
  v.Sunpou = c.sunpou;
  v.grid[1][4] = "M10";
  std::string name;
  for (int i = 0; i < 24; ++i) name += sj("Ｗ");  // wider than the shaped column at 10 points
  v.grid[1][2] = name;
  const DisplayList& l = Page(v);
  const DrawOp* shape = FirstText(l, "M10");
  EXPECT_EQ(shape != nullptr, c.shapeText);
  if (shape != nullptr) {
    EXPECT_EQ(shape->x1, 1610 - 280);
  }
  const DrawOp* item = nullptr;
  for (const DrawOp& op : l.ops)
    if (op.kind == DrawKind::TextOut && op.text.find(sj("Ｗ")) == 0) item = &op;
  ASSERT_NE(item, nullptr);
  EXPECT_LE(WidthOf(*item), c.nameLimit - 30);
  EXPECT_EQ(item->font.size < 10, c.shapeText);  // the name fits the full width at 10 points
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullShapeTest,
    ::testing::Values(ShapeCase{"ColumnAndBox", "20", true, true, 1350 - 280},
                      ShapeCase{"BoxUnticked", "20", false, false, 1350},
                      ShapeCase{"NoColumn", "", true, false, 1350}),
    [](const auto& info) { return std::string(info.param.name); });

// Two hundred characters cannot fit on two lines. The second line must end with the cut mark, and
// its head must continue exactly where the first part stopped.
TEST_F(FullLayoutTest, SecondLineOfASplitNameKeepsAHundredCharacters) {
  SmallSlipView v = MakeView(1);
  std::string longName;
  for (int i = 0; i < 200; ++i) longName += sj("Ｗ");
  v.grid[1][2] = longName;
  const std::vector<const DrawOp*> parts = WideNameParts(Page(v));
  ASSERT_EQ(parts.size(), 2u);
  // A hundred characters are too wide for the column even narrowed to the floor: the line shows
  // their head and the mark of the cut.
  const std::string mark = sj("…");
  const std::string& second = parts[1]->text;
  ASSERT_GT(second.size(), mark.size());
  EXPECT_EQ(second.substr(second.size() - mark.size()), mark);
  const std::string head = second.substr(0, second.size() - mark.size());
  // The strings are byte strings, so the first part's byte length gives the offset in the name
  // where the second line's head begins.
  EXPECT_EQ(head, longName.substr(parts[0]->text.size(), head.size()));
  // Narrowing has a lower bound, and the stretch never goes below kLeastStretch.
  EXPECT_GE(parts[1]->font.stretch, kLeastStretch);
}

// --- bank block and punch mark edges ------------------------------------------------------------

TEST_F(FullLayoutTest, BankBlockOnInvoicesAndOfficeCopiesOfEveryRowGroupOnly) {
  // A 25-row view gives two pages per kind. The bank line must appear on both pages for kinds 2
  // and 4, and on neither page for every other kind.
  Ini("PRINT.INI", {"[振込先]=A銀行", "[口座番号]=123"});
  for (int kind = 1; kind <= 6; ++kind) {
    SmallSlipView v = OneKind(kind, 25);
    for (int page = 0; page < 2; ++page)
      EXPECT_EQ(FirstText(Page(v, FullSlipForm::Lines24, page), "A銀行　123") != nullptr,
                kind == 2 || kind == 4)
          << kind << " " << page;
  }
}

struct BankSizeCase {
  const char* name;
  size_t bytes;  // length of the first line
  double limit;  // device pixels
  // This is the point size the canvas is left with after fitting, starting from 9.
  int size;
};

class FullBankSizeTest : public FullLayoutTest,
                         public ::testing::WithParamInterface<BankSizeCase> {};

// Long first lines step down by their byte count, then once more when one line is too wide.
TEST_P(FullBankSizeTest, SizeByLengthAndWidth) {
  // FitBankLines changes the canvas font in place. At 59 bytes it stays at 9, from 60 to 70 bytes
  // it drops to 8, and at 71 bytes it drops to 7. A width limit of 1 pixel takes one more step: 71
  // bytes gives 6 and 10 bytes gives 8. Every case yields two lines, the bank line and the holder.
  const BankSizeCase& c = GetParam();
  RecordingCanvas canvas;
  canvas.font.size = 9;
  SlipCompanySettings s;
  s.BankLine = std::string(c.bytes, '1');
  s.AccountHolder = sj("ベル");
  EXPECT_EQ(slip::FitBankLines(canvas, s, c.limit).size(), 2u);
  EXPECT_EQ(canvas.font.size, c.size);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullBankSizeTest,
    ::testing::Values(BankSizeCase{"Short", 59, 1e9, 9}, BankSizeCase{"Sixty", 60, 1e9, 8},
                      BankSizeCase{"Seventy", 70, 1e9, 8}, BankSizeCase{"SeventyOne", 71, 1e9, 7},
                      BankSizeCase{"SeventyOneTooWide", 71, 1, 6},
                      BankSizeCase{"ShortTooWide", 10, 1, 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FullLayoutTest, SecondHolderAloneGivesFourBankLines) {
  Ini("PRINT.INI", {"[振込先]=A銀行", "[口座番号]=1", "[名義]=ベル", "[口座番号2]=2", "[名義2]=モラン"});
  const DisplayList& l = Page(OneKind(4));
  int y = 3860 + kBody;
  for (const char* line : {"A銀行　1", "ベル", "　2", "モラン"}) {
    const DrawOp* op = FirstText(l, line);
    ASSERT_NE(op, nullptr) << line;
    EXPECT_EQ(op->y1, y) << line;
    EXPECT_EQ(op->font.size, 9) << line;
    y += HeightOf(*op);
  }
}

// By default the mark lies at y 2033, ends at 110 and has pen width 1. Setting the punch key to 2
// draws no mark at that height.
TEST_F(FullLayoutTest, PunchMarkOnlyForOneAndAtHalfHeightByDefault) {
  Ini("PRINT.INI", {"[パンチ穴線]=1"});
  const auto mark = HLinesAt(Page(MakeView(1)), 2033);
  ASSERT_EQ(mark.size(), 1u);
  EXPECT_EQ(mark[0]->x2, 110);
  EXPECT_EQ(mark[0]->pen.width, 1);
  Ini("PRINT.INI", {"[パンチ穴線]=2"});
  EXPECT_TRUE(HLinesAt(Page(MakeView(1)), 2033).empty());
}

// --- a page as the eye sees it ------------------------------------------------------------------

TEST_F(FullLayoutTest, PageRendersToAnImage) {
  // Every header, bank and text key is set together, along with the shape column and the punch
  // mark.
  Ini("PRINT.INI", {"[社名]=株式会社ベルモラン", "[支店]=本店", "[住所]=東京都千代田区1-2-3",
                    "[tel]=TEL 03-1234-5678", "[振込先]=みずほ銀行 本店", "[口座番号]=普通 1234567",
                    "[名義]=カ）ベルモラン", "[TEXT1]=認定事業者 第123号", "[TEXT2]=いつもありがとう",
                    "[形状幅]=20", "[パンチ穴線]=1"});
  // Twenty rows are printed as kind 2 only. They include an indented overlong name, a shape cell
  // and a negative amount.
  SmallSlipView v = MakeView(20);
  v.kinds = {false, true, false, false, false, false};
  v.grid[2][2] = sj("　特大ステンレス製六角ボルト（高強度・防錆処理済み）長さ１２０ミリ・座金付き");
  v.grid[3][4] = "M10";
  v.grid[4][9] = "-500";
  v.YUBIN = "100-0001";
  v.ADD1 = sj("東京都千代田区千代田1-1");
  for (FullSlipForm form : {FullSlipForm::Lines24, FullSlipForm::Lines36}) {
    const DisplayList& l = Page(v, form);
    // The count returned by MarkedSamples for each form's named image must exceed 1000.
    EXPECT_GT(MarkedSamples(l, form == FullSlipForm::Lines24 ? "24.png" : "36.png"), 1000);
  }
}

}  // namespace
}  // namespace vm::test
