// The slip-number and slip-name searches over seikyuu1.db.
#include "sliplists/sliplists.h"
#include "sliplists_fixture.h"

namespace vm::lists_test {
namespace {

struct NumberCase {
  const char* text;
  NumberInput expected;
  int32_t number;
};

class NumberSearchInput : public ::testing::TestWithParam<NumberCase> {};

// The stored number is checked only when the text parses as a number; for the other kinds whatever
// ParseNumberSearch leaves in n is not looked at.
TEST_P(NumberSearchInput, SortsTheTextOut) {
  int32_t n = -1;
  EXPECT_EQ(ParseNumberSearch(GetParam().text, n), GetParam().expected);
  if (GetParam().expected == NumberInput::Number) {
    EXPECT_EQ(n, GetParam().number);
  }
}

// The eleven-digit text is larger than any int32_t, so it counts as NotNumber rather than a
// number; "-3" shows that a leading minus is accepted.
INSTANTIATE_TEST_SUITE_P(Search, NumberSearchInput,
                         ::testing::Values(NumberCase{"", NumberInput::Empty, 0},
                                           NumberCase{"12a", NumberInput::NotNumber, 0},
                                           NumberCase{"1 2", NumberInput::NotNumber, 0},
                                           NumberCase{"99999999999", NumberInput::NotNumber, 0},
                                           NumberCase{"1005", NumberInput::Number, 1005},
                                           NumberCase{"-3", NumberInput::Number, -3}));

struct MatchCase {
  const char* name;    // customer name line 1 of a slip
  const char* search;  // text of Edit4
  bool matches;
};

class NameMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(NameMatch, ComparesHalfWidthWithoutBlanks) {
  const MatchCase& c = GetParam();
  // Only the search text goes through NameSearchForm; the stored name is passed as it is, so
  // NameSearchMatches must handle the name's form itself.
  EXPECT_EQ(NameSearchMatches(sj(c.name), NameSearchForm(sj(c.search))), c.matches) << c.name << " / " << c.search;
}

// Full-width and half-width kana match each other and blanks of either width are ignored;
// full-width letters and digits match half-width text only in the same case, and an empty search
// matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Search, NameMatch,
    ::testing::Values(MatchCase{"カブシキ商店", "ｶﾌﾞｼｷ", true}, MatchCase{"ｶﾌﾞｼｷ工業", "カブシキ", true},
                      MatchCase{"カブ シキ商店", "カブシキ", true}, MatchCase{"カブシキ商店", "カブ　シキ", true},
                      MatchCase{"ＡＢＣ１２３", "abc", false}, MatchCase{"ＡＢＣ１２３", "BC12", true},
                      MatchCase{"株式会社山田", "ｶﾌﾞｼｷｶﾞｲｼｬ", false}, MatchCase{"山田", "", false},
                      // 干 is 0x8A 0xB1 and ｱ is 0xB1: the second byte of a character is no match.
                      MatchCase{"干物店", "ア", false}, MatchCase{"アイ商会", "ア", true}));

class NameSearch : public ListFolder {
 protected:
  void SetUp() override {
    ListFolder::SetUp();
    addSlip(1001, Day(2024, 6, 1), "1", "カブシキ商店");
    addSlip(1002, Day(2024, 6, 2), "1", "山田商店");
    // Slip 1003 would match the search but is flagged deleted, so a correct walk passes over it.
    flagDeleted(1003, addSlip(1003, Day(2024, 6, 3), "1", "ｶﾌﾞｼｷ旧社"));
    addSlip(1004, Day(2024, 6, 4), "1", "ｶﾌﾞｼｷ工業");
    store_.closeAll();
  }
};

TEST_F(NameSearch, FindsTheMatchesInFileOrderThenNoMore) {
  std::vector<int32_t> found;
  int64_t pos = 0;
  // Each search resumes at the previous hit's nextPos; the ASSERT_GT stops the loop at once should
  // a hit fail to move forward.
  for (;;) {
    const NameSearchHit hit = FindSlipByName(sj("ｶﾌﾞｼｷ"), pos);
    if (hit.kind != NameSearchHit::Found) {
      EXPECT_EQ(hit.kind, NameSearchHit::NotFound);
      break;
    }
    ASSERT_GT(hit.nextPos, pos);
    found.push_back(hit.number);
    pos = hit.nextPos;
  }
  EXPECT_EQ(found, (std::vector<int32_t>{1001, 1004}));
  EXPECT_TRUE(dialogs_.boxes.empty());
}

TEST_F(NameSearch, NoFileIsNothingToSearch) {
  std::filesystem::remove(file("seikyuu1.db"));
  EXPECT_EQ(FindSlipByName(sj("ｶﾌﾞｼｷ"), 0).kind, NameSearchHit::NoFile);
}

TEST_F(NameSearch, AHeaderThatCannotBeReadEndsTheWalkWithItsMessage) {
  std::string h = bytes("seikyuu1.db");
  // Cutting five bytes damages only the last header, slip 1004, the only one holding 工業.
  put("seikyuu1.db", h.substr(0, h.size() - 5));  // 1004 loses its tail
  EXPECT_EQ(FindSlipByName(sj("工業"), 0).kind, NameSearchHit::NotFound);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"Read Error(102)"});
}

}  // namespace
}  // namespace vm::lists_test
