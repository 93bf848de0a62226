// The drawing of one small slip on the virtual printer (scale 1: LogicalPage units are device
// pixels): title and frames, number and date, sender block, table, line rows, totals, bank box.
#include <QImage>

#include "slip_fixture.h"

namespace vm::test {
namespace {

// Each Page call replaces pp_ with a new preview, and the returned list is read from that preview.
// Tests that record twice therefore read what they need from the first page before calling Page
// again; ShapeNarrowsTheNameOnlyWhenShown copies narrowSize before its second call.
class SlipLayoutTest : public SlipPrintTest {
 protected:
  // Records the view and returns the first page.
  const DisplayList& Page(const SmallSlipView& v, SmallSlipForm form = SmallSlipForm::FiveLine) {
    // A new preview for every record means PageCount and GetPage(0) see only this record's pages,
    // never pages left from an earlier call in the same test.
    pp_ = std::make_unique<TPrintPreview>();
    const SmallSlipOutcome out = Record(*pp_, v, form);
    // These checks are EXPECT rather than ASSERT because gtest's ASSERT returns early and so only
    // works in functions that return void; this helper returns a reference. Unlike the edge
    // fixture, it also requires the setup stage to pass.
    EXPECT_TRUE(out.setupPassed);
    EXPECT_FALSE(out.failed) << out.error;
    EXPECT_GE(pp_->PageCount(), 1);
    return pp_->GetPage(0).List();
  }
  std::unique_ptr<TPrintPreview> pp_;
};

// The shortest run of "Ｗ" wider than `wide` at size a that still fits `fit` at size b, in the
// item-name face on the virtual printer.
std::string NameWiderAt(int a, int wide, int b, int fit) {
  // Only the face is set here; the size changes on every measurement because the same run is
  // measured at two sizes.
  CanvasFont f;
  f.name = sj("ＭＳＰ ゴシック");
  std::string s;
  // Each pass appends one more character, so the widths only grow and the first run that meets
  // both limits is the shortest one. The cap of 200 characters bounds the search.
  for (int i = 0; i < 200; ++i) {
    s += sj("Ｗ");
    f.size = a;
    // The font size and the pixel size passed to MeasureTextWidth must agree, so f.size is set
    // just before each call. FontPixels(size, 360) is the same conversion the shrink test uses to
    // measure a name one point larger.
    const int wa = MeasureTextWidth(f, FontPixels(a, 360), s);
    f.size = b;
    const int wb = MeasureTextWidth(f, FontPixels(b, 360), s);
    // Example: NameWiderAt(10, 1040, 10, 1320) measures at a single size and returns a run whose
    // 10-point width lies between 1041 and 1320 pixels.
    if (wa > wide && wb <= fit) return s;
  }
  // ADD_FAILURE marks the test failed but still returns, so the caller goes on with the longest
  // run tried and its own checks still report.
  ADD_FAILURE() << "no such name";
  return s;
}

// --- title and frames ---------------------------------------------------------------------------

class TitleTest : public SlipLayoutTest, public ::testing::WithParamInterface<TitleCase> {};

// The rules for title and frame come from the shared ExpectTitleAndFrame helper, given the case's
// ini lines, kind, expected title text and colour. This test adds only the frame's corner value.
TEST_P(TitleTest, TitleCentredOverTheAddressFrameInKindColour) {
  const TitleCase& c = GetParam();
  Ini("PRINT.INI", c.ini);
  const DisplayList& l = Page(OneKind(c.kind));
  const DrawOp* frame = ExpectTitleAndFrame(l, c);
  ASSERT_NE(frame, nullptr);
  // x3 on a round-rect op holds the corner rounding: NoAddressFrameWhenSwitchedOff sets [角丸]=12
  // and reads 12 there. No case here sets that key, so 30 is the value without it.
  EXPECT_EQ(frame->x3, 30);
}

// Each case names a kind, its ini lines, the title expected and its colour. InvoiceBadColour shows
// that a colour value that is no number falls back to the kind's own colour. The two kind-5 cases
// show that the order title comes from [注文書] when that key is given.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TitleTest,
    ::testing::Values(TitleCase{"Delivery", 1, {"[納品書]="}, "納　品　書", 0x008000},
                      TitleCase{"InvoiceRed", 2, {"[請求書色]=255"}, "請　求　書", 255},
                      TitleCase{"InvoiceBadColour", 2, {"[請求書色]=abc"}, "請　求　書", 0x800000},
                      TitleCase{"Receipt", 3, {}, "受　領　書", 0x4080FF},
                      TitleCase{"OfficeCopy", 4, {}, "伝　票　控", 0},
                      TitleCase{"OrderCaption", 5, {"[発注書色]=123"}, "発注書", 123},
                      TitleCase{"OrderTitleKey", 5, {"[注文書]=注文書"}, "注文書", 0x800000},
                      TitleCase{"QuoteRequest", 6, {}, "見積依頼書", 0x008000}),
    [](const auto& info) { return std::string(info.param.name); });

// Switching the frame off removes only the address frame. The table frame still takes its corner
// rounding from [角丸] and its pen width from [枠太さ], so those keys are checked here too.
TEST_F(SlipLayoutTest, NoAddressFrameWhenSwitchedOff) {
  Ini("PRINT.INI", {"[住所枠印刷]=無し", "[角丸]=12", "[枠太さ]=5"});
  const DisplayList& l = Page(MakeView(1));
  // The first rectangle is the address frame, checked for absence; the second is the table frame.
  EXPECT_EQ(RoundRectAt(l, 250, 274, 1490, 760), nullptr);
  const DrawOp* table = RoundRectAt(l, 250, 830, 2700, 1550);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->x3, 12);
  EXPECT_EQ(table->pen.width, 5);
}

TEST_F(SlipLayoutTest, WindowEnvelopeMovesTitleFrameTopAndAddressee) {
  Ini("PRINT.INI", {"[住所枠窓付き封筒用]=1", "[住所枠x位置]=4", "[住所枠y位置]=-5",
                    "[住所文字y位置]=2"});
  const DisplayList& l = Page(MakeView(1));
  const DrawOp* t = FirstText(l, "納　品　書");
  ASSERT_NE(t, nullptr);
  // The title is centred in a span 690 − 56 pixels wide that starts at the frame's moved right
  // edge. The expected offsets are 14 times each setting: x 4 gives 56, y −5 gives 70 (downward),
  // and text y 2 gives 28.
  EXPECT_EQ(t->x1, static_cast<int>((690.0 - 56 - WidthOf(*t)) / 2 + (1490 + 56)));
  EXPECT_EQ(t->y1, 110);
  // Both side edges shift right by 56 and the top drops by 70, but the bottom stays at 760, so the
  // frame becomes shorter.
  EXPECT_NE(RoundRectAt(l, 250 + 56, 274 + 70, 1490 + 56, 760), nullptr);
  const DrawOp* name = FirstText(l, "山田商店   様");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->x1, 320 + 56);
  EXPECT_EQ(name->y1, 590 + 28);
}

