// Text extracted from a printed PDF is the text drawn, in every font of the settings.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/paths.h"
#include "platform/pdftext.h"
#include "platform/printer.h"
#include "platform/sjis.h"
#include "support/poppler.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

// Ideographs that some fonts share with the Kangxi radicals, and the full-width signs that the
// IPA fonts share with lower code points (〜 — ¢ £ ¬ ‾ ¥).
constexpr const char* kIdeographs = "月日山田金";
constexpr const char* kSigns = "～―￠￡￢￣￥";

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class PrintedText : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SetProgramFolder(dir_.path().toStdString());
    printer_.setVirtualGeometry(Printer::VirtualA4());
    printer_.SetOutputFile(pdf_);
  }
  // One line per text, in the font given by its settings name.
  void Print(const std::string& fontName, bool bold, std::initializer_list<const char*> lines) {
    printer_.BeginDoc();
    Canvas& c = printer_.canvas();
    c.font.name = sj(fontName);
    c.font.size = 14;
    c.font.bold = bold;
    int y = 200;
    for (const char* l : lines) {
      c.TextOut(200, y, sj(l));
      y += 200;
    }
    printer_.EndDoc();
  }
  QTemporaryDir dir_;
  fs::path pdf_ = fs::path(dir_.path().toStdString()) / "job.pdf";
  Printer printer_;
};

struct FontCase {
  const char* label;
  const char* name;
  bool bold;
};

class TextOfEveryFont : public PrintedText, public ::testing::WithParamInterface<FontCase> {};

TEST_P(TextOfEveryFont, ExtractsAsTheCharactersDrawn) {
  Print(GetParam().name, GetParam().bold, {kIdeographs, kSigns});
  const auto text = test::PdfText(pdf_);
  if (!text) GTEST_SKIP() << "pdftotext not available";
  const QStringList lines = text->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  EXPECT_TRUE(lines.contains(QString::fromUtf8(kIdeographs))) << text->toStdString();
  EXPECT_TRUE(lines.contains(QString::fromUtf8(kSigns))) << text->toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    PdfText, TextOfEveryFont,
    ::testing::Values(FontCase{"Gothic", "ＭＳ ゴシック", false}, FontCase{"Mincho", "ＭＳ 明朝", false},
                      FontCase{"PGothic", "ＭＳ Ｐゴシック", false},
                      FontCase{"PMincho", "ＭＳ Ｐ明朝", false},
                      FontCase{"BoldGothic", "ＭＳ ゴシック", true},  // Qt draws it twice
                      FontCase{"NotInstalled", "HG正楷書体-PRO", false}),  // fontconfig's choice
    [](const ::testing::TestParamInfo<FontCase>& i) { return std::string(i.param.label); });

// One glyph for two characters drawn (the IPA fonts draw ¥ and ￥ alike): the map holds one
// character per glyph, so the glyph keeps the code point Qt gives it rather than a guess.
TEST_F(PrintedText, AGlyphDrawnForTwoCharactersIsLeftAsQtWritesIt) {
  PdfTextLog log;
  CanvasFont f;
  f.name = sj("ＭＳ ゴシック");
  log.add(f, QString::fromUtf8("～￥"));
  EXPECT_EQ(log.Corrections().count(u'\u00A5'), 1u);
  log.add(f, QString::fromUtf8("¥"));
  EXPECT_EQ(log.Corrections().count(u'\u00A5'), 0u);
  EXPECT_EQ(log.Corrections().at(u'\u301C'), u'\uFF5E');
}

// Every offset of the cross-reference table points at its object.
void ExpectCrossReferencesHold(const std::string& d) {
  const size_t key = d.rfind("startxref");
  ASSERT_NE(key, std::string::npos);
  const size_t xref = std::stoul(d.substr(key + 9));
  ASSERT_EQ(d.compare(xref, 4, "xref"), 0);
  size_t p = d.find('\n', xref) + 1;
  const size_t space = d.find(' ', p);
  const int first = std::stoi(d.substr(p, space - p));
  const int count = std::stoi(d.substr(space + 1));
  p = d.find('\n', p) + 1;
  for (int i = 0; i < count; ++i, p += 20) {
    if (d[p + 17] != 'n') continue;
    const size_t offset = std::stoul(d.substr(p, 10));
    EXPECT_EQ(d.compare(offset, std::to_string(first + i).size() + 6, std::to_string(first + i) + " 0 obj"), 0)
        << "object " << first + i;
  }
}

// Qt writes twelve glyphs of consecutive code points as one run; mending one of them writes the
// run out, the map grows and the offsets after it move.
TEST_F(PrintedText, ARunOfConsecutiveCodesIsWrittenOutAndTheFileStaysWhole) {
  Print("ＭＳ ゴシック", false, {"ＡＢＣＤＥＦＧＨＩＪＫＬ"});
  const std::string before = ReadAll(pdf_);
  ASSERT_NE(before.find("<FF21>\n"), std::string::npos) << "no run in the map";
  ASSERT_TRUE(MendToUnicode(OpenFolder(pdf_.parent_path()), pdf_.filename(), {{u'\uFF23', u'C'}}));
  const std::string after = ReadAll(pdf_);
  EXPECT_GT(after.size(), before.size());
  ExpectCrossReferencesHold(after);
  const auto text = test::PdfText(pdf_);
  if (!text) GTEST_SKIP() << "pdftotext not available";
  EXPECT_EQ(text->trimmed(), QString::fromUtf8("ＡＢCＤＥＦＧＨＩＪＫＬ"));
}

// An amount narrowed into its cell is still the same characters to text extraction.
TEST_F(PrintedText, ATextNarrowedIntoItsCellExtractsAsDrawn) {
  printer_.BeginDoc();
  Canvas& c = printer_.canvas();
  c.font.name = sj("ＭＳ Ｐゴシック");
  c.font.size = 10;
  const std::string amount = sj("▲3,000,000,000");
  const int w = c.TextWidth(amount);
  c.TextOutInCell(1000, 500, amount, 1000 + w / 3, 1000 + w);
  c.TextOutInCell(1000, 800, sj("個月日"), 1000, 1040);
  printer_.EndDoc();
  const auto text = test::PdfText(pdf_);
  if (!text) GTEST_SKIP() << "pdftotext not available";
  const QStringList lines = text->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  EXPECT_TRUE(lines.contains(QString::fromUtf8("▲3,000,000,000"))) << text->toStdString();
  EXPECT_TRUE(lines.contains(QString::fromUtf8("個月日"))) << text->toStdString();
}

TEST_F(PrintedText, AFileThatIsNoPdfIsLeftAsItWas) {
  std::ofstream(pdf_, std::ios::binary) << "beginbfrange\n<0001> <zz> <3042>\nendbfrange\n";
  EXPECT_FALSE(MendToUnicode(OpenFolder(pdf_.parent_path()), pdf_.filename(), {{u'\u3042', u'\u3044'}}));
  EXPECT_EQ(ReadAll(pdf_), "beginbfrange\n<0001> <zz> <3042>\nendbfrange\n");
}

}  // namespace
}  // namespace vm
