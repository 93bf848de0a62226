// Decodes arbitrary bytes as one record kind (FUZZ_RECORD). A decode must never read past the
// input or allocate for an impossible count; what decodes must encode and decode to itself; the
// one-pass decoders of the read buffer and the lists' partial reads agree with the measure.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <type_traits>

#include "store/records.h"

namespace {

using vm::FUZZ_RECORD;

template <class Rec>
constexpr bool kWholeRecord = std::is_same_v<Rec, vm::DataRec> || std::is_same_v<Rec, vm::SeqRec> ||
                              std::is_same_v<Rec, vm::KyakuRec> || std::is_same_v<Rec, vm::NewkinRec>;

// The buffer readers: whole exactly where the measure says, with the fields the full decode gives.
template <class Rec>
void CheckBufferReaders(std::string_view in, bool decoded, size_t length, const Rec& rec) {
  if constexpr (kWholeRecord<Rec>) {
    const vm::RecordExtent e = vm::MeasureRecord(in, static_cast<const Rec*>(nullptr));
    const size_t whole = e.kind == vm::RecordExtent::Whole ? e.size : 0;
    if ((whole != 0) != decoded || (decoded && whole != length)) std::abort();
    Rec one{};
    if (vm::DecodeWhole(in, one) != whole) std::abort();
    if (decoded && vm::Encode(one) != vm::Encode(rec)) std::abort();  // bytes: a date may be NaN
    if constexpr (std::is_same_v<Rec, vm::DataRec>) {
      vm::DataRecListFields f;
      if (vm::ListFieldsInBuffer(in, f) != whole) std::abort();
      if (decoded && (f.BANGOU != rec.BANGOU || f.NAME1 != rec.NAME1 || f.ADD1 != rec.ADD1 ||
                      f.OLD_NUM != rec.OLD_NUM || !(f.GrossAmount == rec.GrossAmount)))
        std::abort();
    }
    if constexpr (std::is_same_v<Rec, vm::KyakuRec>) {
      using T = vm::KyakuRecText;
      vm::KyakuRec numbers{};
      vm::KyakuRecTexts t;
      if (vm::ViewWhole(in, numbers, t) != whole) std::abort();
      if (decoded && (numbers.K_CODE != rec.K_CODE || numbers.SIMEBI != rec.SIMEBI || t[T::FURI] != rec.FURI ||
                      t[T::NAME1] != rec.NAME1 || t[T::ADD2] != rec.ADD2 || t[T::FAX] != rec.FAX))
        std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  vm::SpanReader r(in);
  FUZZ_RECORD rec{};
  const bool decoded = vm::Decode(r, rec);
  CheckBufferReaders(in, decoded, r.position(), rec);
  if (!decoded) return 0;
  if (r.position() > size) std::abort();
  std::string once = vm::Encode(rec);
  vm::SpanReader again(once);
  FUZZ_RECORD back{};
  if (!vm::Decode(again, back) || again.remaining() != 0) std::abort();
  if (vm::Encode(back) != once) std::abort();
  return 0;
}