// With the envelope option on and x set to 4, a y setting of 0 still leaves the frame at its plain
// rectangle, with neither side moved.
TEST_F(SlipLayoutTest, WindowEnvelopeWithoutHeightKeepsThePlainFrame) {
  Ini("PRINT.INI", {"[住所枠窓付き封筒用]=1", "[住所枠x位置]=4", "[住所枠y位置]=0"});
  EXPECT_NE(RoundRectAt(Page(MakeView(1)), 250, 274, 1490, 760), nullptr);
}

// --- number, date and addressee -----------------------------------------------------------------

TEST_F(SlipLayoutTest, SlipNumberCarriesPrefixAndRowGroup) {
  // A number size of 14 and data colour 255 must reach the slip number, while its label keeps the
  // kind's colour and its own size.
  Ini("PRINT.INI", {"[番号付加]=A-", "[データ文字色]=255", "[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]=14"});
  // Six rows do not fit one five-line slip, so a second slip is drawn 1950 pixels lower and its
  // number gets the "-2" group suffix.
  const DisplayList& l = Page(MakeView(6));
  const DrawOp* first = FirstText(l, "A-123");
  const DrawOp* second = FirstText(l, "A-123-2");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->x1, 2360);
  EXPECT_EQ(first->y1, 137);
  EXPECT_EQ(second->y1, 1950 + 137);
  EXPECT_EQ(first->font.color, 255u);
  EXPECT_EQ(first->font.size, 14);
  // Label: 11 points on the upper 5-line slip, 10 on the lower.
  const auto labels = TextOps(l, "伝票№");
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0]->font.size, 11);
  EXPECT_EQ(labels[1]->font.size, 10);
  EXPECT_EQ(labels[0]->font.color, 0x008000u);
}

// A former number replaces the slip number and skips the [番号付加] prefix, but the row-group suffix
// "-2" is still added on the second slip.
TEST_F(SlipLayoutTest, FormerNumberReplacesNumberWithoutPrefix) {
  Ini("PRINT.INI", {"[番号付加]=A-"});
  SmallSlipView v = MakeView(6);
  v.OLD_NUM = "77";
  const DisplayList& l = Page(v);
  EXPECT_NE(FirstText(l, "77"), nullptr);
  EXPECT_NE(FirstText(l, "77-2"), nullptr);
  EXPECT_EQ(FirstText(l, "A-123"), nullptr);
}

// A date to encode, the era switch, and for each of year, month and day the text expected and its
// left x.
struct DateCase {
  const char* name;
  int y, m, d;
  bool era;
  const char* year;
  int yearX;
  const char* month;
  int monthX;
  const char* day;
  int dayX;
};

class DateTest : public SlipLayoutTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(DateTest, DigitsPlacedByTheirCount) {
  const DateCase& c = GetParam();
  // "01" is used as the off value because only an exact "1" switches the era on; any other text
  // leaves it off.
  if (c.era) Ini("PRINT.INI", {"[年号印刷]=1"});
  else Ini("PRINT.INI", {"[年号印刷]=01"});
  SmallSlipView v = MakeView(1);
  v.DTP1 = EncodeDate(c.y, c.m, c.d);
  const DisplayList& l = Page(v);
  // The x depends on the digit count. "9" stands at 2410 and "10" at 2390, so a one-digit value
  // moves 20 pixels right; the day does the same (25 at 2540, 5 at 2560). The era year "6" for
  // 2024 stands at 2230.
  for (auto [text, x] : {std::pair{c.year, c.yearX}, {c.month, c.monthX}, {c.day, c.dayX}}) {
    const DrawOp* op = FirstText(l, text);
    ASSERT_NE(op, nullptr) << text;
    EXPECT_EQ(op->x1, x) << text;
    EXPECT_EQ(op->y1, 220) << text;
  }
  // The era name is drawn only when the era switch is on.
  EXPECT_EQ(FirstText(l, "令和") != nullptr, c.era);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, DateTest,
    ::testing::Values(DateCase{"September25", 2024, 9, 25, false, "2024", 2180, "9", 2410, "25", 2540},
                      DateCase{"October5", 2024, 10, 5, false, "2024", 2180, "10", 2390, "5", 2560},
                      DateCase{"EraYear", 2024, 9, 5, true, "6", 2230, "9", 2410, "5", 2560}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlipLayoutTest, NoDateKeepsTheUnitCharacters) {
  SmallSlipView v = MakeView(1);
  // With DATE_CHECK set, no year, month or day digits are drawn, but the three unit characters
  // stay at their fixed x.
  v.DATE_CHECK = true;
  const DisplayList& l = Page(v);
  EXPECT_EQ(FirstText(l, "2024"), nullptr);
  EXPECT_EQ(FirstText(l, "25"), nullptr);
  for (auto [t, x] : {std::pair{"年", 2300}, {"月", 2450}, {"日", 2600}}) {
    const DrawOp* op = FirstText(l, t);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->x1, x);
  }
}

// With a second name present, the first name stands alone at 550 and the honorific follows the
// second name at 620, below it.
TEST_F(SlipLayoutTest, AddresseeLayoutFollowsSecondNameAndPostalCodeLength) {
  SmallSlipView v = MakeView(1);
  v.YUBIN = "123-4567";
  v.ADD1 = sj("東京都");
  v.NAME2 = sj("経理部");
  const DisplayList& l = Page(v);
  // An 8-byte postal code gets the postal mark put in front of it.
  const DrawOp* zip = FirstText(l, "〒123-4567");
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(zip->x1, 300);
  EXPECT_EQ(zip->y1, 340);
  EXPECT_EQ(FirstText(l, "東京都")->y1, 410);
  EXPECT_EQ(FirstText(l, "山田商店")->y1, 550);
  EXPECT_EQ(FirstText(l, "経理部   様")->y1, 620);

  // Text longer than 8 bytes is taken as already carrying its mark, so nothing is added and no
  // doubled mark appears.
  v.YUBIN = sj("〒123-4567");  // over 8 bytes: printed as typed
  const DisplayList& l2 = Page(v);
  EXPECT_NE(FirstText(l2, "〒123-4567"), nullptr);
  EXPECT_EQ(FirstText(l2, "〒〒123-4567"), nullptr);
}

