// The search panel over SG_K: kana jump, part-of-text searches with 次, code search, and the
// panel's buttons.
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "customers/customermaster.h"
#include "customers/customersearch.h"

namespace vm {
namespace {

// Four listed rows fill rows 1 to 4; rows 5 onward stay empty, which the code and not-found cases
// rely on.
class CustomerSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LayoutCustomerListGrid(grid_);
    struct Row { const char* code; const char* idx; const char* name; const char* add; const char* tel; } rows[] = {
        {"1001", "ｱｲ", "相田商店", "東京都港区", "03-1111-2222"},
        {"1002", "ｶﾞｯ", "学校法人見本", "大阪府", "06-3333"},
        {"1003", "ｶﾄ", "加藤アルミ", "東京都新宿区", "03-4444"},
        {"1010", "ｻｲ", "西条", "京都府", "075-555"},
    };
    int r = 1;
    for (const Row& row : rows)
      grid_.setRowCells(r++, {row.code, sj(row.idx), sj(row.name), "", "", sj(row.add), "", row.tel, "", ""});
  }
  ScriptedDialogs boxes_;
  StringGrid grid_{10, 24};
};

TEST_F(CustomerSearchTest, KanaJump) {
  struct Case { const char* kana; int row; } cases[] = {
      {"ｱ", 1}, {"ｶ", 2} /* ｶﾞ begins with its base kana */, {"ｻ", 4}, {"ﾀ", -1}};
  for (const Case& c : cases) EXPECT_EQ(FindKana(grid_, sj(c.kana)), c.row) << c.kana;

  grid_.setRow(4);
  // A found kana selects that row and the name column without any message.
  EXPECT_EQ(AIUEO(grid_, sj("ｶ")), SearchOutcome::Found);
  EXPECT_EQ(grid_.row(), 2);
  EXPECT_EQ(grid_.col(), kKName);
  EXPECT_TRUE(boxes_.boxes.empty());

  EXPECT_EQ(AIUEO(grid_, sj("ﾀ")), SearchOutcome::NotFound);
  // When nothing is found, the message is shown and the selection goes back to row 1.
  EXPECT_EQ(grid_.row(), 1);
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"見つかりませんでした。"});
}

TEST_F(CustomerSearchTest, PartOfTextSearches) {
  // FindText looks for the text inside the column's cells from row first onward, comparing bytes
  // aligned on whole characters without width conversion; it returns the row or -1.
  struct Case { int col; const char* text; int first; int row; } cases[] = {
      {kKName, "法人", 1, 2},            // in the middle of a name
      {kKAdd1, "東京都", 2, 3},          // from a later row
      {kKTel, "03-", 1, 1},
      {kKTel, "０３", 1, -1},            // no width conversion
      {kKName, "A", 1, -1},              // never inside a double-byte character (ア is 83 41)
      {kKName, "商店", 30, -1},          // first row beyond the grid
  };
  for (const Case& c : cases) EXPECT_EQ(FindText(grid_, c.col, sj(c.text), c.first), c.row) << c.text;

  grid_.setRow(4);
  EXPECT_EQ(K_SERCH(grid_, kKAdd1, sj("東京都"), 1), SearchOutcome::Found);
  EXPECT_EQ(grid_.row(), 1);
  EXPECT_EQ(grid_.col(), kKAdd1);
  // SearchNext continues from the row after the selection, so the second 東京都 match is found on row
  // 3.
  EXPECT_EQ(SearchNext(grid_, kKAdd1, sj("東京都")), SearchOutcome::Found);
  EXPECT_EQ(grid_.row(), 3);
  EXPECT_TRUE(boxes_.boxes.empty());

  // After the last match: the message, the selection unchanged.
  EXPECT_EQ(SearchNext(grid_, kKAdd1, sj("東京都")), SearchOutcome::NotFound);
  EXPECT_EQ(grid_.row(), 3);
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"見つかりませんでした。"});

  // 次 on the last row or without text does nothing, not even a message.
  boxes_.clear();
  // On the last row there is no row left to search, so SearchNext returns Nothing instead of
  // NotFound.
  grid_.setRow(grid_.rowCount() - 1);
  EXPECT_EQ(SearchNext(grid_, kKAdd1, sj("東京都")), SearchOutcome::Nothing);
  grid_.setRow(1);
  EXPECT_EQ(SearchNext(grid_, kKAdd1, ""), SearchOutcome::Nothing);
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(CustomerSearchTest, CodeSearchComparesText) {
  // Codes are compared as whole text: 01003 and 100 find nothing, and an empty code matches row 5,
  // the first empty row.
  struct Case { const char* code; int row; } cases[] = {{"1003", 3}, {"01003", -1}, {"100", -1}, {"", 5}};
  for (const Case& c : cases) EXPECT_EQ(FindCode(grid_, c.code), c.row) << c.code;
  EXPECT_EQ(CodeSearch(grid_, "1010"), SearchOutcome::Found);
  EXPECT_EQ(grid_.row(), 4);
  // A failed code search moves the selection back to row 1.
  EXPECT_EQ(CodeSearch(grid_, "01010"), SearchOutcome::NotFound);
  EXPECT_EQ(grid_.row(), 1);
}

TEST(CustomerSearchPlacement, ListBesidePanel) {
  // The list's left edge is the width minus the panel minus 10 (834 − 400 − 10 = 424); a panel
  // wider than the width gives 20 instead.
  EXPECT_EQ(ListLeftBesidePanel(834, 400), 424);
  EXPECT_EQ(ListLeftBesidePanel(834, 979), 20);
}

TEST_F(CustomerSearchTest, PanelButtonsRunTheSearches) {
  CustomerSearchPanel panel(grid_);
  std::vector<std::pair<SearchOutcome, bool>> reports;
  // The report carries the outcome and whether the panel hides itself afterwards.
  panel.onSearched = [&](SearchOutcome o, bool hide) { reports.push_back({o, hide}); };
  panel.toggle();
  EXPECT_TRUE(panel.isVisible());

  QToolButton* ka = nullptr;
  for (auto* b : panel.findChildren<QToolButton*>())
    if (b->text() == QString::fromUtf8("サ")) ka = b;
  ASSERT_NE(ka, nullptr);
  // A kana button jumps to row 4 (ｻｲ) and reports Found with hide set, so the panel closes.
  ka->click();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], std::make_pair(SearchOutcome::Found, true));
  EXPECT_EQ(grid_.row(), 4);
  EXPECT_FALSE(panel.isVisible());

  panel.toggle();
  panel.Edit5->setText(QString::fromUtf8("加藤"));
  // Return in Edit5 runs the name search for 加藤 and finds row 3.
  QTest::keyClick(panel.Edit5, Qt::Key_Return);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1], std::make_pair(SearchOutcome::Found, false));
  EXPECT_EQ(grid_.row(), 3);
  EXPECT_TRUE(panel.isVisible());  // text searches leave the panel open
  EXPECT_EQ(KanaButtonCaptions().size(), 44u);
}

}  // namespace
}  // namespace vm
