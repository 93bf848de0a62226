// How a payment list reads nyuukin.db, and the box that tells a number more than one listed
// payment carries. The payment window's list, the lists window's 入金一覧 and its printout read
// their payments here.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/filestream.h"
#include "platform/stringgrid.h"
#include "store/records.h"

namespace vm {

// A payment number that more than one listed payment carries, and how many do: an earlier
// version numbered payments from set.db alone, so a set.db copied back or lost left such numbers.
struct RepeatedNumber {
  int32_t number = 0;
  int count = 0;
  friend bool operator==(const RepeatedNumber&, const RepeatedNumber&) = default;
};

// The payments a list shows, in file order: every live one that `wanted` takes, each a payment of
// its own even where another live record carries its number. tags (when given): for each, the
// tag of the row that shows it (payments::PaymentTag), made from the bytes the walk read.
// repeated (when given): the numbers more than one of the listed payments carries, ascending,
// with how many of them do; a payment of such a number that the list leaves out is not counted,
// so the box never points at a row the list does not hold. False when a record could not be read
// (after its reader's message); `out` then holds the payments before it. A torn tail (IsTornTail)
// is no payment: after its reader's message the list is whole without it.
bool ListedPayments(FileStream& s, const std::function<bool(const NewkinRec&)>& wanted, std::vector<NewkinRec>& out,
                    std::vector<RowTag>* tags = nullptr, std::vector<RepeatedNumber>* repeated = nullptr);

// Tells the numbers a list shows more than once (warning icon, Error(w823)), so that none is
// silently taken for one payment; nothing when there are none.
void TellRepeatedNumbers(const std::vector<RepeatedNumber>& repeated);

}  // namespace vm
