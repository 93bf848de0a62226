// The anonymous memory this process holds in RAM (RssAnon of /proc/self/status), in bytes: what
// a test of memory given back reads before and after (-1 when it cannot be read).
#pragma once
#include <fstream>
#include <string>

namespace vm::test {

inline long long AnonymousBytesHeld() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("RssAnon:", 0) == 0) return std::stoll(line.substr(8)) * 1024;
  return -1;
}

}  // namespace vm::test

// Under AddressSanitizer freed memory waits in its quarantine, under ThreadSanitizer its
// allocator keeps it, and both keep shadow memory beside it, so what the process holds says
// nothing of what the program gives back.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKIP_MEMORY_FIGURES_UNDER_SANITIZER() GTEST_SKIP() << "memory held is the sanitizer's"
#else
#define SKIP_MEMORY_FIGURES_UNDER_SANITIZER() static_cast<void>(0)
#endif
