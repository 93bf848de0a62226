/*
 * Builds the text export: 13 labelled header lines from a SlipExportHeader followed by every grid
 * row joined by tabs, then hands the lines to WriteLinesPath. ExportTax supplies the tax line, and
 * ExportFileName settles the target name beforehand.
 */
#include "files/textexport.h"

#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "settings/textfile.h"
#include "slip/calc.h"

namespace vm {

// Dividing raw by kScale truncates any fraction left after the tax functions' own rounding, giving
// whole yen.
int64_t ExportTax(TaxKind kind, uint8_t roundingMode, Currency taxableTotal) {
  switch (kind) {
    case kTaxExempt: return 0;
    case kTaxIncluded: return IncludedTax(taxableTotal).raw / Currency::kScale;
    default: return ZEIKIN2(taxableTotal, roundingMode).raw / Currency::kScale;
  }
}

std::vector<std::string> GridExportLines(const StringGrid& grid) {
  std::vector<std::string> lines;
  lines.reserve(size_t(grid.rowCount()));
  for (int r = 0; r < grid.rowCount(); ++r) {
    std::string line;
    for (int c = 0; c < grid.colCount(); ++c) {
      // cell takes column first; a tab follows every cell, the last one included.
      line += grid.cell(c, r);
      line += '\t';
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> SlipExportLines(const SlipExportHeader& h, const StringGrid& sg1) {
  const std::string tab = "\t";
  // An out-of-range taxKind falls back to the kTaxAdded entry; note that the Tel line below is
  // written without a label.
  const char* kinds[3] = {"税区分\t外税", "税区分\t内税", "税区分\t非課税"};
  std::vector<std::string> lines = {
      sj("ファイル名") + tab + h.TITLE,
      sj("伝票№") + tab + h.Bangou,
      sj("顧客名") + tab + h.NAME1,
      sj("顧客名2") + tab + h.NAME2,
      sj("敬称") + tab + h.KEISYOU,
      sj("〒") + tab + h.YUBIN,
      sj("住所") + tab + h.ADD1,
      sj("住所2") + tab + h.ADD2,
      sj("日付") + tab + FormatDateTime("yyyy/MM/dd", h.date),
      h.Tel,
      sj(kinds[h.taxKind <= kTaxExempt ? h.taxKind : kTaxAdded]),
      sj("消費税額") + tab + std::to_string(ExportTax(h.taxKind, h.roundingMode, h.taxableTotal)),
      sj("担当者") + tab + h.Tanto,
  };
  for (std::string& l : GridExportLines(sg1)) lines.push_back(std::move(l));
  return lines;
}

std::filesystem::path ExportFileName(const std::filesystem::path& chosen) {
  // Any existing extension is kept as chosen: "list.csv" stays, while "list" becomes "list.txt".
  if (chosen.has_extension()) return chosen;
  std::filesystem::path p = chosen;
  p += ".txt";
  return p;
}

bool WriteExportFile(const std::filesystem::path& path, const std::vector<std::string>& lines,
                     std::string* error) {
  return WriteLinesPath(path, lines, error);
}

}  // namespace vm
