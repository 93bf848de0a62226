#include "platform/pdftext.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/fileopen.h"

namespace vm {

namespace {

// A font as Qt's PDF writer sees it: for each glyph, the lowest code point of the Basic
// Multilingual Plane that the font's character map gives it (Qt's ToUnicode value).
const std::vector<char16_t>& LowestCodes(const QRawFont& raw) {
  // Built once per font for the life of the program (all of the plane: a few milliseconds).
  static std::map<QString, std::vector<char16_t>> cache;
  const QString key = raw.familyName() + QLatin1Char('/') + raw.styleName();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  QString all;
  std::vector<char16_t> codes;
  for (char32_t u = 1; u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    all.append(QChar(static_cast<char16_t>(u)));
    codes.push_back(static_cast<char16_t>(u));
  }
  std::vector<char16_t> lowest;  // by glyph index; 0 for a glyph no code point reaches
  const QList<quint32> glyphs = raw.glyphIndexesForString(all);
  if (static_cast<size_t>(glyphs.size()) == codes.size()) {
    for (size_t i = 0; i < codes.size(); ++i) {
      const quint32 g = glyphs[static_cast<qsizetype>(i)];
      if (g == 0) continue;
      if (g >= lowest.size()) lowest.resize(g + 1, 0);
      if (lowest[g] == 0) lowest[g] = codes[i];
    }
  }
  return cache.emplace(key, std::move(lowest)).first->second;
}

// The font and glyph that Qt draws a character with: the font asked for, or the fallback font
// that has the character when it lacks it.
struct DrawnGlyph {
  QRawFont raw;
  quint32 glyph = 0;
};

DrawnGlyph GlyphOf(const QFont& font, QChar c) {
  QTextLayout layout(QString(c), font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1) return {};
  return {runs[0].rawFont(), runs[0].glyphIndexes()[0]};
}

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

std::string Hex4(unsigned v) {
  std::string s(4, '0');
  for (int i = 3; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = kHexDigits[v & 0xF];
  return s;
}

// A "<XXXX>" token of a map line: where its digits start in the line, and its value.
struct HexToken {
  size_t digits;
  unsigned value;
};

std::optional<std::vector<HexToken>> Tokens(std::string_view line) {
  std::vector<HexToken> out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '<') continue;
    const size_t close = line.find('>', i);
    if (close == std::string_view::npos || close - i != 5) return std::nullopt;
    unsigned v = 0;
    for (size_t k = i + 1; k < close; ++k) {
      const char c = line[k];
      const int d = c >= '0' && c <= '9' ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
      if (d < 0) return std::nullopt;
      v = v * 16 + static_cast<unsigned>(d);
    }
    out.push_back({i + 1, v});
    i = close;
  }
  return out;
}

struct Edit {
  size_t pos, len;
  std::string text;
  long grow() const { return static_cast<long>(text.size()) - static_cast<long>(len); }
};

std::optional<size_t> NumberAt(const std::string& d, size_t pos, size_t* digits) {
  while (pos < d.size() && (d[pos] == ' ' || d[pos] == '\r' || d[pos] == '\n')) ++pos;
  size_t end = pos;
  size_t v = 0;
  while (end < d.size() && d[end] >= '0' && d[end] <= '9') v = v * 10 + static_cast<size_t>(d[end++] - '0');
  if (end == pos) return std::nullopt;
  if (digits) *digits = end - pos;
  return v;
}

// The edits of one bfrange section; grow is what they add to the stream's length.
bool EditRanges(const std::string& d, size_t begin, size_t end,
                const std::map<char16_t, char16_t>& fix, std::vector<Edit>& edits, long& grow) {
  const auto fixed = [&fix](unsigned u) {
    const auto it = fix.find(static_cast<char16_t>(u));
    return it == fix.end() ? u : static_cast<unsigned>(it->second);
  };
  size_t line = d.find('\n', begin);
  if (line == std::string::npos || line > end) return false;
  for (++line; line < end;) {
    size_t eol = d.find('\n', line);
    if (eol == std::string::npos || eol > end) eol = end;
    const std::string_view text(d.data() + line, eol - line);
    const auto tokens = Tokens(text);
    if (!tokens) return false;
    if (tokens->size() >= 3) {
      const unsigned first = (*tokens)[0].value, last = (*tokens)[1].value;
      const bool array = text.find('[') != std::string_view::npos;
      if (array || first == last) {
        for (size_t k = 2; k < tokens->size(); ++k)
          if (const unsigned v = fixed((*tokens)[k].value); v != (*tokens)[k].value)
            edits.push_back({line + (*tokens)[k].digits, 4, Hex4(v)});
      } else if (last > first) {
        // A run of consecutive code points: written out one by one when any of them changes.
        const unsigned start = (*tokens)[2].value;
        bool touched = false;
        for (unsigned k = 0; k <= last - first; ++k) touched = touched || fixed(start + k) != start + k;
        if (touched) {
          std::string run = "<" + Hex4(first) + "> <" + Hex4(last) + "> [";
          for (unsigned k = 0; k <= last - first; ++k) run += "<" + Hex4(fixed(start + k)) + "> ";
          run += "]";
          edits.push_back({line, eol - line, run});
          grow += edits.back().grow();
        }
      }
    } else if (!tokens->empty()) {
      return false;
    }
    line = eol + 1;
  }
  return true;
}

// The direct /Length of the stream that holds pos, as an edit adding grow to it.
bool EditLength(const std::string& d, size_t pos, long grow, std::vector<Edit>& edits) {
  const size_t stream = d.rfind("stream", pos);
  if (stream == std::string::npos) return false;
  const size_t key = d.rfind("/Length", stream);
  if (key == std::string::npos) return false;
  size_t digits = 0;
  const auto n = NumberAt(d, key + 7, &digits);
  if (!n) return false;
  size_t numberPos = key + 7;
  while (d[numberPos] == ' ') ++numberPos;
  // "/Length 12 0 R" is a length kept in another object: not a map Qt writes.
  size_t after = numberPos + digits;
  while (after < d.size() && d[after] == ' ') ++after;
  if (after < d.size() && d[after] >= '0' && d[after] <= '9') return false;
  edits.push_back({numberPos, digits, std::to_string(static_cast<long>(*n) + grow)});
  return true;
}

// Moves every offset of the cross-reference table by what the edits before it added.
bool MoveCrossReferences(std::string& out, const std::string& d, const std::vector<Edit>& edits) {
  const auto shift = [&edits](size_t oldPos) {
    long s = 0;
    for (const Edit& e : edits)
      if (e.pos < oldPos) s += e.grow();
    return s;
  };
  const size_t key = out.rfind("startxref");
  if (key == std::string::npos) return false;
  size_t digits = 0;
  const auto oldXref = NumberAt(out, key + 9, &digits);
  if (!oldXref || d.compare(*oldXref, 4, "xref") != 0) return false;
  const size_t xref = static_cast<size_t>(static_cast<long>(*oldXref) + shift(*oldXref));
  if (out.compare(xref, 4, "xref") != 0) return false;
  size_t p = out.find('\n', xref);
  while (p != std::string::npos && out.compare(p + 1, 7, "trailer") != 0) {
    size_t startDigits = 0, countDigits = 0;
    const auto start = NumberAt(out, p + 1, &startDigits);
    const size_t countPos = out.find(' ', p + 1);
    const auto count = countPos == std::string::npos ? std::nullopt : NumberAt(out, countPos, &countDigits);
    if (!start || !count) return false;
    p = out.find('\n', p + 1);
    if (p == std::string::npos || p + 1 + *count * 20 > out.size()) return false;
    for (size_t i = 0; i < *count; ++i) {
      const size_t entry = p + 1 + i * 20;
      if (out[entry + 17] != 'n') continue;
      const auto offset = NumberAt(out, entry, nullptr);
      if (!offset) return false;
      char moved[11];
      std::snprintf(moved, sizeof moved, "%010ld", static_cast<long>(*offset) + shift(*offset));
      out.replace(entry, 10, moved, 10);
    }
    p += *count * 20;
  }
  if (p == std::string::npos) return false;
  size_t numberPos = key + 9;
  while (out[numberPos] == ' ' || out[numberPos] == '\r' || out[numberPos] == '\n') ++numberPos;
  out.replace(numberPos, digits, std::to_string(xref));
  return true;
}

}  // namespace

