#include "settings/inifile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "platform/sjis.h"
#include "settings/textfile.h"
#include "settings_fixture.h"

namespace vm {
namespace {

using test::ProgramFolderTest;

struct LookupCase {
  const char* name;
  std::string file;   // CP932 bytes
  std::string key;    // CP932 bytes
  std::string want;   // CP932 bytes
};

class IniLookup : public ProgramFolderTest,
                  public ::testing::WithParamInterface<LookupCase> {};

TEST_P(IniLookup, ReturnsValueAfterFirstOccurrence) {
  const LookupCase& c = GetParam();
  Put("T.INI", c.file);
  EXPECT_EQ(utf8(INI_IN("T.INI", IniKey::FromSjis(c.key))), utf8(c.want)) << c.name;
}

std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniLookup,
    ::testing::Values(
        LookupCase{"first_duplicate_wins", sj("[社名]=一\r\n[社名]=二\r\n"), sj("[社名]="),
                   sj("一")},
        LookupCase{"key_inside_earlier_value", sj("[A]=x[社名]=中\r\n[社名]=本\r\n"),
                   sj("[社名]="), sj("中")},
        LookupCase{"similar_key_no_match", sj("[住所2]=横浜\r\n[住所]=東京\r\n"),
                   sj("[住所]="), sj("東京")},
        LookupCase{"similar_key_only", sj("[住所2]=横浜\r\n"), sj("[住所]="), ""},
        LookupCase{"empty_name_key", "x[]=SEQ\r\n", "[]=", "SEQ"},
        LookupCase{"missing_key", "[A]=1\r\n", "[B]=", ""},
        LookupCase{"empty_key_never_matches", "[A]=1\r\n", "", ""},
        LookupCase{"line_ends_after_key", "[A]=\r\n[A]=2\r\n", "[A]=", ""},
        LookupCase{"blanks_kept", "[A]=  a b  \r\n", "[A]=", "  a b  "},
        LookupCase{"value_with_equals_and_brackets", "[A]=[x]=y\r\n", "[A]=", "[x]=y"},
        LookupCase{"case_sensitive", "[printer]=1\r\n[PRINTER]=2\r\n", "[PRINTER]=", "2"},
        LookupCase{"lf_only_lines", "[A]=1\n[B]=2\n", "[B]=", "2"},
        LookupCase{"lone_cr_lines", "[A]=1\r[B]=2", "[B]=", "2"},
        LookupCase{"value_stops_at_lone_cr", "[A]=1\r[B]=2", "[A]=", "1"},
        LookupCase{"no_final_line_end", "[A]=1\r\n[B]=last", "[B]=", "last"},
        LookupCase{"value_stops_at_line_end", "[A]=1\r\n2\r\n", "[A]=", "1"},
        // 0x81 0x5B is "ー": its trail byte is "[", so a byte search would find "[]=" inside it.
        LookupCase{"no_match_inside_double_byte", sj("ー]=bad\r\n[]=ROOT\r\n"), "[]=", "ROOT"},
        LookupCase{"long_value_cut_to_200", "[A]=" + Repeat("0123456789", 25), "[A]=",
                   Repeat("0123456789", 20)},
        // 99 two-byte characters and one more straddling byte 200: its lead byte is kept.
        LookupCase{"cut_inside_double_byte", "[A]=x" + sj(Repeat("あ", 100)), "[A]=",
                   "x" + sj(Repeat("あ", 99)) + sj("あ").substr(0, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramFolderTest, IniInMissingFileIsEmpty) {
  EXPECT_EQ(INI_IN("NONE.INI", "[A]="), "");
}

TEST_F(ProgramFolderTest, IniInRereadsTheFileOnEveryCall) {
  Put("T.INI", "[A]=1\r\n");
  EXPECT_EQ(INI_IN("T.INI", "[A]="), "1");
  Put("T.INI", "[A]=2\r\n");
  EXPECT_EQ(INI_IN("T.INI", "[A]="), "2");
}

TEST_F(ProgramFolderTest, IniInCutValueShowsWithoutTheLoneLeadByte) {
  Put("T.INI", "[A]=x" + Repeat(sj("あ"), 100));
  const std::string v = INI_IN("T.INI", "[A]=");
  ASSERT_EQ(v.size(), 200u);
  EXPECT_EQ(fromSjis(v), QString("x") + QString::fromUtf8(Repeat("あ", 99).c_str()));
}

TEST_F(ProgramFolderTest, IniInJapaneseFileName) {
  Put(utf8(sj("設定.INI")), sj("[社名]=株式会社\r\n"));
  EXPECT_EQ(utf8(INI_IN(sj("設定.INI"), "[社名]=")), "株式会社");
}

TEST_F(ProgramFolderTest, IniInReadsAFileHeldByALock) {
  // Settings files are read without locks, so a lock held elsewhere does not matter.
  Put("T.INI", "[A]=1\r\n");
  int fd = ::open((dir_ / "T.INI").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(INI_IN("T.INI", "[A]="), "1");
  ::close(fd);
}

struct FloatCase {
  const char* text;
  double want;
};

class FloatOrDefaultTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatOrDefaultTest, ConvertsOrFallsBack) {
  EXPECT_DOUBLE_EQ(FloatOrDefault(GetParam().text, 0), GetParam().want) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Cases, FloatOrDefaultTest,
                         ::testing::Values(FloatCase{"2.5", 2.5}, FloatCase{"", 0},
                                           FloatCase{"abc", 0}, FloatCase{"2,5", 0},
                                           FloatCase{"-1.5", -1.5}, FloatCase{" 3 ", 3},
                                           FloatCase{"1e2", 100}, FloatCase{"2.5mm", 0}));

TEST(FloatOrDefault, ReturnsTheCallersDefault) {
  EXPECT_DOUBLE_EQ(FloatOrDefault("x", 7.25), 7.25);
}

struct WholeCase {
  const char* text;
  int want;
};

class WholeNumberTest : public ::testing::TestWithParam<WholeCase> {};

TEST_P(WholeNumberTest, StrictDecimalOrDefault) {
  EXPECT_EQ(WholeNumberOr(GetParam().text, -99), GetParam().want) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WholeNumberTest,
    ::testing::Values(WholeCase{"15", 15}, WholeCase{"-1", -1}, WholeCase{"+8", 8},
                      WholeCase{"0", 0}, WholeCase{"", -99}, WholeCase{"-", -99},
                      WholeCase{"1.5", -99}, WholeCase{"12a", -99}, WholeCase{" 3", -99},
                      WholeCase{"2147483647", 2147483647}, WholeCase{"-2147483648", INT32_MIN},
                      WholeCase{"2147483648", -99}, WholeCase{"99999999999999999999", -99}));

TEST_F(ProgramFolderTest, ValueConventions) {
  Put("P.INI", sj("[ON]=1\r\n[OFF]=0\r\n[YES]=yes\r\n[ONE ]=1 \r\n[社名]=\r\n[題]=請求書\r\n"
                  "[X]=-12\r\n[BAD]=1.5\r\n[F]=2.5\r\n[C]=2\r\n[C9]=9\r\n"));
  EXPECT_TRUE(IniFlag("P.INI", "[ON]="));
  EXPECT_FALSE(IniFlag("P.INI", "[OFF]="));
  EXPECT_FALSE(IniFlag("P.INI", "[YES]="));
  EXPECT_FALSE(IniFlag("P.INI", "[ONE ]="));
  EXPECT_FALSE(IniFlag("P.INI", "[MISSING]="));
  EXPECT_FALSE(IniFlag("NOFILE.INI", "[ON]="));

  EXPECT_EQ(utf8(IniText("P.INI", "[社名]=", sj("既定"))), "既定");
  EXPECT_EQ(utf8(IniText("P.INI", "[題]=", sj("既定"))), "請求書");
  EXPECT_EQ(utf8(IniText("P.INI", "[NONE]=", sj("既定"))), "既定");

  EXPECT_EQ(IniInt("P.INI", "[X]=", 8), -12);
  EXPECT_EQ(IniInt("P.INI", "[BAD]=", 8), 8);
  EXPECT_EQ(IniInt("P.INI", "[NONE]=", -1), -1);

  EXPECT_DOUBLE_EQ(IniFloat("P.INI", "[F]="), 2.5);
  EXPECT_DOUBLE_EQ(IniFloat("P.INI", "[NONE]="), 0);

  EXPECT_EQ(IniChoice("P.INI", "[C]=", 3, 0), 2);
  EXPECT_EQ(IniChoice("P.INI", "[C9]=", 3, 0), 0);
  EXPECT_EQ(IniChoice("P.INI", "[NONE]=", 3, 1), 1);
}

TEST_F(ProgramFolderTest, IniInOnAnUnreadableFileRaisesTheIoError) {
  // An entry that exists but cannot be opened is not a missing file: the caller's standard
  // error box reports it instead of the built-in defaults silently taking over.
  std::filesystem::create_symlink("T.INI", dir_ / "T.INI");
  EXPECT_THROW(INI_IN("T.INI", "[A]="), SettingsIoError);
}

TEST_F(ProgramFolderTest, IniInOnAFolderNameIsMissing) {
  std::filesystem::create_directory(dir_ / "D.INI");
  EXPECT_EQ(INI_IN("D.INI", "[A]="), "");
}

// The Japanese keys of the source: every "[...]=" literal with a character beyond ASCII.
std::set<std::string> JapaneseKeysOfTheSource() {
  std::set<std::string> keys;
  const std::regex literal(R"re("(\[[^"\n]*?\]=)")re");
  const std::filesystem::path src = std::filesystem::path(VM_FIXTURES) / ".." / ".." / "src";
  for (const auto& e : std::filesystem::recursive_directory_iterator(src)) {
    const std::string ext = e.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    for (std::sregex_iterator m(text.begin(), text.end(), literal), end; m != end; ++m) {
      const std::string key = (*m)[1];
      if (std::any_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; }))
        keys.insert(key);
    }
  }
  return keys;
}

// Every Japanese key the program reads, looked up in a Shift-JIS file as the settings dialog and
// the user write them: KEYS.INI holds each key with its own name as the value. A key the source
// looks up in another code, or a key missing from the fixture, fails here by name.
TEST_F(ProgramFolderTest, EveryJapaneseKeyOfTheSourceIsFoundInAShiftJisFile) {
  std::ifstream fixture(std::filesystem::path(VM_FIXTURES) / "settings" / "KEYS.INI", std::ios::binary);
  ASSERT_TRUE(fixture);
  Put("KEYS.INI", std::string{std::istreambuf_iterator<char>(fixture), {}});
  const std::set<std::string> keys = JapaneseKeysOfTheSource();
  ASSERT_GT(keys.size(), 150u);
  for (const std::string& key : keys) {
    // The value is the key's name: the text between "[" and "]=".
    EXPECT_EQ(utf8(INI_IN("KEYS.INI", IniKey::FromUtf8(key))), key.substr(1, key.size() - 3))
        << key << " (add the line in Shift-JIS to tests/fixtures/settings/KEYS.INI)";
  }
  // Keys put together at run time, as the company lines and the column colours build them.
  for (const char* key : {"[支店SIZE]=", "[住所2FONT]=", "[〒TOP]=", "[社名LEFT]=", "[文字11]="}) {
    const std::string k = key;
    EXPECT_EQ(utf8(INI_IN("KEYS.INI", IniKey::FromUtf8(k))), k.substr(1, k.size() - 3)) << key;
  }
  // The same key in UTF-8 bytes is no key of a Shift-JIS file.
  EXPECT_EQ(INI_IN("KEYS.INI", IniKey::FromSjis("[利益率]=")), "");
}

}  // namespace
}  // namespace vm
