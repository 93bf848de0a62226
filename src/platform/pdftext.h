// The text of the PDF files the program prints, as text extraction and search see it.
//
// Qt writes the ToUnicode map of an embedded font by looking each glyph up in the font's
// character map from U+0000 upwards, so a glyph that the font shares between several characters
// extracts as the lowest of them: with some Japanese fonts 月 日 田 金 come out as the Kangxi
// radicals ⽉ ⽇ ⽥ ⾦, with the IPA fonts ～ as 〜, ― as —, ￥ as ¥ and ￠ ￡ ￢ ￣ as ¢ £ ¬ ‾.
// The printer logs the characters a job draws in each font; after the job the file's maps are
// mended so that every glyph gives back the character drawn with it.
#pragma once
#include <QString>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "platform/canvas.h"
#include "platform/fileopen.h"

namespace vm {

class PdfTextLog {
 public:
  void add(const CanvasFont& font, const QString& text);
  bool empty() const { return drawn_.empty(); }
  void clear() { drawn_.clear(); }
  // The code point Qt writes for a glyph → the character drawn with it, for every glyph drawn
  // whose lowest code point is another character. A code point that stands for two different
  // characters drawn (one glyph shared by both) keeps Qt's: a map has one value per glyph.
  std::map<char16_t, char16_t> Corrections() const;

 private:
  std::map<QString, std::pair<CanvasFont, std::set<char16_t>>> drawn_;  // by font family
};

// Replaces, in the ToUnicode maps of a PDF file written by Qt, every code point that fix holds by
// its value; the cross-reference table follows when a map grows. False, leaving the file as it
// was, when it cannot be read, understood or written.
// The file is the one named in dir; the mended file is written beside it and renamed over it.
bool MendToUnicode(const HeldFolder& dir, const std::filesystem::path& name,
                   const std::map<char16_t, char16_t>& fix);

}  // namespace vm
