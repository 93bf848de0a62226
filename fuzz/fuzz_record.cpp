// Decodes arbitrary bytes as one record kind (FUZZ_RECORD). A decode must never read past the
// input or allocate for an impossible count; what decodes must encode and decode to itself.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "store/records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using vm::FUZZ_RECORD;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  vm::SpanReader r(in);
  FUZZ_RECORD rec{};
  if (!vm::Decode(r, rec)) return 0;
  if (r.position() > size) std::abort();
  std::string once = vm::Encode(rec);
  vm::SpanReader again(once);
  FUZZ_RECORD back{};
  if (!vm::Decode(again, back) || again.remaining() != 0) std::abort();
  if (vm::Encode(back) != once) std::abort();
  return 0;
}
