/*
 * Tests the comma-text writer and reader against each other. CommaTextLine joins cells with commas
 * and quotes only the cells that hold a blank, comma, quote or tab. SplitCommaTextLine parses a
 * line back into cells, and its cases pin down rules that differ from plain CSV. The round-trip
 * test checks that the writer quotes enough for the reader to rebuild every cell, CP932 text
 * included.
 */
#include "settings/commatext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sjis.h"

namespace vm {
namespace {

using Cells = std::vector<std::string>;

struct WriteCase {
  const char* name;
  Cells cells;
  std::string want;
};

class CommaTextWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(CommaTextWrite, QuotesOnlyWhatNeedsIt) {
  // Twelve empty cells give eleven commas and no quotes. A quote inside a cell is doubled, and the
  // whole cell is then quoted.
  EXPECT_EQ(CommaTextLine(GetParam().cells), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommaTextWrite,
    ::testing::Values(WriteCase{"plain", {"1", "A", "b"}, "1,A,b"},
                      WriteCase{"twelve_empty", Cells(12), ",,,,,,,,,,,"},
                      WriteCase{"blank", {"a b", "c"}, "\"a b\",c"},
                      WriteCase{"comma", {"1,000"}, "\"1,000\""},
                      WriteCase{"quote_doubled", {"say \"hi\""}, "\"say \"\"hi\"\"\""},
                      WriteCase{"tab", {"a\tb"}, "\"a\tb\""},
                      WriteCase{"empty_cells_unquoted", {"", "x", ""}, ",x,"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReadCase {
  const char* name;
  std::string line;
  Cells want;
};

class CommaTextRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CommaTextRead, SplitsFields) {
  // An unquoted blank ends a field and is itself skipped, so "a b,c" gives three fields and
  // padding around fields vanishes. A trailing comma adds an empty field. An unclosed quote takes
  // the rest of the line. An empty line gives no fields at all, and an embedded NUL ends the line.
  EXPECT_EQ(SplitCommaTextLine(GetParam().line), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommaTextRead,
    ::testing::Values(ReadCase{"plain", "1,A,b", {"1", "A", "b"}},
                      ReadCase{"eleven_commas", ",,,,,,,,,,,", Cells(12)},
                      ReadCase{"trailing_comma_adds_empty", "a,", {"a", ""}},
                      ReadCase{"two_commas_empty_field", "a,,b", {"a", "", "b"}},
                      ReadCase{"quoted_with_comma", "\"1,000\",x", {"1,000", "x"}},
                      ReadCase{"doubled_quote", "\"a\"\"b\"", {"a\"b"}},
                      ReadCase{"unquoted_blank_ends_field", "a b,c", {"a", "b", "c"}},
                      ReadCase{"blanks_skipped", "  a , b ", {"a", "b"}},
                      ReadCase{"unclosed_quote_runs_to_end", "\"abc,d", {"abc,d"}},
                      ReadCase{"empty_line", "", {}},
                      ReadCase{"only_comma", ",", {"", ""}},
                      ReadCase{"nul_ends_line", std::string("a,b\0,c", 6), {"a", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommaText, RoundTripsAwkwardCells) {
  const Cells cells = {"7", sj("ボルト M8"), "", "a,b", "\"q\"", " lead", sj("ソ表"), "x"};
  // The leading blank, the comma and the quotes each force quoting on write. Without the quoting,
  // the reader would split or trim those cells and the comparison would fail.
  EXPECT_EQ(SplitCommaTextLine(CommaTextLine(cells)), cells);
}

}  // namespace
}  // namespace vm