void PdfTextLog::add(const CanvasFont& font, const QString& text) {
  if (text.isEmpty()) return;
  auto& entry = drawn_.try_emplace(CanvasFamily(font.name), font, std::set<char16_t>()).first->second;
  for (const QChar c : text)
    if (!c.isSurrogate()) entry.second.insert(c.unicode());
}

std::map<char16_t, char16_t> PdfTextLog::Corrections() const {
  std::map<char16_t, std::set<char16_t>> drawnFor;  // Qt's code point → the characters drawn
  for (const auto& [family, entry] : drawn_) {
    const QFont font = MakeQFont(entry.first, 100);
    for (const char16_t c : entry.second) {
      const DrawnGlyph d = GlyphOf(font, QChar(c));
      if (d.glyph == 0 || !d.raw.isValid()) continue;
      const std::vector<char16_t>& lowest = LowestCodes(d.raw);
      if (d.glyph < lowest.size() && lowest[d.glyph] != 0) drawnFor[lowest[d.glyph]].insert(c);
    }
  }
  std::map<char16_t, char16_t> out;
  for (const auto& [code, chars] : drawnFor)
    if (chars.size() == 1 && *chars.begin() != code) out.emplace(code, *chars.begin());
  return out;
}

bool MendToUnicode(const HeldFolder& dir, const std::filesystem::path& name,
                   const std::map<char16_t, char16_t>& fix) {
  if (fix.empty()) return true;
  std::string d;
  // The job's file as Qt wrote it; no print job comes near the bound.
  constexpr size_t kLargestJob = size_t{1} << 30;
  if (!ReadRegularFile(dir, name, kLargestJob, d)) return false;
  std::vector<Edit> edits;
  for (size_t pos = d.find("beginbfrange"); pos != std::string::npos; pos = d.find("beginbfrange", pos)) {
    const size_t end = d.find("endbfrange", pos);
    if (end == std::string::npos) return false;
    long grow = 0;
    if (!EditRanges(d, pos, end, fix, edits, grow)) return false;
    if (grow != 0 && !EditLength(d, pos, grow, edits)) return false;
    pos = end;
  }
  if (edits.empty()) return true;
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.pos < b.pos; });
  std::string out;
  out.reserve(d.size() + 256);
  size_t cur = 0;
  for (const Edit& e : edits) {
    out.append(d, cur, e.pos - cur);
    out += e.text;
    cur = e.pos + e.len;
  }
  out.append(d, cur, std::string::npos);
  const bool grown = std::any_of(edits.begin(), edits.end(), [](const Edit& e) { return e.grow() != 0; });
  if (grown && !MoveCrossReferences(out, d, edits)) return false;

  // Written beside the file and renamed over it: a failed write leaves the job's file whole.
  std::filesystem::path tmp = name;
  tmp += ".tmp";
  {
    std::FILE* o = OpenFileForWriting(dir, tmp);
    if (!o) return false;  // a link or FIFO in its place is left alone
    const bool wrote = std::fwrite(out.data(), 1, out.size(), o) == out.size();
    if (std::fclose(o) != 0 || !wrote) {
      dir.remove(tmp);
      return false;
    }
  }
  if (dir.rename(tmp, name)) return true;
  dir.remove(tmp);
  return false;
}

}  // namespace vm