// [DATA色] is used only when [データ文字色] is absent; when both are set, [データ文字色] wins.
TEST_F(SlipLayoutTest, DataColourFallsBackToTheDialogKey) {
  Ini("PRINT.INI", {"[DATA色]=255"});
  EXPECT_EQ(FirstText(Page(MakeView(1)), "123")->font.color, 255u);
  Ini("PRINT.INI", {"[データ文字色]=65280", "[DATA色]=255"});
  EXPECT_EQ(FirstText(Page(MakeView(1)), "123")->font.color, 65280u);
}

// --- sender block -------------------------------------------------------------------------------

TEST_F(SlipLayoutTest, SenderLinesAtTheirBasePlacesAndOffsets) {
  // [社名TOP]=-3 shifts the company line from its base place to y 318. A fax size that is no number
  // falls back to 11 points.
  Ini("PRINT.INI", {"[社名]=ACME", "[社名TOP]=-3", "[支店]=BR", "[支店FONT]=ＭＳ 明朝", "[fax]=FAX1",
                    "[faxSIZE]=x"});
  const DisplayList& l = Page(MakeView(1));
  const DrawOp* co = FirstText(l, "ACME");
  ASSERT_NE(co, nullptr);
  EXPECT_EQ(co->x1, 1700);
  // The company name defaults to bold, 15 points, in the gothic face, and these defaults stand
  // unless keys override them.
  EXPECT_EQ(co->y1, 318);
  EXPECT_TRUE(co->font.bold);
  EXPECT_EQ(co->font.size, 15);
  EXPECT_EQ(co->font.name, sj("ＭＳ ゴシック"));
  const DrawOp* fax = FirstText(l, "FAX1");
  ASSERT_NE(fax, nullptr);
  EXPECT_EQ(fax->y1, 740);
  EXPECT_FALSE(fax->font.bold);
  EXPECT_EQ(fax->font.size, 11);
  EXPECT_EQ(fax->font.name, sj("ＭＳ 明朝"));  // the branch font serves the lines below it
}

// TEXT1 (16 half-width letters) is wider than TEXT2 (3 full-width letters), so TEXT2 is drawn one
// character at a time with equal gaps and spans TEXT1's width.
TEST_F(SlipLayoutTest, NarrowerFreeTextIsSpreadOverTheWiderOne) {
  Ini("PRINT.INI", {"[TEXT1]=ABCDEFGHIJKLMNOP", "[TEXT2]=ＡＢＣ", "[TEXT2LEFT]=1"});
  const DisplayList& l = Page(MakeView(1));
  const DrawOp* t1 = FirstText(l, "ABCDEFGHIJKLMNOP");
  ASSERT_NE(t1, nullptr);
  EXPECT_EQ(t1->font.size, 6);
  const DrawOp* a = FirstText(l, "Ａ");
  const DrawOp* b = FirstText(l, "Ｂ");
  const DrawOp* c = FirstText(l, "Ｃ");
  ASSERT_TRUE(a && b && c);
  const int W = WidthOf(*t1);
  const int w = MeasureTextWidth(a->font, a->fontPixels, sj("ＡＢＣ"));
  // Three characters leave two gaps, so the spare width W − w is halved. Integer division drops
  // any odd pixel.
  const int gap = (W - w) / 2;
  // [TEXT2LEFT]=1 moves the start from the base 1700 to 1714, which is 14 pixels per unit.
  EXPECT_EQ(a->x1, 1714);
  EXPECT_EQ(b->x1, 1714 + WidthOf(*a) + gap);
  EXPECT_EQ(c->x1, b->x1 + WidthOf(*b) + gap);
  EXPECT_EQ(c->y1, 320);
}

// A single character has no gaps to spread into, so "Z" is drawn whole at the base x even though
// TEXT1 is wider.
TEST_F(SlipLayoutTest, OneCharacterFreeTextIsDrawnWhole) {
  Ini("PRINT.INI", {"[TEXT1]=ABCDEFGH", "[TEXT2]=Z"});
  const DisplayList& l = Page(MakeView(1));
  const DrawOp* z = FirstText(l, "Z");
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->x1, 1700);
  EXPECT_EQ(z->y1, 320);
}

// The 40 by 20 bitmap is drawn at its own size. [ロゴLEFT]=2 gives x 1728 and [ロゴTOP]=-1 gives y
// 186.
TEST_F(SlipLayoutTest, LogoDrawnUnscaledAtItsPlace) {
  SmallSlipView v = MakeView(1);
  v.LogoBitmap = QImage(40, 20, QImage::Format_RGB32);
  v.LogoBitmap.fill(Qt::red);
  Ini("PRINT.INI", {"[ロゴLEFT]=2", "[ロゴTOP]=-1"});
  const auto draws = Ops(Page(v), DrawKind::Draw);
  ASSERT_EQ(draws.size(), 1u);
  // Exactly one Draw op must exist, so the logo is drawn once per slip.
  EXPECT_EQ(draws[0]->x1, 1728);
  EXPECT_EQ(draws[0]->y1, 186);
  EXPECT_EQ(draws[0]->x2 - draws[0]->x1, 40);
}

// --- greeting, table and headings ---------------------------------------------------------------

TEST_F(SlipLayoutTest, ReceiptTableKeepsTheStampBoxOpen) {
  // The receipt kind shows its own greeting and a stamp heading, but no unit-price heading.
  const DisplayList& l = Page(OneKind(3));
  EXPECT_NE(FirstText(l, "下記の通り納品致しました。"), nullptr);
  EXPECT_NE(FirstText(l, "受　領　印"), nullptr);
  EXPECT_EQ(FirstText(l, "単　価"), nullptr);
  std::vector<int> rowEnds;
  for (const DrawOp* op : Ops(l, DrawKind::LineTo))
    if (op->y1 == op->y2 && op->x1 == 250) rowEnds.push_back(op->x2);
  // The horizontal rules starting at 250 are the heading rule across the full width (to 2700) and
  // four row rules that stop at 2000. This leaves the right side open for the stamp.
  EXPECT_EQ(rowEnds, (std::vector<int>{2700, 2000, 2000, 2000, 2000}));
  // No vertical rule runs at x 2340, so the stamp box is not divided.
  for (const DrawOp* op : Ops(l, DrawKind::LineTo)) EXPECT_NE(op->x1 == 2340 && op->x2 == 2340, true);
}

