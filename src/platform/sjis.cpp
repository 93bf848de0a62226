#include "platform/sjis.h"

#include <iconv.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/stringmap.h"

namespace vm {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kYen = 0x00A5;

// Position of a lead byte in the double-byte table: 0x81-0x9F are 0..30, 0xE0-0xFC 31..59.
int leadIndex(unsigned char b) {
  if (b >= 0x81 && b <= 0x9F) return b - 0x81;
  if (b >= 0xE0 && b <= 0xFC) return b - 0xE0 + 31;
  return -1;
}
constexpr int kLeadCount = 60;

// One iconv conversion descriptor, closed when the holder goes.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts the whole of in; false when iconv refuses any of it.
  bool convert(const char* in, size_t inLen, char* out, size_t outCap, size_t& outLen) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    char* src = const_cast<char*>(in);
    char* dst = out;
    size_t srcLeft = inLen;
    size_t dstLeft = outCap;
    const size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
    outLen = outCap - dstLeft;
    return r != static_cast<size_t>(-1) && srcLeft == 0;
  }

 private:
  iconv_t cd_;
};

// CP932 to UTF-16, built once from iconv's CP932 table. Byte 0x5C is the yen sign here.
struct DecodeTable {
  std::array<char16_t, 256> single{};
  std::vector<char16_t> pair;  // kLeadCount × 256; U+FFFD where the pair is undefined

  DecodeTable() : pair(static_cast<size_t>(kLeadCount) * 256, kReplacement) {
    Iconv cd("UTF-16LE", "CP932");
    for (int b = 0; b < 0x80; ++b) single[b] = static_cast<char16_t>(b);
    single[0x5C] = kYen;
    for (int b = 0x80; b < 0x100; ++b) {
      single[b] = kReplacement;
      if (leadIndex(static_cast<unsigned char>(b)) >= 0 || !cd.ok()) continue;
      const char in = static_cast<char>(b);
      char out[8];
      size_t n = 0;
      if (cd.convert(&in, 1, out, sizeof out, n) && n == 2)
        single[b] = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                          (static_cast<unsigned char>(out[1]) << 8));
    }
    if (!cd.ok()) return;
    for (int lead = 0; lead < 0x100; ++lead) {
      const int li = leadIndex(static_cast<unsigned char>(lead));
      if (li < 0) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (!isTrailByte(static_cast<unsigned char>(trail))) continue;
        const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        char out[8];
        size_t n = 0;
        if (cd.convert(in, 2, out, sizeof out, n) && n == 2)
          pair[static_cast<size_t>(li) * 256 + trail] = static_cast<char16_t>(
              static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8));
      }
    }
  }
};

const DecodeTable& decodeTable() {
  static const DecodeTable table;
  return table;
}

// UTF-16 code unit to CP932, filled one code unit at a time on first use through iconv.
// An entry is (length << 16) | bytes; 0 means not looked up yet.
class EncodeTable {
 public:
  EncodeTable() : entries_(new std::atomic<uint32_t>[0x10000]) {
    for (size_t i = 0; i < 0x10000; ++i) entries_[i].store(0, std::memory_order_relaxed);
  }

  // The bytes of BMP character c ('?' when CP932 lacks it) as (length << 16) | bytes.
  uint32_t entry(char16_t c) {
    uint32_t e = entries_[c].load(std::memory_order_relaxed);
    if (e == 0) {
      e = lookUp(c);
      entries_[c].store(e, std::memory_order_relaxed);
    }
    return e;
  }

  // Appends the bytes of BMP character c ('?' when CP932 lacks it).
  void append(char16_t c, std::string& out) {
    const uint32_t e = entry(c);
    if ((e >> 16) == 2) out.push_back(static_cast<char>((e >> 8) & 0xFF));
    out.push_back(static_cast<char>(e & 0xFF));
  }

 private:
  uint32_t lookUp(char16_t c) {
    constexpr uint32_t kUnknown = (1u << 16) | '?';
    std::lock_guard<std::mutex> lock(mutex_);
    if (!cd_.ok()) return kUnknown;
    const char in[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    char out[8];
    size_t n = 0;
    if (!cd_.convert(in, 2, out, sizeof out, n)) return kUnknown;
    if (n == 1) return (1u << 16) | static_cast<unsigned char>(out[0]);
    if (n == 2)
      return (2u << 16) | (static_cast<uint32_t>(static_cast<unsigned char>(out[0])) << 8) |
             static_cast<unsigned char>(out[1]);
    return kUnknown;
  }

  std::unique_ptr<std::atomic<uint32_t>[]> entries_;
  std::mutex mutex_;
  Iconv cd_{"CP932", "UTF-16LE"};
};

EncodeTable& encodeTable() {
  static EncodeTable table;
  return table;
}

}  // namespace

bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

bool isTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

