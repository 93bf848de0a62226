// glibc picks AVX-512 string copies on CPUs that have them, and those leave the upper halves of
// the vector registers in use. Until a vzeroupper, every SSE instruction that follows (all
// double arithmetic of this program) pays a transition penalty on many Intel CPUs: a loop that
// copies texts and computes with dates then runs several times slower. Loops of that kind call
// ClearUpperVectorState() once per round; it costs a few cycles and does nothing without AVX.
#pragma once

namespace vm {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
inline void ClearUpperVectorState() {
  static const bool avx = __builtin_cpu_supports("avx");
  // The low 128 bits, all that SSE code uses, are kept.
  if (avx) __asm__ volatile("vzeroupper");
}
#else
inline void ClearUpperVectorState() {}
#endif

}  // namespace vm