// The seven-line form makes the table 1790 deep. [形状幅]=20 gives a 280-pixel shape column (20 × 14)
// that ends at x 1600.
TEST_F(SlipLayoutTest, SevenLineTableAndShapeColumn) {
  Ini("PRINT.INI", {"[形状幅]=20"});
  const DisplayList& l = Page(MakeView(1), SmallSlipForm::SevenLine);
  EXPECT_NE(RoundRectAt(l, 250, 830, 2700, 1790), nullptr);
  std::vector<int> rows;
  const DrawOp* dotted = nullptr;
  for (const DrawOp* op : Ops(l, DrawKind::LineTo)) {
    if (op->y1 == op->y2 && op->x1 == 250) rows.push_back(op->y1);
    // The shape column's left border is dotted and starts at 1600 − 280.
    if (op->x1 == 1600 - 280 && op->pen.style == PenStyle::Dot) dotted = op;
  }
  // The heading rule at 950 is followed by six row rules, each 120 below the last.
  EXPECT_EQ(rows, (std::vector<int>{950, 1070, 1190, 1310, 1430, 1550, 1670}));
  ASSERT_NE(dotted, nullptr);
  EXPECT_EQ(dotted->y2, 1790);
  const DrawOp* shape = FirstText(l, "形状・寸法");
  ASSERT_NE(shape, nullptr);
  // The shape heading is centred in its 280-wide column, and the item heading is centred in the
  // narrowed name span from 250.
  EXPECT_EQ(shape->x1, static_cast<int>((280 - WidthOf(*shape)) / 2.0 + 1600 - 280));
  const DrawOp* item = FirstText(l, "品　　 　　　名");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->x1, static_cast<int>((1350.0 - 280 - WidthOf(*item)) / 2 + 250));
}

struct GreetingCase {
  const char* name;
  int kind;
  const char* caption;
  // An empty greeting means no greeting is expected.
  const char* greeting;  // empty: none
};

class GreetingTest : public SlipLayoutTest, public ::testing::WithParamInterface<GreetingCase> {};

// Purchase orders (kind 5) and quote requests (kind 6) take their greeting from the slip's
// caption; the other kinds take it from the kind alone.
TEST_P(GreetingTest, GreetingByKindAndCaption) {
  const GreetingCase& c = GetParam();
  SmallSlipView v = OneKind(c.kind);
  if (c.kind == 5) v.HATYUUCaption = sj(c.caption);
  if (c.kind == 6) v.IRAICaption = sj(c.caption);
  const DisplayList& l = Page(v);
  int found = 0;
  for (const DrawOp& op : l.ops)
    if (op.kind == DrawKind::TextOut && op.x1 == 300 && op.y1 == 770) {
      ++found;
      EXPECT_EQ(utf8(op.text), c.greeting);
    }
  EXPECT_EQ(found, std::string(c.greeting).empty() ? 0 : 1);
}

// OrderSpaced shows that a caption with spaces still selects the order greeting. OtherCaption
// shows that an unmatched caption draws no greeting at all.
INSTANTIATE_TEST_SUITE_P(
    Greetings, GreetingTest,
    ::testing::Values(GreetingCase{"OfficeCopy", 4, "", "下記の通り納品申し上げます。"},
                      GreetingCase{"Invoice", 2, "", "下記の通り請求申し上げます。"},
                      GreetingCase{"OrderSpaced", 5, "発 注 書", "下記の通り発注いたします。"},
                      GreetingCase{"Purchase", 5, "注文書", "下記の通り注文いたします。"},
                      GreetingCase{"OtherCaption", 5, "新発注書", ""},
                      GreetingCase{"Quote", 6, "見積り依頼書", "下記項目の見積をお願い致します。"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- line rows ----------------------------------------------------------------------------------

TEST_F(SlipLayoutTest, LineRowNumbersRightAlignedWithTriangleNegatives) {
  SmallSlipView v = MakeView(0);
  // Grid columns used here: 2 name, 5 quantity, 6 unit, 7 price, 9 amount. Negative values are
  // given with a minus sign.
  v.grid[1] = {"1", "", sj("ボルト"), "", "", "-2.5", sj("本"), "-1200", "", "-12345", "", ""};
  v.grid[2] = {"2", "", "B", "", "", "1234.125", "", "350.5", "", "1234.6", "", ""};
  v.LastDataRow = 2;
  const DisplayList& l = Page(v);
  const DrawOp* name = FirstText(l, "ボルト");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->x1, 260);
  EXPECT_EQ(name->y1, CentredRowY(*name, 950));
  EXPECT_EQ(name->font.name, sj("ＭＳＰ ゴシック"));
  struct Right {
    const char* text;
    int edge;
    int rowY;
  };
  // Quantity, price and amount end at 1834, 2320 and 2670. A minus becomes "▲" with thousands
  // commas, and the quantity keeps its three decimals.
  for (const Right& r : {Right{"▲2.5", 1834, 950}, Right{"▲1,200", 2320, 950},
                         Right{"▲12,345", 2670, 950}, Right{"1,234.125", 1834, 1070},
                         Right{"350.5", 2320, 1070}, Right{"     1,235", 2670, 1070}}) {
    const DrawOp* op = FirstText(l, r.text);
    ASSERT_NE(op, nullptr) << r.text;
    EXPECT_EQ(op->x1 + WidthOf(*op), r.edge) << r.text;
    EXPECT_EQ(op->y1, CentredRowY(*op, r.rowY)) << r.text;
    EXPECT_EQ(op->font.size, 12);
  }
  const DrawOp* unit = FirstText(l, "本");
  ASSERT_NE(unit, nullptr);
  // The unit is centred in a 146-pixel cell starting at 1854.
  EXPECT_EQ(unit->x1, static_cast<int>(1854 + (146.0 - WidthOf(*unit)) / 2));
}

// Leading full-width spaces are not drawn as text. The name starts after their measured width, so
// indentation follows the font in use.
TEST_F(SlipLayoutTest, IndentedNameStartsAfterItsFullWidthSpaces) {
  SmallSlipView v = MakeView(1);
  v.grid[1][2] = sj("　　ABC");
  const DisplayList& l = Page(v);
  const DrawOp* op = FirstText(l, "ABC");
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->x1, 260 + 2 * MeasureTextWidth(op->font, op->fontPixels, sj("　")));
}

// Row 1 holds a name that only shrinks; row 2 holds a name so long that it must split.
TEST_F(SlipLayoutTest, LongNamesShrinkThenSplitIntoTwoLines) {
  SmallSlipView v = MakeView(0);
  // The name span is 1320 pixels: the column edge at 1600 minus the 280-pixel shape column.
  const int fit = 1600 - 280;
  // A name too wide at 10 points that fits at a smaller size from 8 up.
  const std::string fits9 = NameWiderAt(10, fit, 9, fit);
  std::string tooLong;
  for (int i = 0; i < 70; ++i) tooLong += sj("Ｗ");
  v.grid[1][2] = fits9;
  v.grid[2][2] = tooLong;
  v.LastDataRow = 2;
  const DisplayList& l = Page(v);
  // Row 1: shrunk to the largest size at which it fits, one line.
  const DrawOp* one = nullptr;
  std::vector<const DrawOp*> split;
  // The row-1 name is found by its exact text. Other texts at x 260 below the top of row 2 (1070)
  // are the split pieces.
  for (const DrawOp& op : l.ops) {
    if (op.kind != DrawKind::TextOut || op.x1 != 260) continue;
    if (op.text == fits9) one = &op;
    else if (op.y1 > 1070) split.push_back(&op);
  }
  ASSERT_NE(one, nullptr);
  EXPECT_GE(one->font.size, 8);
  EXPECT_LT(one->font.size, 10);
  // Besides fitting, the chosen size must be the largest that fits, which the next check proves by
  // measuring one point larger.
  EXPECT_LE(WidthOf(*one), fit);
  CanvasFont bigger = one->font;
  ++bigger.size;
  EXPECT_GT(MeasureTextWidth(bigger, FontPixels(bigger.size, 360), fits9), fit);
  EXPECT_EQ(one->y1, CentredRowY(*one, 950));
  // Row 2: two lines at 8 points, split before the first character that crosses the width.
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[0]->font.size, 8);
  // Both pieces sit inside row 2 (1070 to 1190): the first 15 below its top, the second 65 below.
  EXPECT_EQ(split[0]->y1, 1070 + 15);
  EXPECT_EQ(split[1]->y1, 1070 + 65);
  EXPECT_EQ(split[0]->text + split[1]->text, tooLong);
  EXPECT_LE(WidthOf(*split[0]), fit);
  // Adding one more character to the first piece would cross the width, so the split is made as
  // late as possible.
  EXPECT_GT(MeasureTextWidth(split[0]->font, split[0]->fontPixels, split[0]->text + sj("Ｗ")), fit);
}

