/*
 * Checks ToHalfWidth, which turns full-width CP932 text into its half-width forms, against a table
 * of cases. Each case runs through two tests: one compares the converted bytes, the other checks
 * that converting the result again changes nothing. The cases cover voiced kana split into a base
 * kana plus a separate mark, hiragana turned into katakana, Latin letters, digits and symbols,
 * text that must stay as it is, and broken byte sequences in the middle or at the end. Two small
 * tests pin SjisToJis on known codes and TwoBytesToCode on whole and truncated input.
 */
#include "controls/tohalfwidth.h"

#include <gtest/gtest.h>

#include "platform/sjis.h"

namespace vm {
namespace {

// name becomes the suffix of each generated test, so it must stay a valid test-name identifier
// without spaces.
struct HalfCase {
  const char* name;
  std::string input;     // CP932
  std::string expected;  // CP932
};

// Lets gtest print only the case name on failure instead of the raw CP932 bytes.
std::ostream& operator<<(std::ostream& os, const HalfCase& c) { return os << c.name; }

class ToHalfWidthCases : public ::testing::TestWithParam<HalfCase> {};

TEST_P(ToHalfWidthCases, Converts) {
  const HalfCase& c = GetParam();
  // The UTF-8 comparison makes a failure readable; the byte comparison pins the exact CP932
  // output.
  EXPECT_EQ(utf8(ToHalfWidth(c.input)), utf8(c.expected));
  EXPECT_EQ(ToHalfWidth(c.input), c.expected);
}

TEST_P(ToHalfWidthCases, SecondPassChangesNothing) {
  // Every expected output is already half-width, so a second pass must return it unchanged, kanji
  // and broken bytes included.
  const std::string once = ToHalfWidth(GetParam().input);
  EXPECT_EQ(ToHalfWidth(once), once);
}

// The lambda names each instance after HalfCase::name, for example
// Texts/ToHalfWidthCases.Converts/VoicedKatakana.
INSTANTIATE_TEST_SUITE_P(
    Texts, ToHalfWidthCases,
    ::testing::Values(
        HalfCase{"VoicedKatakana", sj("カブシキガイシャ"), sj("ｶﾌﾞｼｷｶﾞｲｼｬ")},
        HalfCase{"HiraganaAsKatakana", sj("かぶしき"), sj("ｶﾌﾞｼｷ")},
        HalfCase{"SemiVoiced", sj("パン"), sj("ﾊﾟﾝ")},
        HalfCase{"AllSemiVoiced", sj("ぱぴぷぺぽポ"), sj("ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟﾎﾟ")},
        HalfCase{"Vu", sj("ヴ"), sj("ｳﾞ")},
        HalfCase{"WoBecomesO", sj("をヲ"), sj("ｵｵ")},
        HalfCase{"OldAndSmallSpecials", sj("ゎヮゐヰゑヱヵヶ"), sj("ﾜﾜｲｲｴｴｶｹ")},
        HalfCase{"SmallKana", sj("ぁぃぅぇぉっゃゅょァィゥェォッャュョ"),
                 sj("ｧｨｩｪｫｯｬｭｮｧｨｩｪｫｯｬｭｮ")},
        HalfCase{"KanaRowEnds", sj("あんアン"), sj("ｱﾝｱﾝ")},
        HalfCase{"LatinAndDigits", sj("ＡＢＣ１２３ａｚ"), sj("ABC123az")},
        HalfCase{"BracketsAroundKanji", sj("（株）"), sj("(株)")},
        HalfCase{"CornerBracketsAndLongVowel", sj("「ー」"), sj("｢ｰ｣")},
        HalfCase{"AllSymbols",
                 sj("　！”＃＄％＆’（）＝‘｜－＾￥￣｛＠［＋＊｝；：］＜＞？＿、。・，．／ー「」"),
                 sj(" !\"#$%&'()=`|-^\\~{@[+*};:]<>?_､｡･,./ｰ｢｣")},
        HalfCase{"KanjiUnchanged", sj("漢字株式会社"), sj("漢字株式会社")},
        // Their bytes also occur across two neighbouring symbols of the table.
        HalfCase{"KanjiLikeSymbolPairs", sj("潤普浴"), sj("潤普浴")},
        HalfCase{"VoicingMarksAndGreekUnchanged", sj("゛゜αЖ〒"), sj("゛゜αЖ〒")},
        HalfCase{"HalfWidthUnchanged", sj("ABC ｱｲｳﾞ 12-3"), sj("ABC ｱｲｳﾞ 12-3")},
        HalfCase{"Mixed", sj("ヤマダ　タロウ（山田）"), sj("ﾔﾏﾀﾞ ﾀﾛｳ(山田)")},
        HalfCase{"Empty", "", ""},
        HalfCase{"DanglingLeadByteKept", sj("ア") + "\x82", sj("ｱ") + "\x82"},
        HalfCase{"LoneLeadByte", "\x83", "\x83"},
        // A lead byte followed by a byte that cannot end a character converts nothing.
        HalfCase{"InvalidTrailCopied", std::string("\x83\x7F", 2) + sj("カ"),
                 std::string("\x83\x7F", 2) + sj("ｶ")},
        HalfCase{"LeadThenControl", std::string("\x82\x0A" "A", 3),
                 std::string("\x82\x0A" "A", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SjisToJis, KnownCodes) {
  struct {
    uint16_t sjis, jis;
  } const cases[] = {
      {0x82A0, 0x2422},  // あ
      {0x8341, 0x2522},  // ア
      {0x8394, 0x2574},  // ヴ
      {0x8260, 0x2341},  // Ａ
      {0x889F, 0x3021},  // 亜
      {0x8140, 0x2121},  // ideographic space
  };
  for (const auto& c : cases) {
    // The SJIS code is streamed in hex so that a failing case can be identified.
    EXPECT_EQ(SjisToJis(c.sjis), c.jis) << std::hex << c.sjis;
  }
}

// The first byte lands in the high half of the code, and a one-byte input gives 0 rather than a
// partial code.
TEST(TwoBytesToCode, FirstByteHigh) {
  EXPECT_EQ(TwoBytesToCode("\x82\xA0"), 0x82A0);
  EXPECT_EQ(TwoBytesToCode("\x82"), 0);
}

}  // namespace
}  // namespace vm
