#include "payments/listedpayments.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "payments/paymentstore.h"
#include "platform/dialogs.h"
#include "platform/sjis.h"
#include "store/recordio.h"
#include "store/datastore.h"

namespace vm {

bool ListedPayments(FileStream& s, const std::function<bool(const NewkinRec&)>& wanted, std::vector<NewkinRec>& out,
                    std::vector<RowTag>* tags, std::vector<RepeatedNumber>* repeated) {
  // Room for every record the file can hold (each at least as long as an empty one), so the
  // list never moves; only the room used is ever written.
  static const size_t shortest = Encode(NewkinRec{}).size();
  const size_t before = out.size();
  const size_t room = static_cast<size_t>(std::max<int64_t>(s.size(), 0)) / shortest;
  out.reserve(out.size() + room);
  if (tags) tags->reserve(tags->size() + room);
  const bool walked = WalkRecords<NewkinRec>(
      s, 0, &NEWKIN_READ_Rec,
      [&](int64_t at, const NewkinRec& p, std::string_view bytes) {
        if (p.Deleted || !wanted(p)) return true;
        out.push_back(p);
        if (tags) tags->push_back({at, payments::PaymentCheck(bytes)});
        return true;
      },
      AtTornTail::End);
  if (repeated) {
    repeated->clear();
    std::vector<int32_t> numbers;
    numbers.reserve(out.size() - before);
    for (size_t i = before; i < out.size(); ++i) numbers.push_back(out[i].PaymentNo);
    // Each number's listed payments but its last are the superseded ones: counted, they give how
    // many rows carry it (usually none, found in one pass).
    std::vector<int32_t> more;
    for (const size_t at : SupersededVersions(numbers)) more.push_back(numbers[at]);
    std::sort(more.begin(), more.end());
    for (auto it = more.begin(); it != more.end();) {
      const auto next = std::upper_bound(it, more.end(), *it);
      repeated->push_back({*it, static_cast<int>(next - it) + 1});
      it = next;
    }
  }
  return walked;
}

void TellRepeatedNumbers(const std::vector<RepeatedNumber>& repeated) {
  if (repeated.empty()) return;
  constexpr size_t kShown = 10;
  std::string text = sj("同じ入金№の入金が複数あります。Error(w823)") + "\r\n\r\n";
  for (size_t i = 0; i < repeated.size() && i < kShown; ++i)
    text += sj("入金№[ ") + std::to_string(repeated[i].number) + sj(" ] … ") + std::to_string(repeated[i].count) +
            sj("件") + "\r\n";
  if (repeated.size() > kShown) text += sj("ほか ") + std::to_string(repeated.size() - kShown) + sj(" 件の入金№") + "\r\n";
  text += "\r\n" + sj("それぞれ別の入金として一覧し、合計しています。");
  ShowWarning(text);
}

}  // namespace vm
