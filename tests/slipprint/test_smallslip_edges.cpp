// Settings values at their edges on the small slips: a value counts only when it is exactly
// what its key asks for, an empty text keeps its place, and the fonts fall back in order.
#include "slip_fixture.h"

namespace vm::test {
namespace {

class SlipEdgeTest : public SlipPrintTest {
 protected:
  const DisplayList& Page(const SmallSlipView& v) {
    pp_ = std::make_unique<TPrintPreview>();
    const SmallSlipOutcome out = Record(*pp_, v);
    EXPECT_FALSE(out.failed) << out.error;
    EXPECT_GE(pp_->PageCount(), 1);
    return pp_->GetPage(0).List();
  }
  std::unique_ptr<TPrintPreview> pp_;
};

// --- title and address frame --------------------------------------------------------------------

class TitleEdge : public SlipEdgeTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitleEdge, OnlyAnEmptyTitleTakesTheBuiltInWordAndOnlyNashiDropsTheFrame) {
  const TitleCase& c = GetParam();
  Ini("PRINT.INI", c.ini);
  const DisplayList& l = Page(OneKind(c.kind));
  ExpectTitleAndFrame(l, c);
  if (std::string(c.title) != "納　品　書") {
    EXPECT_EQ(FirstText(l, "納　品　書"), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, TitleEdge,
    ::testing::Values(TitleCase{"BlanksAreTheTitle", 1, {"[納品書]=  "}, "  ", 0x008000},
                      TitleCase{"FrameEmptyValue", 1, {"[住所枠印刷]="}, "納　品　書", 0x008000},
                      TitleCase{"FrameOtherValue", 1, {"[住所枠印刷]=無"}, "納　品　書", 0x008000}),
    [](const auto& info) { return std::string(info.param.name); });

// --- greeting -----------------------------------------------------------------------------------

struct GreetingSwitch {
  const char* name;
  std::vector<std::string> ini;
  bool printed;
};

class GreetingEdge : public SlipEdgeTest, public ::testing::WithParamInterface<GreetingSwitch> {};

TEST_P(GreetingEdge, OnlyExactlyOneSuppressesTheGreeting) {
  Ini("PRINT.INI", GetParam().ini);
  const DisplayList& l = Page(OneKind(1));
  const DrawOp* g = FirstText(l, "下記の通り納品申し上げます。");
  EXPECT_EQ(g != nullptr, GetParam().printed);
  if (g != nullptr) {
    EXPECT_EQ(g->x1, 300);
    EXPECT_EQ(g->y1, 770);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, GreetingEdge,
    ::testing::Values(GreetingSwitch{"One", {"[下記]=1"}, false},
                      GreetingSwitch{"Zero", {"[下記]=0"}, true},
                      GreetingSwitch{"Empty", {"[下記]="}, true},
                      GreetingSwitch{"Missing", {}, true},
                      GreetingSwitch{"OneAndBlank", {"[下記]=1 "}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- A5 options ---------------------------------------------------------------------------------

TEST_F(SlipEdgeTest, A5OptionsCountOnlyWhenExactlyOne) {
  for (const char* line : {"[A5縦]=1 ", "[A5横]=01", "[A5縦]="}) {
    SCOPED_TRACE(line);
    Ini("PRINT.INI", {line});
    TPrintPreview pp;
    const SmallSlipOutcome out = Record(pp, MakeView(8));
    EXPECT_FALSE(out.tickA5);
    EXPECT_EQ(pp.PageCount(), 1);  // upper and lower slip share the sheet
  }
}

// A lone upper slip still carries the cut line; the A5 box alone (no A5 option) keeps the A4
// scale and the quarter-height punch line but has no cut line.
TEST_F(SlipEdgeTest, LastUpperSlipKeepsItsCutLineUnlessTheA5BoxIsTicked) {
  Ini("PRINT.INI", {"[パンチ穴線]=1"});
  for (bool a5Box : {false, true}) {
    SCOPED_TRACE(a5Box);
    SmallSlipView v = MakeView(3);
    v.A5 = a5Box;
    const DisplayList& l = Page(v);
    ASSERT_EQ(pp_->PageCount(), 1);
    EXPECT_EQ(FirstText(l, "納　品　書")->y1, 137);
    int cut = 0, punch = 0;
    for (const DrawOp& op : l.ops) {
      if (op.kind != DrawKind::LineTo || op.pen.style != PenStyle::Dot || op.pen.color != 0) continue;
      if (op.x1 == 0 && op.x2 == 110) {
        EXPECT_EQ(op.y1, 1016);
        ++punch;
      } else if (op.y1 == 2033) {
        ++cut;
      }
    }
    EXPECT_EQ(punch, 1);
    EXPECT_EQ(cut, a5Box ? 0 : 2);  // the cut line is drawn in two pieces
  }
}

// --- sender block -------------------------------------------------------------------------------

TEST_F(SlipEdgeTest, SizesThatAreNoNumberFallBackAndTheBlockTakesTheKindColour) {
  Ini("PRINT.INI", {"[TEXT1]=FREE", "[TEXT1SIZE]=big", "[社名]=ACME", "[支店]=BR", "[支店SIZE]="});
  struct Case {
    int kind;
    uint32_t colour;
  } cases[] = {{1, 0x008000}, {4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const DisplayList& l = Page(OneKind(c.kind));
    const DrawOp* free = FirstText(l, "FREE");
    const DrawOp* co = FirstText(l, "ACME");
    const DrawOp* br = FirstText(l, "BR");
    ASSERT_TRUE(free && co && br);
    EXPECT_EQ(free->font.size, 6);
    EXPECT_EQ(br->font.size, 11);
    for (const DrawOp* op : {free, co, br}) EXPECT_EQ(op->font.color, c.colour) << op->text;
  }
}

// Empty sender lines leave the lines below them at their places.
TEST_F(SlipEdgeTest, EmptyCompanyTextsKeepTheOtherLinesInPlace) {
  Ini("PRINT.INI", {"[社名]=", "[支店]=", "[tel]=TEL1"});
  const DisplayList& l = Page(OneKind(1));
  const DrawOp* tel = FirstText(l, "TEL1");
  ASSERT_NE(tel, nullptr);
  EXPECT_EQ(tel->x1, 1700);
  EXPECT_EQ(tel->y1, 680);
}

struct FreeTextCase {
  const char* name;
  std::vector<std::string> ini;
  std::vector<std::pair<const char*, int>> whole;  // texts drawn in one piece, with their y
};

class FreeTextEdge : public SlipEdgeTest, public ::testing::WithParamInterface<FreeTextCase> {};

TEST_P(FreeTextEdge, DrawnWholeWhenNothingIsToBeSpread) {
  Ini("PRINT.INI", GetParam().ini);
  const DisplayList& l = Page(OneKind(1));
  for (auto [text, y] : GetParam().whole) {
    const DrawOp* op = FirstText(l, text);
    ASSERT_NE(op, nullptr) << text;
    EXPECT_EQ(op->x1, 1700) << text;
    EXPECT_EQ(op->y1, y) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, FreeTextEdge,
    ::testing::Values(FreeTextCase{"SecondOnly", {"[TEXT2]=ＡＢＣ"}, {{"ＡＢＣ", 320}}},
                      FreeTextCase{"SameWidth",
                                   {"[TEXT1]=ＡＢＣ", "[TEXT2]=ＸＹＺ"},
                                   {{"ＡＢＣ", 280}, {"ＸＹＺ", 320}}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- line rows and totals -----------------------------------------------------------------------

// Only the exempt mark "1" keeps a row's amount out of the taxable sum (the cost sum on a
// purchase order); the category mark and the rate text never print.
TEST_F(SlipEdgeTest, OnlyExemptMarkOneLeavesTheTaxableSum) {
  struct Case {
    int kind;
    size_t amountCol;
  } cases[] = {{1, 9}, {5, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    SmallSlipView v = OneKind(c.kind, 3);
    const char* marks[] = {"1", "", "1 "};
    const char* amounts[] = {"1000", "2000", "3000"};
    for (size_t r = 1; r <= 3; ++r) {
      v.grid[r][1] = "CAT";
      v.grid[r][3] = marks[r - 1];
      v.grid[r][c.amountCol] = amounts[r - 1];
      v.grid[r][11] = "RATE";
    }
    const DisplayList& l = Page(v);
    const TotalsTexts want =
        SlipTotalsTexts(kTaxAdded, 0, Currency::fromYen(6000), Currency::fromYen(5000), false);
    for (const std::string& t : {want.net, want.tax, want.gross}) {
      bool found = false;
      for (const DrawOp& op : l.ops) found = found || (op.kind == DrawKind::TextOut && op.text == t);
      EXPECT_TRUE(found) << utf8(t);
    }
    EXPECT_NE(FirstText(l, "     1,000"), nullptr);  // the exempt row still prints its amount
    EXPECT_EQ(FirstText(l, "CAT"), nullptr);
    EXPECT_EQ(FirstText(l, "RATE"), nullptr);
  }
}

// --- addressee ----------------------------------------------------------------------------------

TEST_F(SlipEdgeTest, AddresseeFaceFallsBackToTheNumberFont) {
  struct Case {
    std::vector<std::string> ini;
    const char* face;
  } cases[] = {{{"[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=ＭＳ 明朝"}, "ＭＳ 明朝"},
               {{"[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=ＭＳ 明朝", "[ﾃﾞｰﾀ文字ﾌｫﾝﾄFONT]=ＭＳ Ｐ明朝"}, "ＭＳ Ｐ明朝"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    Ini("PRINT.INI", c.ini);
    const DrawOp* name = FirstText(Page(MakeView(1)), "山田商店   様");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->font.name, sj(c.face));
  }
}

}  // namespace
}  // namespace vm::test