// A starting size below 8 points: a name that fits at 8 points stands on one line at 8 points
// (it used to vanish); a name too long at 8 points keeps the two-line rule.
TEST_F(SlipLayoutTest, SmallStartingSizePrintsAFittingNameOnOneLineAtEight) {
  // A data text size of 6 lies below the 8-point floor. The shape column is switched on so the
  // shape text can be checked at the same floor.
  Ini("PRINT.INI", {"[ﾃﾞｰﾀ文字ﾌｫﾝﾄSIZE]=6", "[形状幅]=20"});
  SmallSlipView v = MakeView(0);
  std::string tooLong;
  for (int i = 0; i < 70; ++i) tooLong += sj("Ｗ");
  v.grid[1][2] = sj("六角ボルト");
  v.grid[1][4] = "M8";
  v.grid[2][2] = tooLong;
  v.LastDataRow = 2;
  const DisplayList& l = Page(v);
  const struct {
    const char* text;
    int x;
  } shortTexts[] = {{"六角ボルト", 260}, {"M8", 1610 - 280}};
  for (const auto& c : shortTexts) {
    const auto ops = TextOps(l, c.text);
    ASSERT_EQ(ops.size(), 1u) << c.text;
    EXPECT_EQ(ops[0]->font.size, 8) << c.text;
    EXPECT_EQ(ops[0]->x1, c.x) << c.text;
    EXPECT_EQ(ops[0]->y1, CentredRowY(*ops[0], 950)) << c.text;
  }
  std::vector<const DrawOp*> split;
  // Only texts in row 2's band (1070 to 1190) at the name x are counted, so the row-1 texts are
  // left out.
  for (const DrawOp& op : l.ops)
    if (op.kind == DrawKind::TextOut && op.x1 == 260 && op.y1 > 1070 && op.y1 < 1190)
      split.push_back(&op);
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[0]->font.size, 8);
  EXPECT_EQ(split[0]->y1, 1070 + 15);
  EXPECT_EQ(split[1]->y1, 1070 + 65);
  EXPECT_EQ(split[0]->text + split[1]->text, tooLong);
}

// A number cell that is no number prints nothing, adds nothing to the totals, and the run goes
// on to the next rows and slips.
TEST_F(SlipLayoutTest, ANumberCellThatIsNoNumberPrintsNothingAndAddsNothing) {
  // Every number cell in rows 2 and 3 is malformed. Only row 1's amount of 12,345 is a valid
  // number.
  SmallSlipView v = MakeView(0);
  v.grid[1] = {"1", "", "A", "", "", "2", "", "100", "", "12345", "", ""};
  v.grid[2] = {"2", "", "B", "", "", "x1", "", "1.2.3", "", "abc", "", ""};
  v.grid[3] = {"3", "", "C", "", "", "-", "", "--5", "", "9e9", "", ""};
  v.LastDataRow = 3;
  const DisplayList& l = Page(v);
  // "9e9" shows that exponent notation is not read as a number, and "▲" shows that no negative
  // mark is drawn for a bad cell.
  for (const char* junk : {"x1", "1.2.3", "abc", "-", "--5", "9e9", "▲"}) {
    EXPECT_EQ(FirstText(l, junk), nullptr) << junk;
  }
  for (const DrawOp& op : l.ops) {
    if (op.kind != DrawKind::TextOut) continue;
    // The box between x 1600 and 2700 and y 1070 and 1310 covers the quantity, price and amount
    // cells of rows 2 and 3.
    EXPECT_FALSE(op.y1 > 1070 && op.y1 < 1310 && op.x1 > 1600 && op.x1 < 2700)
        << utf8(op.text) << " in the number columns of rows 2 and 3";
  }
  EXPECT_NE(FirstText(l, "C"), nullptr);               // the rows after it are drawn
  EXPECT_NE(FirstText(l, "    12,345"), nullptr);      // the row amount and the net total
  // 5% of 12,345 is 617.25, cut to 617, and 12,345 + 617 gives the gross of 12,962.
  EXPECT_NE(FirstText(l, "617"), nullptr);             // tax on 12,345 alone
  EXPECT_NE(FirstText(l, "\\12,962"), nullptr);
}