QString fromSjis(std::string_view bytes) {
  const DecodeTable& t = decodeTable();
  QString result(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = result.data();
  qsizetype n = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  for (size_t i = 0; i < size;) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      out[n++] = QChar(t.single[b]);
      ++i;
      continue;
    }
    const int li = leadIndex(b);
    if (li < 0) {
      out[n++] = QChar(t.single[b]);
      ++i;
      continue;
    }
    if (i + 1 >= size) break;  // a lone lead byte at the end is dropped
    const unsigned char trail = p[i + 1];
    if (!isTrailByte(trail)) {
      // The lead is broken; the byte after it is decoded on its own so that a line end or
      // an ASCII character is not swallowed.
      out[n++] = QChar(kReplacement);
      ++i;
      continue;
    }
    out[n++] = QChar(t.pair[static_cast<size_t>(li) * 256 + trail]);
    i += 2;
  }
  result.truncate(n);
  return result;
}

std::string toSjis(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()) * 2);
  EncodeTable* table = nullptr;
  const QChar* s = text.constData();
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t c = s[i].unicode();
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c == kYen) {
      out.push_back('\x5C');
    } else if (QChar::isSurrogate(c)) {
      // CP932 has nothing beyond the BMP; a pair or a stray half becomes one '?'.
      if (QChar::isHighSurrogate(c) && i + 1 < size && s[i + 1].isLowSurrogate()) ++i;
      out.push_back('?');
    } else {
      if (!table) table = &encodeTable();
      table->append(c, out);
    }
  }
  return out;
}

char16_t storedAs(char16_t c) {
  if (c < 0x80) return c == u'\\' ? kYen : c;
  if (c == kYen) return kYen;
  if (QChar::isSurrogate(c)) return kReplacement;
  const uint32_t e = encodeTable().entry(c);
  const DecodeTable& t = decodeTable();
  if ((e >> 16) == 1) return (e & 0xFF) == '?' ? kReplacement : t.single[e & 0xFF];
  const int li = leadIndex(static_cast<unsigned char>((e >> 8) & 0xFF));
  const auto trail = static_cast<unsigned char>(e & 0xFF);
  if (li < 0 || !isTrailByte(trail)) return kReplacement;
  return t.pair[static_cast<size_t>(li) * 256 + trail];
}

std::string toSjisMarked(const QString& text, bool* exact) {
  std::string out;
  bool all = true;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
    const QString one = text.mid(i, n);
    std::string bytes = toSjis(one);
    if (bytes == "?" && one != QLatin1String("?")) {
      out += "\x81\xAC";
      all = false;
    } else {
      out += bytes;
    }
    i += n;
  }
  if (exact) *exact = all;
  return out;
}

std::string sj(std::string_view utf8Text) {
  static std::mutex mutex;
  static StringMap<std::string> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = cache.find(utf8Text);
  if (it == cache.end()) {
    std::string converted = toSjis(
        QString::fromUtf8(utf8Text.data(), static_cast<qsizetype>(utf8Text.size())));
    it = cache.emplace(std::string(utf8Text), std::move(converted)).first;
  }
  return it->second;
}

std::string utf8(std::string_view sjis) { return fromSjis(sjis).toStdString(); }

size_t charLength(std::string_view s, size_t pos) {
  if (pos + 1 < s.size() && isLeadByte(static_cast<unsigned char>(s[pos]))) return 2;
  return 1;
}

std::vector<std::string_view> Chars(std::string_view s) {
  std::vector<std::string_view> out;
  for (size_t i = 0; i < s.size();) {
    const size_t n = charLength(s, i);
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

bool isCharBoundary(std::string_view s, size_t pos) {
  if (pos == 0 || pos >= s.size()) return pos <= s.size();
  size_t i = 0;
  while (i < pos) i += charLength(s, i);
  return i == pos;
}

size_t findOnBoundary(std::string_view hay, std::string_view needle, size_t from) {
  if (needle.empty() || needle.size() > hay.size()) return std::string_view::npos;
  size_t walker = 0;  // always a character boundary
  size_t start = from;
  for (;;) {
    const size_t hit = hay.find(needle, start);
    if (hit == std::string_view::npos) return hit;
    while (walker < hit) walker += charLength(hay, walker);
    if (walker == hit) {
      // The match starts on a boundary; it must end on one as well.
      size_t end = hit;
      while (end < hit + needle.size()) end += charLength(hay, end);
      if (end == hit + needle.size()) return hit;
    }
    start = hit + 1;
  }
}

std::string_view cutBytes(std::string_view s, size_t n) {
  if (n >= s.size()) return s;
  size_t i = 0;
  while (i < n) {
    const size_t len = charLength(s, i);
    if (i + len > n) break;
    i += len;
  }
  return s.substr(0, i);
}

}  // namespace vm
