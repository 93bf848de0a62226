// The text export: the slip on screen, or the customer list, as tab-separated CP932 lines for a
// spreadsheet or another program. Nothing is read back.
//
// The file is written whole to a temporary file beside it and renamed over the target, so an
// existing file is replaced only by a complete export and a failed write leaves it as it was.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/currency.h"
#include "platform/datetime.h"
#include "store/taxmath.h"

namespace vm {

class StringGrid;

// The slip header as the export writes it (CP932 texts).
struct SlipExportHeader {
  std::string TITLE, Bangou, NAME1, NAME2, KEISYOU, YUBIN, ADD1, ADD2, Tel, Tanto;
  DateTime date = 0;
  TaxKind taxKind = kTaxAdded;
  uint8_t roundingMode = kRoundTruncate;  // CurrentRoundingMode
  Currency taxableTotal;                  // SlipTaxableTotal
};

// The consumption tax of the export in whole yen: the included tax for 内税, 0 for 非課税, else
// the added tax by the rounding rule; the same tax the slip's own calculation shows.
int64_t ExportTax(TaxKind kind, uint8_t roundingMode, Currency taxableTotal);

// Every row of the grid from row 0, every column, each cell followed by one TAB.
std::vector<std::string> GridExportLines(const StringGrid& grid);
// The 13 header lines, then GridExportLines of the slip grid.
std::vector<std::string> SlipExportLines(const SlipExportHeader& h, const StringGrid& sg1);

// The name the save dialog answered, with ".txt" added when it has no extension.
std::filesystem::path ExportFileName(const std::filesystem::path& chosen);

// Writes the lines, each ended by CR LF, replacing the file. False (with the reason in *error)
// when the file could not be written completely; an existing file then stays as it was.
bool WriteExportFile(const std::filesystem::path& path, const std::vector<std::string>& lines,
                     std::string* error = nullptr);

}  // namespace vm