// The name is wider than 1040 at 10 points but fits in 1320. 1040 is the 1320 span less a further
// 280 when the shape column is shown.
TEST_F(SlipLayoutTest, ShapeNarrowsTheNameOnlyWhenShown) {
  Ini("PRINT.INI", {"[形状幅]=20"});
  SmallSlipView v = MakeView(0);
  const std::string name = NameWiderAt(10, 1040, 10, 1320);  // fits 1320 at 10 points, not 1040
  v.grid[1][2] = name;
  v.grid[1][4] = "10x20";
  v.LastDataRow = 1;
  const DisplayList& shaped = Page(v);
  // narrowSize is copied now because the second Page call below replaces the preview that holds
  // this page.
  const DrawOp* narrowed = FirstText(shaped, utf8(name));
  ASSERT_NE(narrowed, nullptr);
  const int narrowSize = narrowed->font.size;
  const DrawOp* shape = FirstText(shaped, "10x20");
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->x1, 1610 - 280);
  // With Sunpou off, the shape text is not drawn and the name gets the wider span, so it is drawn
  // at a larger size.
  v.Sunpou = false;
  const DisplayList& l = Page(v);
  EXPECT_EQ(FirstText(l, "10x20"), nullptr);
  const DrawOp* wide = FirstText(l, utf8(name));
  ASSERT_NE(wide, nullptr);
  EXPECT_GT(wide->font.size, narrowSize);
}

// --- totals box ---------------------------------------------------------------------------------

struct TotalsCase {
  // A is the total amount and T the taxable base. mode picks the rounding: in the cases, 0 cuts, 1
  // rounds up and 2 rounds half. brackets wraps the tax figure.
  const char* name;
  TaxKind tax;
  uint8_t mode;
  // A and T differ once a row is tax-exempt: the tax comes from T alone, while the net and gross
  // follow A.
  int64_t A, T;
  bool brackets;
  const char* net;
  const char* taxText;
  const char* gross;
};

// SlipTotalsTexts only turns amounts into texts, so this suite uses plain TestWithParam with no
// preview or ini setup.
class TotalsTextTest : public ::testing::TestWithParam<TotalsCase> {};

TEST_P(TotalsTextTest, ValuesByTaxTreatmentAndSign) {
  const TotalsCase& c = GetParam();
  const TotalsTexts t =
      SlipTotalsTexts(c.tax, c.mode, Currency::fromYen(c.A), Currency::fromYen(c.T), c.brackets);
  EXPECT_EQ(utf8(t.net), c.net);
  EXPECT_EQ(utf8(t.tax), c.taxText);
  EXPECT_EQ(utf8(t.gross), c.gross);
}

// Worked numbers: 12,345 × 5% = 617.25 gives 617, 618 and 617 in the three modes. −1,010 gives
// −50.5, which becomes ▲50 when cut and ▲51 in the other two modes. A tax-included 10,500 splits
// into 10,000 and 500. A tax-included 1,000 gives a tax of 47 (from 47.6) even in half mode.
INSTANTIATE_TEST_SUITE_P(
    Totals, TotalsTextTest,
    ::testing::Values(
        TotalsCase{"AddedTruncate", kTaxAdded, 0, 12345, 12345, false, "    12,345", "617", "¥12,962"},
        TotalsCase{"AddedUp", kTaxAdded, 1, 12345, 12345, false, "    12,345", "618", "¥12,963"},
        TotalsCase{"AddedHalf", kTaxAdded, 2, 12345, 12345, false, "    12,345", "617", "¥12,962"},
        TotalsCase{"Included", kTaxIncluded, 0, 10500, 10500, false, "    10,000", "       500", "¥10,500"},
        TotalsCase{"IncludedBrackets", kTaxIncluded, 2, 10500, 10500, true, "    10,000", "(       500 )",
                   "¥10,500"},
        TotalsCase{"IncludedAlwaysCut", kTaxIncluded, 2, 1000, 1000, false, "       953", "        47",
                   "¥1,000"},
        TotalsCase{"IncludedNegative", kTaxIncluded, 0, -10500, -10500, true, "▲10,000", "(▲500)",
                   "¥▲10,500"},
        TotalsCase{"AddedNegativeTruncate", kTaxAdded, 0, -1010, -1010, false, "▲1,010", "▲50", "¥▲1,060"},
        TotalsCase{"AddedNegativeUp", kTaxAdded, 1, -1010, -1010, false, "▲1,010", "▲51", "¥▲1,061"},
        TotalsCase{"AddedNegativeHalf", kTaxAdded, 2, -1010, -1010, false, "▲1,010", "▲51", "¥▲1,061"},
        // Each figure takes "▲" from its own sign: an exempt line of -1,500 and a taxable line of
        // 1,000 make a negative total with a positive tax.
        TotalsCase{"NegativeTotalPositiveTax", kTaxAdded, 0, -500, 1000, false, "▲500", "50", "¥▲450"},
        TotalsCase{"PositiveTotalNegativeTax", kTaxAdded, 0, 500, -1000, false, "       500", "▲50", "¥450"},
        TotalsCase{"TaxTurnsTheGrossNegative", kTaxAdded, 0, 100, -10000, false, "       100", "▲500",
                   "¥▲400"},
        TotalsCase{"IncludedNegativeTotalPositiveTax", kTaxIncluded, 0, -500, 1000, false, "▲547",
                   "        47", "¥▲500"},
        TotalsCase{"IncludedPositiveTaxKeepsItsBrackets", kTaxIncluded, 0, -500, 1000, true, "▲547",
                   "(        47 )", "¥▲500"},
        TotalsCase{"ZeroTotal", kTaxAdded, 0, 0, 0, false, "         0", "0", "¥0"},
        TotalsCase{"Exempt", kTaxExempt, 0, 3000, 3000, false, "", "", "¥3,000"},
        TotalsCase{"ExemptNegative", kTaxExempt, 0, -3000, 0, false, "", "", "¥▲3,000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlipLayoutTest, FiveLineTotalsStackUnderTheAmountColumn) {
  SmallSlipView v = MakeView(0);
  v.grid[1][9] = "12345";
  v.grid[2][9] = "1000";
  v.grid[2][3] = "1";  // exempt line: in the total, not in the tax base
  v.LastDataRow = 2;
  const DisplayList& l = Page(v);
  // The totals end at the amount column edge 2670 and stand 120 apart. The 1,000 exempt line is in
  // the net 13,345 but not in the tax of 617.
  for (auto [text, y] : {std::pair{"    13,345", 1580}, {"617", 1700}, {"\\13,962", 1820}}) {
    const DrawOp* op = FirstText(l, text);
    ASSERT_NE(op, nullptr) << text;
    EXPECT_EQ(op->x1 + WidthOf(*op), 2670) << text;
    EXPECT_EQ(op->y1, y) << text;
  }
  // Each label ends at 2320 and sits 10 pixels below its figure.
  for (auto [text, y] : {std::pair{"税抜合計", 1590}, {"消費税額", 1710}, {"税込合計", 1830}}) {
    const DrawOp* op = FirstText(l, text);
    ASSERT_NE(op, nullptr) << text;
    EXPECT_EQ(op->x1 + WidthOf(*op), 2320) << text;
    EXPECT_EQ(op->y1, y);
  }
  // This box spans the third totals row in the amount column; the second box and the dotted box
  // sit to its left.
  EXPECT_NE(RoundRectAt(l, 2340, 1790, 2700, 1910), nullptr);
  EXPECT_NE(RoundRectAt(l, 1380, 1710, 1580, 1910), nullptr);
  const DrawOp* dotted = RoundRectAt(l, 250, 1580, 1300, 1910);
  ASSERT_NE(dotted, nullptr);
  EXPECT_EQ(dotted->pen.style, PenStyle::Dot);
}

// [合計印刷]=1 on the seven-line form puts net, tax and gross side by side in one row at y 1820,
// ending at 1760, 2210 and 2670.
TEST_F(SlipLayoutTest, SevenLineTotalsInOneRow) {
  Ini("PRINT.INI", {"[合計印刷]=1"});
  SmallSlipView v = MakeView(0);
  v.grid[1][9] = "12345";
  v.LastDataRow = 1;
  const DisplayList& l = Page(v, SmallSlipForm::SevenLine);
  for (auto [text, edge] : {std::pair{"    12,345", 1760}, {"617", 2210}, {"\\12,962", 2670}}) {
    const auto ops = TextOps(l, text);
    ASSERT_FALSE(ops.empty()) << text;
    const DrawOp* op = ops.back();  // the row amount comes first
    EXPECT_EQ(op->x1 + WidthOf(*op), edge);
    EXPECT_EQ(op->y1, 1820);
  }
  const DrawOp* go = FirstText(l, "合");
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->x1, 2260);
  EXPECT_EQ(go->y1, 1798);
  EXPECT_NE(RoundRectAt(l, 1340, 1790, 1440, 1910), nullptr);
}

// An exempt slip draws a single total label and figure in the first totals row, and no box in the
// second row.
TEST_F(SlipLayoutTest, ExemptSlipShowsOneTotal) {
  SmallSlipView v = MakeView(2);  // two rows of 100
  v.taxKind = kTaxExempt;
  const DisplayList& l = Page(v);
  EXPECT_NE(FirstText(l, "合計金額"), nullptr);
  EXPECT_EQ(FirstText(l, "税抜合計"), nullptr);
  const DrawOp* total = FirstText(l, "\\200");
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->y1, 1580);
  EXPECT_EQ(RoundRectAt(l, 2340, 1670, 2700, 1790), nullptr);
}

