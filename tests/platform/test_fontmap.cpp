#include "platform/fontmap.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

#include "platform/sjis.h"

namespace vm {
namespace {

struct FontCase {
  const char* windowsName;
  const char* family;
  bool mapped;
};

class FontMap : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontMap, NameToInstalledFamily) {
  const auto& c = GetParam();
  std::string name = sj(c.windowsName);
  EXPECT_EQ(MappedFontFamily(name).toStdString(), c.family);
  EXPECT_EQ(IsMappedFontName(name), c.mapped);
  QFont f = MappedFont(name, 12);
  EXPECT_EQ(f.pointSize(), 12);
  if (c.mapped) {
    // The fonts of the table are installed with the program: the face really is the one named.
    EXPECT_EQ(QFontInfo(f).family().toStdString(), c.family);
  } else {
    EXPECT_TRUE(f.families().contains(QStringLiteral("IPAGothic")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FontMap,
    ::testing::Values(FontCase{"ＭＳ ゴシック", "IPAGothic", true},
                      FontCase{"ＭＳ Ｐゴシック", "IPAPGothic", true},
                      FontCase{"ＭＳＰ ゴシック", "IPAPGothic", true},
                      FontCase{"ＭＳ 明朝", "IPAMincho", true},
                      FontCase{"ＭＳ Ｐ明朝", "IPAPMincho", true},
                      // Near misses are other names: a full-width space, no space.
                      FontCase{"ＭＳ　ゴシック", "ＭＳ　ゴシック", false},
                      FontCase{"ＭＳゴシック", "ＭＳゴシック", false},
                      FontCase{"HG正楷書体-PRO", "HG正楷書体-PRO", false}));

TEST(FontMapDefaults, UnknownFontStillDrawsJapanese) {
  QFont f = MappedFont(sj("ＨＧ丸ゴシックM-PRO"));
  EXPECT_TRUE(QFontMetrics(f).inFont(QChar(0x3042)));  // あ
}

}  // namespace
}  // namespace vm
