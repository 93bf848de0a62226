// The text export: header lines, grid lines, the tax line, and writing that reports success
// only after a complete write. Imported sibling files run through the export end to end.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "settings/textfile.h"
#include "slip/calc.h"
#include "files/siblingimport.h"
#include "files/textexport.h"

namespace vm {
namespace {

// The slip grid as the window lays it out: 31 rows, titles in row 0, numbers in column 0.
StringGrid BlankSlipGrid() {
  // Column 3 has no title. It holds the exempt mark: a "1" there leaves a line out of the taxable
  // total.
  StringGrid g(12, 31);
  const char* titles[12] = {"№", "類", "品名", "", "形状・寸法", "数量", "単位", "単価", "原単価", "金額", "原価計", "原価率"};
  for (int c = 0; c < 12; ++c) g.setCell(c, 0, sj(titles[c]));
  for (int r = 1; r < 31; ++r) g.setCell(0, r, std::to_string(r));
  return g;
}

// Converts each CP932 line to UTF-8 so expectations can be written as plain literals.
std::vector<std::string> Utf8(const std::vector<std::string>& sjisLines) {
  std::vector<std::string> out;
  for (const auto& l : sjisLines) out.push_back(utf8(l));
  return out;
}

// What the window does with an imported file before an export: fields, grid, Keisan.
std::vector<std::string> ImportThenExport(const std::vector<std::string>& utf8FileLines, const std::string& name,
                                          uint8_t rounding = kRoundTruncate) {
  std::string bytes;
  for (const auto& l : utf8FileLines) bytes += sj(l) + "\r\n";
  SiblingReadResult r = ParseSiblingFile(bytes, sj(name));
  EXPECT_TRUE(r.slip.has_value()) << utf8(r.error);
  if (!r.slip) return {};
  const ImportedSlip& s = *r.slip;
  StringGrid sg1 = BlankSlipGrid();
  FillSlipGridFromImport(sg1, s);
  SlipCalcState st;
  st.CurrentRoundingMode = rounding;
  st.taxKind = s.taxKind.value_or(kTaxAdded);
  // Lives for the whole of Keisan, so any box it shows is answered by the script rather than by a
  // window.
  ScriptedDialogs boxes;
  const KeisanResult k = Keisan(sg1, st);
  SlipExportHeader h;
  h.TITLE = s.TITLE;
  h.Bangou = "1001";
  h.NAME1 = s.NAME1;
  h.NAME2 = s.NAME2;
  h.KEISYOU = s.KEISYOU;
  h.YUBIN = s.YUBIN;
  h.ADD1 = s.ADD1;
  h.ADD2 = s.ADD2;
  h.Tel = s.Tel;
  h.Tanto = s.Tanto;
  // A file without a date leaves 0 in the header date.
  h.date = s.date.value_or(0);
  // The taxKind set in st, where a file naming no kind (every .QCX) falls back to added tax, so
  // the header and Keisan agree.
  h.taxKind = st.taxKind;
  h.roundingMode = rounding;
  // The taxable total from Keisan, excluding exempt lines, is what the tax line is computed from.
  h.taxableTotal = k.SlipTaxableTotal;
  return Utf8(SlipExportLines(h, sg1));
}

TEST(TextExport, EmptySlipWrites44Lines) {
  SlipExportHeader h;
  h.Bangou = "1001";
  h.date = EncodeDate(2007, 4, 1);
  const auto lines = Utf8(SlipExportLines(h, BlankSlipGrid()));
  ASSERT_EQ(lines.size(), 44u);
  const std::vector<std::string> header = {
      "ファイル名\t", "伝票№\t1001", "顧客名\t", "顧客名2\t", "敬称\t", "〒\t", "住所\t",
      "住所2\t", "日付\t2007/04/01", "", "税区分\t外税", "消費税額\t0", "担当者\t"};
  for (size_t i = 0; i < header.size(); ++i) EXPECT_EQ(lines[i], header[i]) << "line " << i + 1;
  EXPECT_EQ(lines[13], "№\t類\t品名\t\t形状・寸法\t数量\t単位\t単価\t原単価\t金額\t原価計\t原価率\t");
  for (int r = 1; r <= 30; ++r) EXPECT_EQ(lines[13 + r], std::to_string(r) + std::string(12, '\t'));
}

// With added tax at 5%, 1050 gives 52.5: truncation gives 52, while rounding up and half rounding
// give 53. 1010 gives 50.5, which half rounding makes 51. Exempt is always 0. Rounding up a
// negative total goes away from zero, so -1050 gives -53.
TEST(TextExport, TaxLineFollowsTheSlipsRule) {
  struct Case {
    TaxKind kind;
    uint8_t rounding;
    int64_t taxableYen;
    int64_t tax;
  } cases[] = {
      {kTaxIncluded, kRoundHalf, 10500, 500}, {kTaxIncluded, kRoundUp, 1049, 49},
      {kTaxAdded, kRoundTruncate, 1050, 52},  {kTaxAdded, kRoundUp, 1050, 53},
      {kTaxAdded, kRoundHalf, 1050, 53},      {kTaxAdded, kRoundHalf, 1010, 51},
      {kTaxExempt, kRoundUp, 1050, 0},        {kTaxAdded, kRoundUp, -1050, -53},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExportTax(c.kind, c.rounding, Currency::fromYen(c.taxableYen)), c.tax)
        << int(c.kind) << "/" << int(c.rounding) << "/" << c.taxableYen;
    SlipExportHeader h;
    h.taxKind = c.kind;
    h.roundingMode = c.rounding;
    h.taxableTotal = Currency::fromYen(c.taxableYen);
    EXPECT_EQ(utf8(SlipExportLines(h, StringGrid(12, 2))[11]), "消費税額\t" + std::to_string(c.tax));
  }
}

// Grid export writes every row, row 0 included, with a tab after each of the 10 cells. There are
// no slip header lines, so 3 rows give 3 lines and an empty row is 10 tabs.
TEST(TextExport, CustomerListWritesEveryColumnAndNoHeader) {
  StringGrid k(10, 3);
  k.setRowCells(1, {"1001", sj("ﾔﾏ"), sj("山田"), "", "105", sj("港区"), "", "03", "1", ""});
  const auto lines = GridExportLines(k);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(utf8(lines[1]), "1001\tﾔﾏ\t山田\t\t105\t港区\t\t03\t1\t\t");
  EXPECT_EQ(lines[2], std::string(10, '\t'));
}

TEST(TextExport, ImportedQcxPutsTheTelephoneAloneOnLine10) {
  const auto lines = ImportThenExport({"山田商事", "", "", "099-999-9999", "2007-04-01", "", "", "", "03-1111-2222",
                                       "本社", "", "鈴木", "", ",,ボルト,,M8,10,本,120,80"},
                                      "請求【甲】工事.QCX");
  ASSERT_EQ(lines.size(), 44u);
  const std::vector<std::string> header = {
      "ファイル名\t工事", "伝票№\t1001", "顧客名\t山田商事", "顧客名2\t", "敬称\t", "〒\t", "住所\t",
      "住所2\t", "日付\t2007/04/01", "03-1111-2222", "税区分\t外税", "消費税額\t60", "担当者\t鈴木"};
  for (size_t i = 0; i < header.size(); ++i) EXPECT_EQ(lines[i], header[i]) << "line " << i + 1;
  EXPECT_EQ(lines[14], "1\t\tボルト\t\tM8\t10\t本\t120\t80\t1200\t800\t66.6\t");
}

TEST(TextExport, ImportedQdxWithExemptKindExportsNoTax) {
  const auto lines = ImportThenExport({"山田商事", "港区1", "3F", "105-0001", "2007/4/1", "営業部", "", "御中",
                                       "03-1", "2", "", "佐藤", "", ",,工事,,,1,式,10000"},
                                      "2007年4月1日外構.QDX", kRoundUp);
  ASSERT_EQ(lines.size(), 44u);
  const std::vector<std::string> header = {
      "ファイル名\t外構", "伝票№\t1001", "顧客名\t山田商事", "顧客名2\t営業部", "敬称\t御中", "〒\t105-0001",
      "住所\t港区1", "住所2\t3F", "日付\t2007/04/01", "03-1", "税区分\t非課税", "消費税額\t0", "担当者\t佐藤"};
  for (size_t i = 0; i < header.size(); ++i) EXPECT_EQ(lines[i], header[i]) << "line " << i + 1;
}

// The second line has "1" in column 3 and is exempt, so only 1000 is taxable: 5% of it with half
// rounding is 50.
TEST(TextExport, ExemptLineLeavesTheTaxOfTheTaxableLines) {
  const auto lines = ImportThenExport({"客", "", "", "", "2007/04/01", "", "", "", "", "0", "", "", "",
                                       ",,課税品,,,1,個,1000", ",,非課税品,1,,1,個,5000"},
                                      "x.QDX", kRoundHalf);
  ASSERT_GE(lines.size(), 13u);
  EXPECT_EQ(lines[11], "消費税額\t50");
}

TEST(TextExport, ImportedEstimateRowsReachTheGrid) {
  std::vector<std::string> file(20);
  file.push_back("9,A,x,x,x,x,x,見積品,,大,2,台,300,100");
  const auto lines = ImportThenExport(file, "見積【乙】機械.QAX");
  ASSERT_EQ(lines.size(), 44u);
  EXPECT_EQ(lines[0], "ファイル名\t機械");
  EXPECT_EQ(lines[14], "1\tA\t見積品\t\t大\t2\t台\t300\t100\t600\t200\t33.3\t");
}

TEST(TextExport, FileNameGetsTxtWhenItHasNoExtension) {
  // ".txt" is added only when the name has no extension; an existing one is kept.
  EXPECT_EQ(ExportFileName("/d/out"), std::filesystem::path("/d/out.txt"));
  EXPECT_EQ(ExportFileName("/d/out.csv"), std::filesystem::path("/d/out.csv"));
}

// Runs the write once with no fault and once with a fault at each step of the replace.
class ExportWriteTest : public ::testing::TestWithParam<ReplaceFault> {};

// Any failing step of the write reports failure and leaves the earlier file as it was.
TEST_P(ExportWriteTest, FailedWriteKeepsTheOldFile) {
  QTemporaryDir dir;
  const std::filesystem::path target = std::filesystem::path(dir.path().toStdString()) / "out.txt";
  // Seeds the target so that a failed write can be shown to leave the old content.
  ASSERT_TRUE(WriteExportFile(target, {"old"}));
  SetReplaceFaultForTest(GetParam());
  std::string error;
  const bool ok = WriteExportFile(target, {"a\tb", sj("伝票")}, &error);
  // The fault setting is global, so it is cleared before any expectation can end the test and leak
  // it into later tests.
  SetReplaceFaultForTest(ReplaceFault::None);
  std::ifstream in(target, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (GetParam() == ReplaceFault::None) {
    EXPECT_TRUE(ok);
    // Each line is written with CR LF, the last one included.
    EXPECT_EQ(bytes, "a\tb\r\n" + sj("伝票") + "\r\n");
  } else {
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(bytes, "old\r\n");
  }
  // In every case the folder holds only the target, so no temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target.parent_path()), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, ExportWriteTest,
                         ::testing::Values(ReplaceFault::None, ReplaceFault::CreateTemp, ReplaceFault::Write,
                                           ReplaceFault::Sync, ReplaceFault::Rename));

}  // namespace
}  // namespace vm
