// Reading the sibling programs' files: the field map of each kind, dates, titles, and the
// refusals of damaged or hostile files.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "files/siblingimport.h"

namespace vm {
namespace {

// CP932 file text from UTF-8 lines joined by CR LF.
std::string FileText(const std::vector<std::string>& utf8Lines) {
  // Every line, the last one included, gets CR LF, so the text always ends with a line break as a
  // saved file would.
  std::string s;
  for (const auto& l : utf8Lines) s += sj(l) + "\r\n";
  return s;
}

// A refused file prints its error text converted back to UTF-8 and yields an empty ImportedSlip,
// so the later expectations fail instead of dereferencing an empty optional.
ImportedSlip Parse(const std::vector<std::string>& lines, const std::string& utf8Name) {
  SiblingReadResult r = ParseSiblingFile(FileText(lines), sj(utf8Name));
  EXPECT_TRUE(r.slip.has_value()) << utf8(r.error);
  return r.slip ? *r.slip : ImportedSlip{};
}

std::vector<std::string> InvoiceHeader(const std::string& line4, const std::string& line10) {
  return {"山田商事", "東京都港区1-2", "ビル3F", line4, "2007/04/01", "営業部", "無視される題",
          "御中", "03-1111-2222", line10, "翌月末", "鈴木", "A-17"};
}

TEST(SiblingImport, QcxTakesTelephoneFromLine9AndLine10IntoBasyo) {
  ImportedSlip s = Parse(InvoiceHeader("099-999-9999", "本社"), "請求2007年4月1日工事代金.QCX");
  EXPECT_EQ(s.kind, SiblingKind::QCX);
  EXPECT_EQ(utf8(s.NAME1), "山田商事");
  EXPECT_EQ(utf8(s.Tel), "03-1111-2222");
  EXPECT_EQ(utf8(s.Basyo), "本社");
  EXPECT_EQ(utf8(s.Kigen), "翌月末");
  EXPECT_EQ(utf8(s.Tanto), "鈴木");
  EXPECT_EQ(s.OLD_NUM, "A-17");
  EXPECT_EQ(utf8(s.TITLE), "工事代金");
  // Lines a .QCX does not use stay empty, and it never names a tax kind.
  EXPECT_TRUE(s.ADD1.empty());
  EXPECT_TRUE(s.YUBIN.empty());
  EXPECT_TRUE(s.NAME2.empty());
  EXPECT_TRUE(s.KEISYOU.empty());
  EXPECT_FALSE(s.taxKind.has_value());
  ASSERT_TRUE(s.date.has_value());
  EXPECT_EQ(toQDate(*s.date), QDate(2007, 4, 1));
  EXPECT_TRUE(s.rows.empty());
}

TEST(SiblingImport, QdxMapsEveryHeaderLine) {
  ImportedSlip s = Parse(InvoiceHeader("105-0001", "2"), "a.QDX");
  EXPECT_EQ(utf8(s.ADD1), "東京都港区1-2");
  EXPECT_EQ(utf8(s.ADD2), "ビル3F");
  EXPECT_EQ(s.YUBIN, "105-0001");
  EXPECT_EQ(utf8(s.NAME2), "営業部");
  EXPECT_EQ(utf8(s.KEISYOU), "御中");
  EXPECT_EQ(s.Tel, "03-1111-2222");
  EXPECT_TRUE(s.Basyo.empty());
  EXPECT_EQ(s.taxKind, std::optional<TaxKind>(kTaxExempt));
}

// Only exact text maps to a kind: an empty line or "0" is added tax, "1" included, and "2" exempt.
// Anything else gives no kind, including a leading blank or a kind written as a word.
TEST(SiblingImport, QdxTaxKindOfLine10) {
  struct Case {
    const char* line10;
    std::optional<TaxKind> kind;
  } cases[] = {{"", kTaxAdded}, {"0", kTaxAdded}, {"1", kTaxIncluded}, {"2", kTaxExempt},
               {"3", std::nullopt}, {" 1", std::nullopt}, {"内税", std::nullopt}};
  for (const Case& c : cases) {
    ImportedSlip s = Parse(InvoiceHeader("1", c.line10), "x.QDX");
    EXPECT_EQ(s.taxKind, c.kind) << "line 10 = '" << c.line10 << "'";
  }
}

// Lines after the header become rows, and an empty line still counts as one. Column 0 gets the
// running row number (1, 2, 3) whatever the file wrote there (99, 7). A quoted field keeps its
// commas, and a doubled quote inside it reads as one quote.
TEST(SiblingImport, SlipLinesAreCommaTextWithTheLineNumberInColumn0) {
  auto lines = InvoiceHeader("1", "0");
  lines.push_back(R"(99,A,"ボルト 太め",,M8x30,10,本,120,80,1200,800,66.6,extra)");
  lines.push_back("");
  lines.push_back(R"(7,,"引用""符"",カンマ")");
  ImportedSlip s = Parse(lines, "x.QDX");
  ASSERT_EQ(s.rows.size(), 3u);
  const auto& r1 = s.rows[0];
  EXPECT_EQ(r1[0], "1");
  EXPECT_EQ(r1[1], "A");
  EXPECT_EQ(utf8(r1[2]), "ボルト 太め");
  EXPECT_EQ(r1[4], "M8x30");
  EXPECT_EQ(r1[5], "10");
  EXPECT_EQ(r1[9], "1200");
  EXPECT_EQ(r1[11], "66.6");  // field 12 has no column
  EXPECT_EQ(s.rows[1][0], "2");
  EXPECT_TRUE(s.rows[1][2].empty());
  EXPECT_EQ(s.rows[2][0], "3");
  EXPECT_EQ(utf8(s.rows[2][2]), "引用\"符\",カンマ");
}

// Thirty-five rows overflow the 30 data rows of a 31-row grid, so the grid grows to 36 rows. Cells
// already in the grid ("old") are overwritten, and column 0 is numbered down to the last row.
TEST(SiblingImport, MoreLinesThanRowsGrowTheGrid) {
  auto lines = InvoiceHeader("1", "0");
  for (int i = 0; i < 35; ++i) lines.push_back(",,item" + std::to_string(i));
  ImportedSlip s = Parse(lines, "x.QDX");
  StringGrid sg1(12, 31);
  sg1.setCell(2, 1, "old");
  FillSlipGridFromImport(sg1, s);
  EXPECT_EQ(sg1.rowCount(), 36);
  EXPECT_EQ(sg1.cell(2, 1), "item0");
  EXPECT_EQ(sg1.cell(0, 35), "35");
  EXPECT_EQ(sg1.cell(2, 35), "item34");
}

TEST(SiblingImport, EstimateFieldsSkipTwoToSixAndStopAfterThirteen) {
  std::vector<std::string> lines(20);
  lines[0] = "見積先";
  lines[14] = "1";  // line 15: 内税
  lines[15] = "1";  // line 16: 非課税 wins
  lines[17] = "2";  // line 18: 四捨五入
  lines.push_back("9,B,f2,f3,f4,f5,f6,品名,1,形状,3,個,500,300,f14");
  lines.push_back("9,C,f2,f3,f4,f5,f6,短い");
  ImportedSlip s = Parse(lines, "見積【北】倉庫.QAX");
  // The title is the text after "】".
  EXPECT_EQ(utf8(s.TITLE), "倉庫");
  EXPECT_EQ(s.estimateTaxKind, kTaxExempt);
  EXPECT_EQ(s.estimateRounding, kRoundHalf);
  ASSERT_EQ(s.rows.size(), 2u);
  const std::vector<std::string> want = {"1", "B", sj("品名"), "1", sj("形状"), "3", sj("個"), "500", "300", "", "", ""};
  EXPECT_EQ(std::vector<std::string>(s.rows[0].begin(), s.rows[0].end()), want);
  for (const auto& cell : s.rows[0]) EXPECT_NE(cell.rfind("f", 0), 0u) << cell;
  EXPECT_EQ(s.rows[1][0], "2");
  EXPECT_EQ(utf8(s.rows[1][2]), "短い");
  for (int c = 3; c < 12; ++c) EXPECT_TRUE(s.rows[1][c].empty()) << c;
}

TEST(SiblingImport, EstimateKindsAndFirstSlipLine) {
  struct Case {
    const char* name;
    const char* l15;
    const char* l16;
    const char* l18;
    TaxKind kind;
    uint8_t rounding;
    size_t rows;
  } cases[] = {
      {"a.QAX", "1", "0", "1", kTaxIncluded, kRoundUp, 10},
      {"a.QAX", "", "", "x", kTaxAdded, kRoundTruncate, 10},
      {"a.qbx", "0", "1", "2", kTaxExempt, kRoundHalf, 3},  // .QBX lines start at 28
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines(30);
    lines[14] = c.l15;
    lines[15] = c.l16;
    lines[17] = c.l18;
    ImportedSlip s = Parse(lines, c.name);
    EXPECT_EQ(s.estimateTaxKind, c.kind) << c.name;
    EXPECT_EQ(s.estimateRounding, c.rounding) << c.name;
    EXPECT_EQ(s.rows.size(), c.rows) << c.name;
  }
}

// A date needs one separator used throughout ("-", "/" or "."). A one-digit year such as 7 is read
// as 2007. Mixed separators, a missing part, an impossible day such as 30 February, empty text and
// an era-style year all give no date.
TEST(SiblingImport, DatesNormalisedToTheSlashForm) {
  struct Case {
    const char* text;
    QDate want;  // invalid: no conversion
  } cases[] = {
      {"2007-04-01", {2007, 4, 1}}, {"2007/4/1", {2007, 4, 1}},   {"2007.04.01", {2007, 4, 1}},
      {"7-4-1", {2007, 4, 1}},      {"2007/04-01", {}},           {"2007.0401", {}},
      {"4.1", {}},                  {"2007/02/30", {}},           {"", {}},
      {"平成19年", {}},
  };
  for (const Case& c : cases) {
    auto d = ConvertSlipDate(sj(c.text));
    if (c.want.isValid()) {
      ASSERT_TRUE(d.has_value()) << c.text;
      EXPECT_EQ(toQDate(*d), c.want) << c.text;
    } else {
      EXPECT_FALSE(d.has_value()) << c.text;
    }
  }
  // Text that cannot be converted is returned unchanged.
  EXPECT_EQ(NormalizeSlipDate("2007.0401"), "2007.0401");
}

// The title starts after "】" or after "日". With neither marker it starts at the second byte, so
// "abcdef" loses its "a". It ends at the first dot after that start, so "a.b.QCX" gives "a". A
// marker at the very end gives an empty title.
TEST(SiblingImport, TitleFromFileName) {
  struct Case {
    const char* name;
    const char* title;
  } cases[] = {
      {"見積【A社】配管工事.QAX", "配管工事"},
      {"2007年4月1日外壁塗装.QDX", "外壁塗装"},
      {"日.QDX", ""},
      {"abcdef.QDX", "bcdef"},  // neither mark: the first byte is lost
      {"【x】a.b.QCX", "a"},
      {"noext", "oext"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8(TitleFromFileName(sj(c.name))), c.title) << c.name;
  // "日" found only inside another character's bytes is no match.
  const std::string tricky = std::string("\x93\x93\xfa", 3) + "abc.QDX";  // 等 + 0xFA…
  EXPECT_EQ(TitleFromFileName(tricky), std::string("\x93\xfa", 2) + "abc");
  // The title keeps at most 230 characters.
  EXPECT_EQ(TitleFromFileName(sj("】") + std::string(300, 'x') + ".QDX").size(), 230u);
}

// The notice names only the settings that differ between the imported estimate (first two
// arguments) and the current setting (last two). A tax difference gives the tax part, a rounding
// difference gives the rounding part, and a difference in both gives both, with "です" only after
// the last. Equal settings give an empty string.
TEST(SiblingImport, EstimateNotice) {
  const std::string head = "読み込んだ「見積データ」の処理方法が現在の処理方法と異なります。\r\n\r\n※読み込んだ「見積データ」の処理方法は \r\n\r\n";
  EXPECT_EQ(EstimateNotice(kTaxIncluded, kRoundHalf, kTaxAdded, kRoundHalf),
            sj(head + "消費税処理 [ 内税 ] です。\r\n\r\n"));
  EXPECT_EQ(EstimateNotice(kTaxAdded, kRoundUp, kTaxAdded, kRoundTruncate),
            sj(head + "端数処理 　[ 切り上げ ] です。\r\n\r\n"));
  EXPECT_EQ(EstimateNotice(kTaxExempt, kRoundHalf, kTaxAdded, kRoundTruncate),
            sj(head + "消費税処理 [ 非課税 ] \r\n\r\n端数処理 　[ 四捨五入 ] です。\r\n\r\n"));
  EXPECT_EQ(EstimateNotice(kTaxAdded, kRoundTruncate, kTaxAdded, kRoundTruncate), "");
}

// Every refusal names the file and a code. Error(862) is for bytes that are not valid CP932 text:
// a NUL, an undefined byte, a lead byte followed by a non-trail byte, or a lead byte ending the
// file. Error(863) is for the size limits on line length and line count, where bare LF characters
// count as line breaks. Error(864) is for an extension other than the three kinds.
TEST(SiblingImport, DamagedFilesAreRefusedNamingTheFile) {
  const std::string good = FileText(InvoiceHeader("1", "0"));
  struct Case {
    const char* what;
    std::string bytes;
    std::string name;
    const char* code;
  } cases[] = {
      {"NUL byte", good + std::string("a\0b\r\n", 5), "bad.QDX", "Error(862)"},
      {"undefined byte", good + "\xFF\r\n", "bad.QDX", "Error(862)"},
      {"lead byte without trail", good + "\x82\x20\r\n", "bad.QDX", "Error(862)"},
      {"lead byte at the end", good + "\x82", "bad.QCX", "Error(862)"},
      {"huge line", good + std::string(kSiblingMaxLineBytes + 1, 'a') + "\r\n", "bad.QDX", "Error(863)"},
      {"too many lines", std::string((kSiblingMaxLines + 1) * 2, '\n'), "bad.QAX", "Error(863)"},
      {"other kind", good, "bad.TXT", "Error(864)"},
  };
  for (const Case& c : cases) {
    SiblingReadResult r = ParseSiblingFile(c.bytes, c.name);
    EXPECT_FALSE(r.slip.has_value()) << c.what;
    EXPECT_NE(r.error.find(c.name), std::string::npos) << c.what << ": " << utf8(r.error);
    EXPECT_NE(r.error.find(c.code), std::string::npos) << c.what << ": " << utf8(r.error);
  }
}

TEST(SiblingImport, ShortFileReadsMissingLinesAsEmpty) {
  SiblingReadResult r = ParseSiblingFile(sj("名前"), "x.QDX");
  ASSERT_TRUE(r.slip.has_value());
  EXPECT_EQ(utf8(r.slip->NAME1), "名前");
  EXPECT_FALSE(r.slip->date.has_value());
  EXPECT_EQ(r.slip->taxKind, std::optional<TaxKind>(kTaxAdded));  // empty line 10
  EXPECT_TRUE(r.slip->rows.empty());
}

TEST(SiblingImport, HeaderFieldsAreCut) {
  auto lines = InvoiceHeader("1", "0");
  lines[0] = std::string(1000, 'n');
  ImportedSlip s = Parse(lines, "x.QDX");
  EXPECT_EQ(s.NAME1.size(), kSiblingFieldBytes);
}

TEST(SiblingImport, ReadFromDisk) {
  QTemporaryDir dir;
  const std::filesystem::path folder = dir.path().toStdString();
  {
    // The temporary stream is destroyed at the end of this statement, so the file is complete on
    // disk before it is read.
    std::ofstream(folder / "ok.QDX", std::ios::binary) << FileText(InvoiceHeader("1", "1"));
  }
  SiblingReadResult ok = ReadSiblingFile(folder / "ok.QDX");
  ASSERT_TRUE(ok.slip.has_value());
  EXPECT_EQ(ok.slip->taxKind, std::optional<TaxKind>(kTaxIncluded));

  // A missing file gives "Read Error(861)" together with the file name.
  SiblingReadResult missing = ReadSiblingFile(folder / "gone.QDX");
  EXPECT_FALSE(missing.slip.has_value());
  EXPECT_NE(missing.error.find("gone.QDX"), std::string::npos);
  EXPECT_NE(missing.error.find("Read Error(861)"), std::string::npos);
}

}  // namespace
}  // namespace vm
