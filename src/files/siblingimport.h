// The data files of the two sibling programs (the estimate program and the invoice program) as
// plain slips: .QCX and .QDX (invoice data) and .QAX and .QBX (estimate data). All four are
// CP932 text files of CR LF lines; the kind of a file is its extension.
//
// These files come from outside: a file is read whole and checked before anything is taken
// from it. A NUL byte, invalid CP932, a line longer than kSiblingMaxLineBytes or more than
// kSiblingMaxLines lines reject the whole file with a coded message that names it, so a bad
// file never changes the slip on screen. Header fields are cut to the header's limits.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/datetime.h"
#include "store/taxmath.h"

namespace vm {

class StringGrid;

enum class SiblingKind { None, QCX, QDX, QAX, QBX };

// The kind by extension, without regard to case; None for any other file.
SiblingKind SiblingKindOf(std::string_view fileName);

inline constexpr size_t kSiblingMaxLines = 5000;
inline constexpr size_t kSiblingMaxLineBytes = 4096;
// TITLE holds at most 230 characters; the other header fields are cut to this many bytes.
inline constexpr size_t kSiblingTitleChars = 230;
inline constexpr size_t kSiblingFieldBytes = 256;
inline constexpr int kSiblingColumns = 12;

// Line numbers (from 1) of the invoice files.
inline constexpr int kInvoiceFirstSlipLine = 14;
// The estimate files: a .QAX has its lines from 21, a .QBX from 28.
inline constexpr int kQaxFirstSlipLine = 21;
inline constexpr int kQbxFirstSlipLine = 28;

// A sibling file read into the fields of the slip header and the rows of SG1 (CP932 texts).
struct ImportedSlip {
  SiblingKind kind = SiblingKind::None;
  std::string NAME1, NAME2, ADD1, ADD2, YUBIN, KEISYOU, Tel, Basyo, Kigen, Tanto, OLD_NUM;
  std::string TITLE;     // from the file name
  bool hasDate = false;  // an invoice file names a slip date (line 5)
  std::string dateText;  // line 5 as it stands
  std::optional<DateTime> date;  // nullopt: the date did not convert
  // .QDX line 10: nullopt leaves the tax kind of the slip as it is.
  std::optional<TaxKind> taxKind;
  // Estimate files: the estimate's own tax kind and rounding rule (for the notice only).
  TaxKind estimateTaxKind = kTaxAdded;
  uint8_t estimateRounding = kRoundTruncate;
  // Row i goes to grid row i + 1; each holds kSiblingColumns cells, column 0 the line number.
  std::vector<std::array<std::string, kSiblingColumns>> rows;
};

struct SiblingReadResult {
  std::optional<ImportedSlip> slip;
  std::string error;  // CP932 coded message naming the file when slip is empty
};

// Parses the bytes of a file named sjisFileName (without folder; its extension gives the kind).
SiblingReadResult ParseSiblingFile(std::string_view bytes, std::string_view sjisFileName);
// Reads and parses a file; a file that cannot be read is a coded message too.
SiblingReadResult ReadSiblingFile(const std::filesystem::path& path);

// Writes the rows into SG1 from row 1 (the grid grows when the file holds more lines than it
// has rows) and sets the grid to 12 columns. The rest of the grid is left as it is.
void FillSlipGridFromImport(StringGrid& sg1, const ImportedSlip& slip);

// The slip title from a file name (CP932, without folder): after "】" when the name holds one,
// else after the first "日" (from the second byte when there is none), up to the first ".".
std::string TitleFromFileName(std::string_view sjisName);

// The slip date of line 5 prepared for the date conversion with the separator sep: "-" and "/"
// become sep when the fifth character is not sep; otherwise exactly two "." become sep.
std::string NormalizeSlipDate(std::string_view text, char sep = '/');
// The platform's conversion of the short date ("yyyy/M/d", "M/d"; sep only) after normalising.
std::optional<DateTime> ConvertSlipDate(std::string_view text);

// The notice shown after an estimate was read when its tax kind or rounding rule is not the
// slip's; empty when both agree.
std::string EstimateNotice(TaxKind estimateKind, uint8_t estimateRounding, TaxKind slipKind,
                           uint8_t slipRounding);

// Texts of a tax kind and a rounding rule as the notice names them (CP932).
std::string TaxKindText(TaxKind k);
std::string RoundingText(uint8_t mode);

// A NUL byte or an invalid CP932 sequence: the byte offset of the first, or npos when clean.
size_t FindInvalidSjis(std::string_view bytes);

}  // namespace vm
