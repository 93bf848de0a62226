// The payment list printout "入 金 一 覧 表" of the payment window and of the lists window: A4
// portrait pages of 43 grid rows from the total row on, in a printer build and a preview build
// that draw the same pages.
#pragma once
#include <cstdint>

#include "platform/datetime.h"
#include "platform/stringgrid.h"

namespace vm {
class Printer;
class TPrintPreview;
}  // namespace vm

namespace vm::payments {

inline constexpr int kListRowsPerPage = 43;

struct PaymentListInput {
  const StringGrid& sg1;  // the payment grid, rows from 1 (the total row) to the last
  DateTime from = 0;      // DTP1
  DateTime to = 0;        // DTP2
  DateTime today = 0;     // printed under the page number
};

// `TNYUKIN.INSATU` (pp null) and `NEWKIN_INSATU_PRV` (into pp): the set-up dialog first; a
// cancelled dialog sets PrintCancelled and draws nothing.
void PrintPaymentList(Printer& printer, TPrintPreview* pp, const PaymentListInput& in,
                      uint8_t& PrintCancelled);

// The lists window prints its payment list with the same layout from a grid of other columns
// and with a few other headings (texts in UTF-8). Rows are centred on the font's height, so
// which cell a window measures it on makes no difference.
struct PaymentListColumns {
  int number;  // -1: a running number from the first payment row on
  int date, code, name, kind, amount, due, paymentNo, note;
  const char* codeHead;
  const char* kindHead;
  double amountHeadLeft;  // the amount heading is centred from here to 2100
  const char* dueHead;
};

// The printout of a grid laid out as `columns` says; the rest as above.
void PrintPaymentList(Printer& printer, TPrintPreview* pp, const PaymentListInput& in,
                      const PaymentListColumns& columns, uint8_t& PrintCancelled);

}  // namespace vm::payments
