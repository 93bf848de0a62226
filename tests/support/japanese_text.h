// A message told to the user in Japanese: beside the names it carries (a path, a coded text such
// as "Open Error(881)"), it holds no word of English.
#pragma once
#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>

namespace vm::test {

inline bool JapaneseBeside(std::string text, std::initializer_list<std::string> names) {
  for (const std::string& n : names)
    for (size_t at; !n.empty() && (at = text.find(n)) != std::string::npos;) text.erase(at, n.size());
  return std::none_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

}  // namespace vm::test
