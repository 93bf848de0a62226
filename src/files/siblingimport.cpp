/*
 * Turns the raw bytes of a sibling program's data file into an ImportedSlip, and turns every
 * rejection into a coded CP932 message that names the file. ReadSiblingFile checks the size, reads
 * the whole file and hands the bytes to ParseSiblingFile. That function picks the kind by
 * extension, rejects bad bytes and oversized line counts, takes header fields from fixed line
 * numbers and turns each line from the kind's first slip line onward into a row.
 * FillSlipGridFromImport then copies those rows into SG1, and EstimateNotice compares an
 * estimate's tax settings with the slip's.
 */
#include "files/siblingimport.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/numfmt.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "settings/commatext.h"
#include "settings/textfile.h"
#include "store/recordio.h"

namespace vm {

namespace {

// ASCII-only upper-casing; the cast to unsigned char keeps CP932 bytes of 0x80 and above from
// reaching toupper as negative values.
std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// sjisName is already CP932 and is joined unconverted; only the UTF-8 reason passes through sj.
// The three parts are separated by CR LF.
std::string FileMessage(std::string_view sjisName, std::string_view reasonUtf8, std::string_view code) {
  return sj("[ ") + std::string(sjisName) + sj(" ]") + "\r\n" + sj(reasonUtf8) + "\r\n" + std::string(code);
}

// Cuts to n bytes on a character boundary.
std::string Cut(std::string_view s, size_t n) { return std::string(cutBytes(s, n)); }

// Cuts to n characters.
std::string CutChars(std::string_view s, size_t n) {
  // Steps by charLength so a two-byte character is never split: for n = 2 over a lead/trail pair
  // followed by an ASCII byte, pos goes 0 → 2 → 3 and three bytes are kept.
  size_t pos = 0;
  for (size_t count = 0; pos < s.size() && count < n; ++count) pos += charLength(s, pos);
  return std::string(s.substr(0, pos));
}

// Every header field taken from the file goes through this 256-byte cap.
std::string Field(std::string_view s) { return Cut(s, kSiblingFieldBytes); }

}  // namespace

SiblingKind SiblingKindOf(std::string_view fileName) {
  // rfind takes the last dot, so "a.b.qdx" is judged by ".qdx" and upper-cased to ".QDX".
  const size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return SiblingKind::None;
  const std::string ext = Upper(fileName.substr(dot));
  if (ext == ".QCX") return SiblingKind::QCX;
  if (ext == ".QDX") return SiblingKind::QDX;
  if (ext == ".QAX") return SiblingKind::QAX;
  if (ext == ".QBX") return SiblingKind::QBX;
  return SiblingKind::None;
}

// A lead byte consumes its trail byte, so trail-range values are only tested in second position; a
// lead byte in the last position is reported at its own offset.
size_t FindInvalidSjis(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b == 0) return i;
    if (isLeadByte(b)) {
      if (i + 1 >= s.size() || !isTrailByte(static_cast<unsigned char>(s[i + 1]))) return i;
      i += 2;
      continue;
    }
    // 0x80, 0xA0 and 0xFD-0xFF stand for no character.
    if (b == 0x80 || b == 0xA0 || b >= 0xFD) return i;
    ++i;
  }
  return std::string_view::npos;
}

// The mark is two CP932 bytes, hence start = p + 2: for name bytes "X", mark, "AB.QDX", p = 1 and
// start = 3, and the dot at 5 gives the title "AB".
std::string TitleFromFileName(std::string_view name) {
  size_t start;
  if (size_t p = findOnBoundary(name, sj("】")); p != std::string_view::npos)
    start = p + 2;
  else if (size_t q = findOnBoundary(name, sj("日")); q != std::string_view::npos)
    start = q + 2;
  else
    start = 1;  // no mark: the name loses its first byte
  // The first dot ends the title, not the extension's dot, so a name like "…A.B.QCX" yields "A".
  const size_t dot = name.find('.');
  const size_t end = dot == std::string_view::npos ? name.size() : dot;
  // A name such as ".QCX" without a mark gives start 1 and end 0, so the title is empty.
  if (start >= end) return {};
  return CutChars(name.substr(start, end - start), kSiblingTitleChars);
}

