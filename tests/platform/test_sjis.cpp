/*
 * Tests the Shift-JIS (CP932) text codec and the helpers that walk its bytes. Table-driven suites
 * check fromSjis and toSjis on chosen cases, including undefined, truncated and unencodable input.
 * Exhaustive loops check that every defined two-byte code and every single byte round-trip. They
 * also check that storedAs agrees with an encode-then-decode for every UTF-16 code unit. The
 * walking helpers charLength, isCharBoundary, Chars, findOnBoundary and cutBytes are checked to
 * keep a two-byte character whole, even when its trail byte equals an ASCII byte such as a
 * backslash.
 */
#include "platform/sjis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vm {
namespace {

// ---- decoding --------------------------------------------------------------------------

struct DecodeCase {
  // Only printed on failure; the test names themselves come from the case index.
  const char* name;
  std::string bytes;
  std::u16string text;
};

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, GivesTheExpectedText) {
  const DecodeCase& c = GetParam();
  // The expected text goes through QString so the comparison is by UTF-16 code unit.
  EXPECT_EQ(fromSjis(c.bytes), QString::fromStdU16String(c.text)) << c.name;
}

// Cases are named "case" plus their index because gtest parameter names may hold only letters,
// digits and underscores, which the descriptive names do not.
INSTANTIATE_TEST_SUITE_P(
    Table, Decode,
    ::testing::Values(
        DecodeCase{"ascii", "Ab1 ~", u"Ab1 ~"},
        DecodeCase{"backslash byte is the yen sign", "\x5C" "100", u"\u00A5" "100"},
        DecodeCase{"wave dash row", "\x81\x60", u"\uFF5E"},
        DecodeCase{"half-width katakana", "\xB1\xDF", u"\uFF71\uFF9F"},
        DecodeCase{"hiragana", "\x82\xA0\x82\xA2", u"\u3042\u3044"},
        DecodeCase{"trail byte 0x5C stays in its character", "\x83\x5C\x95\x5C", u"\u30BD\u8868"},
        DecodeCase{"lone lead byte at the end is dropped", "A\x82", u"A"},
        DecodeCase{"lead byte before a blank", "\x81\x20Z", u"\uFFFD Z"},
        DecodeCase{"lead byte before a line end", "\x81\r\n", u"\uFFFD\r\n"},
        DecodeCase{"undefined single bytes", "\x80\xA0\xFD\xFE\xFF", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"undefined pair is one replacement", "\x85\x40" "a", u"\uFFFD" "a"},
        DecodeCase{"nul byte kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        DecodeCase{"empty", "", u""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// ---- encoding --------------------------------------------------------------------------

struct EncodeCase {
  const char* name;
  std::u16string text;
  std::string bytes;
};

class Encode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Encode, GivesTheExpectedBytes) {
  const EncodeCase& c = GetParam();
  // Encoding is compared as raw bytes, so a replacement shows up as a literal question-mark byte.
  EXPECT_EQ(toSjis(QString::fromStdU16String(c.text)), c.bytes) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Encode,
    ::testing::Values(
        EncodeCase{"backslash", u"\\", "\x5C"},
        EncodeCase{"yen sign", u"\u00A5" "5", "\x5C" "5"},
        EncodeCase{"katakana with trail 0x5C", u"\u30BD", "\x83\x5C"},
        EncodeCase{"fullwidth tilde", u"\uFF5E", "\x81\x60"},
        EncodeCase{"minus sign", u"\u2212", "\x81\x7C"},
        EncodeCase{"half-width katakana", u"\uFF71", "\xB1"},
        EncodeCase{"kanji", u"\u5916\u7A0E", "\x8A\x4F\x90\xC5"},
        EncodeCase{"no such character", u"a\u0E01b", "a?b"},
        EncodeCase{"outside the BMP is one question mark", u"x\U0001F600y", "x?y"},
        EncodeCase{"stray surrogate halves", std::u16string{u'\xD800', u'a', u'\xDC00'}, "?a?"},
        EncodeCase{"replacement character", u"\uFFFD", "?"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Every character CP932 defines survives text -> bytes -> text (the NEC and IBM duplicates
// may come back as the other code, but as the same character).
TEST(SjisCodec, EveryDefinedCharacterRoundTrips) {
  // Counts the pairs that decode to a real character, so the check at the end can tell an
  // exhaustive pass from one that skipped most of the table.
  int defined = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!isLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!isTrailByte(static_cast<unsigned char>(trail))) continue;
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      const QString text = fromSjis(bytes);
      // Even an undefined pair must decode to exactly one unit, U+FFFD.
      ASSERT_EQ(text.size(), 1) << std::hex << lead << ' ' << trail;
      if (text[0].unicode() == 0xFFFD) continue;
      ++defined;
      const std::string again = toSjis(text);
      // A defined character may come back as another code for the same character, but always as
      // two bytes.
      ASSERT_EQ(again.size(), 2u) << std::hex << lead << ' ' << trail;
      ASSERT_EQ(fromSjis(again), text) << std::hex << lead << ' ' << trail;
    }
  }
  EXPECT_GT(defined, 7000);
  // Each single byte in this range must survive decode and encode as the same one byte.
  for (int b = 0xA1; b <= 0xDF; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(toSjis(fromSjis(one)), one) << std::hex << b;
  }
}

// The short way to the character a save and a reload give back takes the same way as the strings,
// for every code unit: itself, a look-alike, or U+FFFD where CP932 has none.
TEST(SjisCodec, StoredAsIsWhatTheBytesReadBackAs) {
  int lookAlikes = 0;
  // All 65536 code units, lone surrogate halves included, as one-unit strings.
  for (char32_t u = 0; u < 0x10000; ++u) {
    const QString one(QChar(static_cast<char16_t>(u)));
    const std::string bytes = toSjis(one);
    const QString back = fromSjis(bytes);
    // A "?" from anything but '?' itself, or a decode not of exactly one unit, means no CP932
    // character, so U+FFFD; e.g. '?' encodes to "?" and decodes to '?', so it expects '?'.
    const char16_t expected = (bytes == "?" && u != '?') || back.size() != 1 ? char16_t(0xFFFD) : back[0].unicode();
    EXPECT_EQ(storedAs(static_cast<char16_t>(u)), expected) << std::hex << unsigned(u);
    if (expected != 0xFFFD && expected != u) ++lookAlikes;
  }
  EXPECT_EQ(lookAlikes, 9);  // "\", "‾" and the seven CP932 keeps under another code
}

TEST(SjisCodec, LiteralHelperMatchesTheEncoderAndIsStable) {
  // sj turns UTF-8 source text into the same bytes toSjis gives, matching the kanji row of the
  // Encode table.
  EXPECT_EQ(sj("外税"), "\x8A\x4F\x90\xC5");
  EXPECT_EQ(sj("\\"), "\x5C");
  EXPECT_EQ(sj("¥"), "\x5C");
  EXPECT_EQ(sj(""), "");
  // A cached text comes back the same on later calls, also from a temporary source.
  std::string source = "伝票№";
  const std::string first = sj(source);
  source = "伝票№";
  EXPECT_EQ(sj(source), first);
  // utf8 turns the bytes back into UTF-8, matching the original literal.
  EXPECT_EQ(utf8(first), "伝票№");
}

// ---- character walking -----------------------------------------------------------------

TEST(SjisWalk, CharLengthAndBoundaries) {
  const std::string s = "a\x83\x5C" "b\x82";  // a, ソ, b, dangling lead
  EXPECT_EQ(charLength(s, 0), 1u);
  // From a lead byte the length is 2 even though its trail byte is a backslash.
  EXPECT_EQ(charLength(s, 1), 2u);
  EXPECT_EQ(charLength(s, 3), 1u);
  EXPECT_EQ(charLength(s, 4), 1u);  // a lead byte with nothing after it
  // One entry per position 0 to 5; only position 2, between ソ's two bytes, is not a boundary, and
  // the end is.
  const bool expected[] = {true, true, false, true, true, true};
  for (size_t pos = 0; pos <= s.size(); ++pos)
    EXPECT_EQ(isCharBoundary(s, pos), expected[pos]) << pos;
  // A position past the end is never a boundary.
  EXPECT_FALSE(isCharBoundary(s, s.size() + 1));
  // ソ's trail byte is a backslash: it stays inside its character.
  EXPECT_EQ(Chars(s), (std::vector<std::string_view>{"a", "\x83\x5C", "b", "\x82"}));
  EXPECT_TRUE(Chars("").empty());
}

struct FindCase {
  const char* name;
  std::string hay;
  std::string needle;
  // from is the byte offset where the search starts; expected is npos when no whole-character
  // match exists.
  size_t from;
  size_t expected;
};

class FindOnBoundary : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindOnBoundary, FindsOnlyWholeCharacters) {
  const FindCase& c = GetParam();
  EXPECT_EQ(findOnBoundary(c.hay, c.needle, c.from), c.expected) << c.name;
}

constexpr size_t npos = std::string_view::npos;

INSTANTIATE_TEST_SUITE_P(
    Table, FindOnBoundary,
    ::testing::Values(
        FindCase{"plain key", "[A]=1\r\n", "[A]=", 0, 0},
        FindCase{"key in the middle", "xx[A]=1", "[A]=", 0, 2},
        FindCase{"trail byte 0x5C is no backslash", "\x83\x5C", "\x5C", 0, npos},
        FindCase{"backslash after a trail 0x5C", "\x83\x5C\x5C", "\x5C", 0, 2},
        FindCase{"match starting inside a character", "\x82\xA0\x82\xA2", "\xA0\x82", 0, npos},
        FindCase{"match ending inside a character", "x\x82\xA0", "x\x82", 0, npos},
        FindCase{"later whole match after a split one", "\x95\x5C" "b\x5C" "b", "\x5C" "b", 0, 3},
        FindCase{"from skips an earlier match", "abab", "ab", 1, 2},
        FindCase{"empty needle never matches", "abc", "", 0, npos},
        FindCase{"needle longer than hay", "ab", "abc", 0, npos},
        FindCase{"dangling lead is a character", "ab\x82", "\x82", 0, 2}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// cutBytes returns the longest prefix of at most n bytes that ends on a boundary: n of 2 or 4
// falls inside a character and drops it, and n beyond the size gives the whole string.
TEST(SjisWalk, CutBytesNeverSplitsACharacter) {
  const std::string s = "a\x82\xA0\x82\xA2";  // a, あ, い
  const struct {
    size_t n;
    std::string_view expected;
  } cases[] = {{0, ""}, {1, "a"}, {2, "a"}, {3, "a\x82\xA0"}, {4, "a\x82\xA0"}, {5, s}, {99, s}};
  for (const auto& c : cases) EXPECT_EQ(cutBytes(s, c.n), c.expected) << c.n;
}

}  // namespace
}  // namespace vm