// 12 rows on the five-line form fill slips of 5, 5 and 2 rows. Two slips share a sheet, so page 0
// holds two totals of 500 and page 1 one total of 200.
TEST_F(SlipLayoutTest, EachSlipTotalsItsOwnRows) {
  SmallSlipView v = MakeView(12);
  v.taxKind = kTaxExempt;
  pp_ = std::make_unique<TPrintPreview>();
  Record(*pp_, v);
  // An exempt slip's total is just its own rows' amounts, so a total that carried earlier slips'
  // rows would show up in these counts.
  ASSERT_EQ(pp_->PageCount(), 2);
  EXPECT_EQ(TextOps(pp_->GetPage(0).List(), "\\500").size(), 2u);
  EXPECT_EQ(TextOps(pp_->GetPage(1).List(), "\\200").size(), 1u);
}

// Receipt (3) and quote request (6) draw neither row amounts nor totals; only kind 6 still draws
// the totals labels.
TEST_F(SlipLayoutTest, ReceiptAndQuoteKindsPrintNoValues) {
  for (int kind : {3, 6}) {
    const DisplayList& l = Page(OneKind(kind, 2));
    EXPECT_EQ(FirstText(l, "\\210"), nullptr) << kind;
    EXPECT_EQ(FirstText(l, "       100"), nullptr) << kind;
    // The row amount is checked in its padded ten-character form, so a bare "100" elsewhere on the
    // page does not match.
    EXPECT_EQ(FirstText(l, "税抜合計") != nullptr, kind == 6) << kind;
  }
}

// A purchase order totals the cost column (10). With tax included, 10,500 yields a tax of 500, and
// [かっこ]=1 adds no brackets on this kind.
TEST_F(SlipLayoutTest, PurchaseOrderTotalsCostsWithoutBrackets) {
  Ini("PRINT.INI", {"[かっこ]=1"});
  SmallSlipView v = OneKind(5, 1);
  v.grid[1][10] = "10500";
  v.taxKind = kTaxIncluded;
  const DisplayList& l = Page(v);
  EXPECT_NE(FirstText(l, "       500"), nullptr);
  EXPECT_NE(FirstText(l, "    10,500"), nullptr);  // the cost amount in the amount column
  EXPECT_NE(FirstText(l, "60"), nullptr);          // the unit cost in the price column
}

// On an A5 invoice the totals boxes end at 1790 instead of 1910, and the bank line moves up to
// 1805.
TEST_F(SlipLayoutTest, A5InvoiceMakesRoomForTheBankLines) {
  Ini("PRINT.INI", {"[振込先]=BANK"});
  SmallSlipView v = OneKind(2, 1);
  v.A5 = true;
  const DisplayList& l = Page(v);
  EXPECT_NE(RoundRectAt(l, 1380, 1590, 1580, 1790), nullptr);
  EXPECT_NE(RoundRectAt(l, 250, 1580, 1300, 1790), nullptr);
  // The trailing full-width space joins the bank to its account number, which is empty here.
  const DrawOp* bank = FirstText(l, "BANK　");
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(bank->x1, 260);
  EXPECT_EQ(bank->y1, 1805);
}

