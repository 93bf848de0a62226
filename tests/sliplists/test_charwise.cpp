// The remembered character-by-character conversions must give exactly what the conversions
// themselves give, and the lists sorted through integer keys exactly the order of their texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "slip/slipgrid.h"
#include "sliplists/sliplists.h"
#include "sliplists_fixture.h"

namespace vm {
namespace {

std::vector<std::string> TrickyTexts() {
  std::vector<std::string> t = {
      "", " ", "abc xyz", "ABC", sj("ボルト　Ｍ８"), sj("がぎぐゲゴ ぱぴぷヴヵヶ"), sj("ｶﾞｷﾞ ﾊﾟ"),
      sj("鋼管２０Ａ（白）"), sj("！＃＄％＆’（）＝～｜"), sj("ａｂｃＸＹＺ０９"), sj("、。・「」ー"),
      "\x81",          // a lone lead byte: the text cut inside its last character
      "ab\x82",        // the same after single bytes
      "\x81\x20x",     // a lead byte before a byte that cannot follow it
      "\x81\x40\x81",  // a wide space, then a lone lead
      "\x80\xA0\xFD\xFE\xFF", "\xE0\x40\xFC\xFC"};
  // Random byte strings, lead bytes among them.
  std::mt19937 rng(7);
  for (int i = 0; i < 300; ++i) {
    std::string s(rng() % 24, ' ');
    for (char& c : s) c = static_cast<char>(rng() % 4 == 0 ? 0x81 + rng() % 31 : rng() % 256);
    t.push_back(s);
  }
  return t;
}

struct ConversionCase {
  const char* name;
  CharwiseConversion::Convert convert;
};

class Charwise : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Charwise, GivesWhatTheConversionGivesForEveryText) {
  CharwiseConversion remembered(GetParam().convert);
  const auto texts = TrickyTexts();
  // Twice: once learning the characters, once from what was remembered.
  for (int round = 0; round < 2; ++round)
    for (const std::string& t : texts)
      ASSERT_EQ(remembered.apply(t), GetParam().convert(t)) << "text of " << t.size() << " bytes";
  // Joined texts (an item name with its shape): a lead byte at the end of the first pairs
  // with the first byte of the second.
  // Given joined or as two parts.
  for (size_t i = 0; i + 1 < texts.size(); ++i) {
    const std::string joined = texts[i] + texts[i + 1];
    ASSERT_EQ(remembered.apply(joined), GetParam().convert(joined));
    ASSERT_EQ(remembered.apply(texts[i], texts[i + 1]), GetParam().convert(joined)) << "parts " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Searches, Charwise,
                         ::testing::Values(ConversionCase{"SearchKey", &SearchKeyText},
                                           ConversionCase{"NameSearch", &NameSearchForm}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OneOffCustomer, TextIsTheCodeAsKcodeShowsIt) {
  EXPECT_EQ(kOneOffCustomerText, std::to_string(kOneOffCustomerCode));
}

using lists_test::Day;
using lists_test::ListFolder;

int Width7(const std::string& t) { return static_cast<int>(t.size()) * 7; }

// Keys of unusual shapes (negative and long numbers, a date the list leaves empty, a time that
// rounds to the next midnight, two entries of one key) sort as their texts do, and equal keys
// keep their listing order.
TEST_F(ListFolder, SalesListOrdersEveryKeyShapeAsItsText) {
  const DateTime nearMidnight = Day(2024, 3, 1) + (86399999.7 / 86400000.0);
  const struct {
    int32_t number;
    DateTime date;
    const char* name;
  } slips[] = {{1001, Day(2024, 3, 1), "a"},      {-5, Day(2024, 3, 1), "b"},      {-40, Day(2024, 3, 1), "c"},
               {10000000, Day(2024, 3, 1), "d"},  {9999999, Day(2024, 3, 1), "e"}, {1002, nearMidnight, "f"},
               {1003, Day(2024, 3, 2), "g"},      {1001, Day(2024, 3, 1), "h"},    {77, Day(999, 1, 1), "i"},
               {1004, Day(2024, 3, 1) + 0.5, "j"}};
  std::vector<std::pair<std::string, std::string>> expected;  // key, name
  for (const auto& s : slips) {
    addSlip(s.number, s.date, "1", s.name);
    const std::string date = FormatDateTime("yyyy/MM/dd", s.date);
    char pad[32];
    std::snprintf(pad, sizeof pad, "%.7d", s.number);
    expected.emplace_back(date.empty() ? std::string() : date + pad, s.name);
  }
  std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  StringGrid SGG(8, 11);
  ASSERT_EQ(BuildSalesList(store_, SGG, Width7), ListBuild::Built);
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(SGG.cell(kSggKey, static_cast<int>(i) + 1), expected[i].first);
    EXPECT_EQ(utf8(SGG.cell(kSggName, static_cast<int>(i) + 1)), expected[i].second);
  }
  EXPECT_EQ(SGG.cell(kSggDate, 1), "2024/03/02");  // "f": past 23:59:59.9995 is the next day
}

}  // namespace
}  // namespace vm