// Works on a copy; separators are only replaced and never removed or added, so the length stays
// the same.
std::string NormalizeSlipDate(std::string_view text, char sep) {
  std::string t(text);
  // Tested on the original text: "yyyy/M-d" has "/" fifth, the first branch is skipped, no dots
  // are present and the "-" survives, so ConvertSlipDate rejects it.
  const bool fifthIsSep = t.size() >= 5 && t[4] == sep;
  if ((t.find('-') != std::string::npos || t.find('/') != std::string::npos) && !fifthIsSep) {
    std::replace(t.begin(), t.end(), '-', sep);
    std::replace(t.begin(), t.end(), '/', sep);
  } else if (std::count(t.begin(), t.end(), '.') == 2) {
    std::replace(t.begin(), t.end(), '.', sep);
  }
  return t;
}

std::optional<DateTime> ConvertSlipDate(std::string_view text) {
  const std::string t = NormalizeSlipDate(text, '/');
  // The short date form knows "/" only; whatever still holds another separator fails.
  if (t.find_first_of("-.") != std::string::npos) return std::nullopt;
  return ParseDate(t);
}

// Any value other than the two named kinds, kTaxAdded included, gets the default text.
std::string TaxKindText(TaxKind k) {
  switch (k) {
    case kTaxIncluded: return sj("内税");
    case kTaxExempt: return sj("非課税");
    default: return sj("外税");
  }
}

// Every mode other than up and half reads as the truncating text.
std::string RoundingText(uint8_t mode) {
  switch (mode) {
    case kRoundUp: return sj("切り上げ");
    case kRoundHalf: return sj("四捨五入");
    default: return sj("切り捨て");
  }
}

// Reports the estimate's own settings, not the slip's, and names only those that differ; the empty
// result lets the caller skip the notice.
std::string EstimateNotice(TaxKind estimateKind, uint8_t estimateRounding, TaxKind slipKind,
                           uint8_t slipRounding) {
  const bool kindDiffers = estimateKind != slipKind;
  const bool roundingDiffers = estimateRounding != slipRounding;
  const std::string head =
      sj("読み込んだ「見積データ」の処理方法が現在の処理方法と異なります。\r\n\r\n※読み込んだ「見積データ」の処理方法は \r\n\r\n");
  if (kindDiffers && roundingDiffers)
    return head + sj("消費税処理 [ ") + TaxKindText(estimateKind) + sj(" ] ") + "\r\n" + "\r\n" +
           sj("端数処理 　[ ") + RoundingText(estimateRounding) + sj(" ] です。") + "\r\n" + "\r\n";
  if (kindDiffers)
    return head + sj("消費税処理 [ ") + TaxKindText(estimateKind) + sj(" ] です。") + "\r\n" + "\r\n";
  if (roundingDiffers)
    return head + sj("端数処理 　[ ") + RoundingText(estimateRounding) + sj(" ] です。") + "\r\n" + "\r\n";
  return {};
}