// --- bank transfer box --------------------------------------------------------------------------

struct BankCase {
  const char* name;
  int bankBytes;  // length of "[振込先]=" in half-width letters
  // Expected texts from the top down, one per drawn line.
  std::vector<std::string> extra;
  // The font size all bank lines must share.
  int size;
  std::vector<std::string> lines;  // UTF-8, "" for the bank line itself
};

class BankTest : public SlipLayoutTest, public ::testing::WithParamInterface<BankCase> {};

TEST_P(BankTest, LinesAndSizeRules) {
  const BankCase& c = GetParam();
  // Each bank line must start at x 260 at or below y 1920.
  const std::string bank(static_cast<size_t>(c.bankBytes), 'i');  // narrow: no width rule
  std::vector<std::string> ini = {"[振込先]=" + bank, "[口座番号]=", "[名義]=HOLDER"};
  ini.insert(ini.end(), c.extra.begin(), c.extra.end());
  Ini("PRINT.INI", ini);
  const DisplayList& l = Page(OneKind(2, 1));
  std::vector<const DrawOp*> lines;
  for (const DrawOp& op : l.ops)
    if (op.kind == DrawKind::TextOut && op.x1 == 260 && op.y1 >= 1920) lines.push_back(&op);
  ASSERT_EQ(lines.size(), c.lines.size());
  for (size_t k = 0; k < lines.size(); ++k) {
    // With no account number, the bank line is the bank text followed by a full-width space.
    const std::string want = c.lines[k].empty() ? utf8(bank + sj("　")) : c.lines[k];
    EXPECT_EQ(utf8(lines[k]->text), want) << k;
    EXPECT_EQ(lines[k]->font.size, c.size);
    EXPECT_EQ(lines[k]->font.color, 0x800000u);
    // Lines stand one text height apart, starting at 1920; the colour 0x800000 is the invoice
    // kind's colour.
    EXPECT_EQ(lines[k]->y1, 1920 + static_cast<int>(k) * HeightOf(*lines[k]));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bank, BankTest,
    ::testing::Values(BankCase{"Short", 10, {}, 9, {"", "HOLDER"}},
                      BankCase{"FiftyNineBytes", 57, {}, 9, {"", "HOLDER"}},
                      BankCase{"SixtyBytes", 58, {}, 8, {"", "HOLDER"}},
                      BankCase{"SeventyOneBytes", 69, {}, 7, {"", "HOLDER"}},
                      BankCase{"SecondBankOnly", 10, {"[振込先2]=B2", "[口座番号2]=9"}, 9,
                               {"", "B2　9", "HOLDER"}},
                      BankCase{"SecondHolderOnly", 10, {"[名義2]=H2"}, 9, {"", "HOLDER", "　", "H2"}},
                      BankCase{"FourLines", 10, {"[名義2]=H2", "[振込先2]=B2"}, 6,
                               {"", "HOLDER", "B2　", "H2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A holder 60 half-width letters wide lowers the office-copy bank box from 9 points to 8.
TEST_F(SlipLayoutTest, WideHolderLowersTheSizeByOnePoint) {
  std::string holder(60, 'W');
  Ini("PRINT.INI", {"[振込先]=B", "[名義]=" + holder});
  const DrawOp* op = FirstText(Page(OneKind(4, 1)), holder);
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->font.size, 8);
}

// A delivery note (kind 1) draws no bank lines even when a bank is set.
TEST_F(SlipLayoutTest, DeliveryNoteHasNoBankLines) {
  Ini("PRINT.INI", {"[振込先]=BANK"});
  EXPECT_EQ(FirstText(Page(OneKind(1, 1)), "BANK　"), nullptr);
}

TEST_F(SlipLayoutTest, SevenLinePurchaseOrderNote) {
  // The note text comes from HATTYU.INI, but its colour comes from [発注書色] in PRINT.INI.
  Ini("HATTYU.INI", {"[発注書]=納期厳守"});
  Ini("PRINT.INI", {"[発注書色]=255", "[振込先]=BANK"});
  const DisplayList& l = Page(OneKind(5, 1), SmallSlipForm::SevenLine);
  const DrawOp* note = FirstText(l, "納期厳守");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->x1, 250);
  // On the seven-line form the note sits at 250, 1820 in 11 points. The invoice bank line on that
  // form is checked next, at 250, 1795.
  EXPECT_EQ(note->y1, 1820);
  EXPECT_EQ(note->font.size, 11);
  EXPECT_EQ(note->font.color, 255u);
  const DrawOp* bank = FirstText(Page(OneKind(2, 1), SmallSlipForm::SevenLine), "BANK　");
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(bank->x1, 250);
  EXPECT_EQ(bank->y1, 1795);
}

// --- a page as the eye sees it ------------------------------------------------------------------

TEST_F(SlipLayoutTest, PageRendersToAnImage) {
  Ini("PRINT.INI", {"[社名]=株式会社ベルモラン", "[支店]=本店", "[住所]=東京都千代田区1-2-3",
                    "[tel]=TEL 03-1234-5678", "[振込先]=みずほ銀行 本店", "[口座番号]=普通 1234567",
                    "[名義]=カ）ベルモラン", "[TEXT1]=認定事業者 第123号", "[TEXT2]=いつもありがとう",
                    "[形状幅]=20"});
  SmallSlipView v = MakeView(4);
  // Only the first two kinds are set for the five-line pass. The seven-line pass switches to the
  // purchase order alone (index 4).
  v.kinds = {true, true, false, false, false, false};
  v.grid[2][2] = sj("　特大ステンレス製六角ボルト（高強度・防錆処理済み）長さ１２０ミリ");
  v.grid[3][4] = "M10";
  v.grid[4][9] = "-500";
  v.YUBIN = "100-0001";
  v.ADD1 = sj("東京都千代田区千代田1-1");
  Ini("HATTYU.INI", {"[発注書]=納期厳守でお願いします"});
  for (SmallSlipForm form : {SmallSlipForm::FiveLine, SmallSlipForm::SevenLine}) {
    if (form == SmallSlipForm::SevenLine) v.kinds = {false, false, false, false, true, false};
    const DisplayList& l = Page(v, form);
    // Each form's page is checked against its own sample name, and more than 1000 samples must be
    // counted.
    EXPECT_GT(MarkedSamples(l, form == SmallSlipForm::FiveLine ? "5.png" : "7.png"), 1000);
  }
}

}  // namespace
}  // namespace vm::test
