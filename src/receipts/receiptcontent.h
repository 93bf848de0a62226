// What one receipt shows, and how the two issuing windows fill it: the slip window from its slip
// totals, the billing window from the amounts of the statement on screen. The layouts draw only
// from this record, PRINT.INI and the logo.
#pragma once
#include <cstdint>
#include <string>

#include "platform/currency.h"
#include "platform/datetime.h"

namespace vm {

// `ReceiptTaxKind`: which breakdown rows show.
enum class ReceiptTaxKind { Exclusive, Inclusive, Exempt };

// `ReceiptContent`. Texts are CP932.
struct ReceiptContent {
  std::string Addressee;
  ReceiptTaxKind TaxTreatment = ReceiptTaxKind::Exclusive;
  std::string TotalText = "0";  // amount received, without the yen sign
  std::string NetText = "0";    // row 税抜金額
  std::string TaxText = "0";    // row 消費税額
  bool Dated = true;
  DateTime IssueDate = 0;
  std::string Proviso;
  std::string NumberText;  // printed after "№ "
};

// The three amount texts of a slip receipt from the slip totals A (all lines) and T (lines
// without the exempt mark) and the slip's rounding mode. Tax added: the 5 % tax by the rounding
// mode, unpadded. Tax included or exempt: the included tax, always cut toward zero, and the net
// amount padded to ten characters. A rounding mode outside 0..2 leaves the tax-added texts "0".
struct ReceiptAmounts {
  std::string TotalText = "0", NetText = "0", TaxText = "0";
};
ReceiptAmounts ComputeReceiptAmounts(ReceiptTaxKind kind, Currency A, Currency T,
                                     uint8_t roundingMode);

// The slip window as its receipts read it. Texts are CP932.
struct SlipReceiptSource {
  std::string NAME1, KEISYOU;
  bool UTIZEI = false, HIKAZEI = false;
  bool IKKATU = false;  // 一括課税: the slip's tax is charged on the statement, not on the slip
  Currency SlipAmountTotal, SlipTaxableTotal;
  uint8_t CurrentRoundingMode = 0;
  bool DATE_CHECK = false;
  DateTime DTP1 = 0;
  std::string Bangou;  // the slip-number edit as shown
};
// A bulk-tax slip (stored exempt) is no exempt sale: its amount is the amount before tax, and
// its tax row stays blank for the statement to charge.
ReceiptContent SlipReceiptContent(const SlipReceiptSource& s, const std::string& proviso);

// The billing window's statement as its receipts read it: the raw texts of the amount edits
// (empty while no statement is computed) and the billed customer.
struct StatementReceiptSource {
  std::string KIN_3, KIN_4, KIN_5, KIN_6;  // carry-over, purchases, their tax, billed now
  DateTime DTP6 = 0;
  bool DATE_CHECK = false;  // "発行日なし"
  std::string NAME1, KEISYOU;  // of BilledCustomer
  uint8_t TaxKind = 0;         // of BilledCustomer: 1 included, 2 exempt
  bool TaxInBrackets = false;  // KIN_5 shown in brackets: KIN_4 is the gross with KIN_5 in it
};

// The amount text of an edit: its whole yen cut toward zero, grouped, no decimals. An empty edit
// (no statement computed) and a text that is no number read as zero.
std::string StatementAmountText(const std::string& editText);

enum class ReceiptLayoutKind { WithStub, Small };
// Everything but the number, which the counter supplies while the receipt is drawn. An exempt
// customer's receipt says 非課税 only while the statement charges no tax (KIN_5 empty or 0); one
// with a tax, as the bulk tax of a bulk-tax customer, breaks the amount down as the statement.
ReceiptContent StatementReceiptContent(const StatementReceiptSource& s, ReceiptLayoutKind layout,
                                       const std::string& proviso);

}  // namespace vm