// Each check returns before slip is set, so a result has either a slip or an error, never both.
SiblingReadResult ParseSiblingFile(std::string_view bytes, std::string_view name) {
  SiblingReadResult res;
  const SiblingKind kind = SiblingKindOf(name);
  if (kind == SiblingKind::None) {
    res.error = FileMessage(name, "は読み込めない種類のファイルです。", "Error(864)");
    return res;
  }
  // The whole byte string is validated before it is split, so a NUL byte or a broken pair anywhere
  // rejects the file.
  if (FindInvalidSjis(bytes) != std::string_view::npos) {
    res.error = FileMessage(name, "に読み込めない文字があります。", "Error(862)");
    return res;
  }
  const std::vector<std::string> lines = SplitLines(bytes);
  const bool tooLong = std::any_of(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.size() > kSiblingMaxLineBytes; });
  if (lines.size() > kSiblingMaxLines || tooLong) {
    res.error = FileMessage(name, "は行が長すぎるか行数が多すぎます。", "Error(863)");
    return res;
  }
  // Line n from 1; a line missing at the end reads as empty text.
  auto line = [&lines](int n) -> std::string_view {
    return n >= 1 && size_t(n) <= lines.size() ? std::string_view(lines[size_t(n) - 1]) : std::string_view();
  };

  ImportedSlip s;
  s.kind = kind;
  s.TITLE = TitleFromFileName(name);
  int first;
  if (kind == SiblingKind::QCX || kind == SiblingKind::QDX) {
    const bool qdx = kind == SiblingKind::QDX;
    s.NAME1 = Field(line(1));
    // hasDate is set even when the conversion fails; date then stays nullopt while dateText keeps
    // the line.
    s.hasDate = true;
    s.dateText = Field(line(5));
    s.date = ConvertSlipDate(s.dateText);
    s.Tel = Field(line(9));
    s.Kigen = Field(line(11));
    s.Tanto = Field(line(12));
    s.OLD_NUM = Field(line(13));
    if (qdx) {
      s.ADD1 = Field(line(2));
      s.ADD2 = Field(line(3));
      s.YUBIN = Field(line(4));
      s.NAME2 = Field(line(6));
      s.KEISYOU = Field(line(8));
      const std::string_view t = line(10);
      // Only empty, "0", "1" and "2" are recognised; any other text leaves taxKind nullopt, so the
      // slip keeps its own kind.
      if (t.empty() || t == "0")
        s.taxKind = kTaxAdded;
      else if (t == "1")
        s.taxKind = kTaxIncluded;
      else if (t == "2")
        s.taxKind = kTaxExempt;
    } else {
      s.Basyo = Field(line(10));
    }
    first = kInvoiceFirstSlipLine;
  } else {
    s.NAME1 = Field(line(1));
    s.estimateTaxKind = line(16) == "1" ? kTaxExempt : line(15) == "1" ? kTaxIncluded : kTaxAdded;
    // Non-numeric text falls back to 0, so "abc" gives truncation and "2" gives half rounding.
    const int rule = StrToIntDef(line(18), 0);
    s.estimateRounding = rule == 1 ? kRoundUp : rule == 2 ? kRoundHalf : kRoundTruncate;
    first = kind == SiblingKind::QAX ? kQaxFirstSlipLine : kQbxFirstSlipLine;
  }

  const bool estimate = kind == SiblingKind::QAX || kind == SiblingKind::QBX;
  // Every line from first onward becomes a row, empty lines included; a file shorter than first
  // yields no rows.
  for (size_t n = size_t(first); n <= lines.size(); ++n) {
    const std::vector<std::string> fields = SplitCommaTextLine(lines[n - 1]);
    std::array<std::string, kSiblingColumns> row;
    if (estimate) {
      // Fields 0 and 1 to columns 0 and 1, fields 7 to 13 to columns 2 to 8; 2 to 6 unused.
      for (size_t f = 0; f < fields.size() && f <= 13; ++f) {
        // With 14 or more fields, field 8 lands in column 3 and field 13 in column 8; fields after
        // 13 are ignored.
        if (f <= 1)
          row[f] = fields[f];
        else if (f >= 7)
          row[f - 5] = fields[f];
      }
    } else {
      // Invoice fields map column for column; fields beyond kSiblingColumns are dropped.
      for (size_t f = 0; f < fields.size() && f < size_t(kSiblingColumns); ++f) row[f] = fields[f];
    }
    // Column 0 is overwritten with a running 1-based number, whatever the file held there.
    row[0] = std::to_string(s.rows.size() + 1);
    s.rows.push_back(std::move(row));
  }
  res.slip = std::move(s);
  return res;
}

// The grid only grows: rows past the imported ones keep their old cells, and row 0 is never
// touched because row i goes to i + 1.
void FillSlipGridFromImport(StringGrid& sg1, const ImportedSlip& slip) {
  sg1.setColCount(kSiblingColumns);
  for (size_t i = 0; i < slip.rows.size(); ++i) {
    const int r = int(i) + 1;
    if (r >= sg1.rowCount()) sg1.setRowCount(r + 1);
    sg1.setRowCells(r, std::vector<std::string>(slip.rows[i].begin(), slip.rows[i].end()));
  }
}

SiblingReadResult ReadSiblingFile(const std::filesystem::path& path) {
  const std::string name = PathToSjisMarked(path.filename());
  std::optional<std::string> bytes;
  std::error_code ec;
  // Allows CR LF on each of the maximum lines: 5000 × 4098 = 20,490,000 bytes.
  constexpr size_t kMaxBytes = kSiblingMaxLines * (kSiblingMaxLineBytes + 2);
  const auto size = std::filesystem::file_size(path, ec);
  // When file_size fails, ec is set and the read is attempted anyway; the read's own limit still
  // applies.
  if (!ec && size > kMaxBytes) {
    SiblingReadResult res;
    res.error = FileMessage(name, "は行が長すぎるか行数が多すぎます。", "Error(863)");
    return res;
  }
  // An exception and a nullopt result both end as the same read error.
  try {
    // A file of the browse folder the user chose: a link to a regular file is read.
    bytes = ReadWholeFile(path, kMaxBytes, Links::Follow);
  } catch (const std::exception&) {
    bytes.reset();
  }
  if (!bytes) {
    SiblingReadResult res;
    res.error = FileMessage(name, "を読み込めませんでした。", "Read Error(861)");
    return res;
  }
  return ParseSiblingFile(*bytes, name);
}

}  // namespace vm
