#include "controls/tohalfwidth.h"

#include <array>

namespace vm {
namespace {

// Indexed by JIS cell 0x21..0x76; rows 0x24 (hiragana) and 0x25 (katakana) share it.
constexpr std::array<const char*, 0x76 - 0x21 + 1> kKana = {
    "\xA7",  // 21 ぁァ -> ｧ
    "\xB1",  // 22 あア -> ｱ
    "\xA8",  // 23 ぃィ -> ｨ
    "\xB2",  // 24 いイ -> ｲ
    "\xA9",  // 25 ぅゥ -> ｩ
    "\xB3",  // 26 うウ -> ｳ
    "\xAA",  // 27 ぇェ -> ｪ
    "\xB4",  // 28 えエ -> ｴ
    "\xAB",  // 29 ぉォ -> ｫ
    "\xB5",  // 2A おオ -> ｵ
    "\xB6",  // 2B かカ -> ｶ
    "\xB6\xDE",  // 2C がガ -> ｶﾞ
    "\xB7",  // 2D きキ -> ｷ
    "\xB7\xDE",  // 2E ぎギ -> ｷﾞ
    "\xB8",  // 2F くク -> ｸ
    "\xB8\xDE",  // 30 ぐグ -> ｸﾞ
    "\xB9",  // 31 けケ -> ｹ
    "\xB9\xDE",  // 32 げゲ -> ｹﾞ
    "\xBA",  // 33 こコ -> ｺ
    "\xBA\xDE",  // 34 ごゴ -> ｺﾞ
    "\xBB",  // 35 さサ -> ｻ
    "\xBB\xDE",  // 36 ざザ -> ｻﾞ
    "\xBC",  // 37 しシ -> ｼ
    "\xBC\xDE",  // 38 じジ -> ｼﾞ
    "\xBD",  // 39 すス -> ｽ
    "\xBD\xDE",  // 3A ずズ -> ｽﾞ
    "\xBE",  // 3B せセ -> ｾ
    "\xBE\xDE",  // 3C ぜゼ -> ｾﾞ
    "\xBF",  // 3D そソ -> ｿ
    "\xBF\xDE",  // 3E ぞゾ -> ｿﾞ
    "\xC0",  // 3F たタ -> ﾀ
    "\xC0\xDE",  // 40 だダ -> ﾀﾞ
    "\xC1",  // 41 ちチ -> ﾁ
    "\xC1\xDE",  // 42 ぢヂ -> ﾁﾞ
    "\xAF",  // 43 っッ -> ｯ
    "\xC2",  // 44 つツ -> ﾂ
    "\xC2\xDE",  // 45 づヅ -> ﾂﾞ
    "\xC3",  // 46 てテ -> ﾃ
    "\xC3\xDE",  // 47 でデ -> ﾃﾞ
    "\xC4",  // 48 とト -> ﾄ
    "\xC4\xDE",  // 49 どド -> ﾄﾞ
    "\xC5",  // 4A なナ -> ﾅ
    "\xC6",  // 4B にニ -> ﾆ
    "\xC7",  // 4C ぬヌ -> ﾇ
    "\xC8",  // 4D ねネ -> ﾈ
    "\xC9",  // 4E のノ -> ﾉ
    "\xCA",  // 4F はハ -> ﾊ
    "\xCA\xDE",  // 50 ばバ -> ﾊﾞ
    "\xCA\xDF",  // 51 ぱパ -> ﾊﾟ
    "\xCB",  // 52 ひヒ -> ﾋ
    "\xCB\xDE",  // 53 びビ -> ﾋﾞ
    "\xCB\xDF",  // 54 ぴピ -> ﾋﾟ
    "\xCC",  // 55 ふフ -> ﾌ
    "\xCC\xDE",  // 56 ぶブ -> ﾌﾞ
    "\xCC\xDF",  // 57 ぷプ -> ﾌﾟ
    "\xCD",  // 58 へヘ -> ﾍ
    "\xCD\xDE",  // 59 べベ -> ﾍﾞ
    "\xCD\xDF",  // 5A ぺペ -> ﾍﾟ
    "\xCE",  // 5B ほホ -> ﾎ
    "\xCE\xDE",  // 5C ぼボ -> ﾎﾞ
    "\xCE\xDF",  // 5D ぽポ -> ﾎﾟ
    "\xCF",  // 5E まマ -> ﾏ
    "\xD0",  // 5F みミ -> ﾐ
    "\xD1",  // 60 むム -> ﾑ
    "\xD2",  // 61 めメ -> ﾒ
    "\xD3",  // 62 もモ -> ﾓ
    "\xAC",  // 63 ゃャ -> ｬ
    "\xD4",  // 64 やヤ -> ﾔ
    "\xAD",  // 65 ゅュ -> ｭ
    "\xD5",  // 66 ゆユ -> ﾕ
    "\xAE",  // 67 ょョ -> ｮ
    "\xD6",  // 68 よヨ -> ﾖ
    "\xD7",  // 69 らラ -> ﾗ
    "\xD8",  // 6A りリ -> ﾘ
    "\xD9",  // 6B るル -> ﾙ
    "\xDA",  // 6C れレ -> ﾚ
    "\xDB",  // 6D ろロ -> ﾛ
    "\xDC",  // 6E ゎヮ -> ﾜ
    "\xDC",  // 6F わワ -> ﾜ
    "\xB2",  // 70 ゐヰ -> ｲ
    "\xB4",  // 71 ゑヱ -> ｴ
    "\xB5",  // 72 をヲ -> ｵ
    "\xDD",  // 73 んン -> ﾝ
    "\xB3\xDE",  // 74   ヴ -> ｳﾞ
    "\xB6",  // 75   ヵ -> ｶ
    "\xB9",  // 76   ヶ -> ｹ
};

struct SymbolPair {
  uint16_t full;  // CP932 double-byte code
  unsigned char half;
};

constexpr std::array<SymbolPair, 39> kSymbols = {{
    {0x8140, 0x20},  // 　
    {0x8149, 0x21},  // ！
    {0x8168, 0x22},  // ”
    {0x8194, 0x23},  // ＃
    {0x8190, 0x24},  // ＄
    {0x8193, 0x25},  // ％
    {0x8195, 0x26},  // ＆
    {0x8166, 0x27},  // ’
    {0x8169, 0x28},  // （
    {0x816A, 0x29},  // ）
    {0x8181, 0x3D},  // ＝
    {0x8165, 0x60},  // ‘
    {0x8162, 0x7C},  // ｜
    {0x817C, 0x2D},  // －
    {0x814F, 0x5E},  // ＾
    {0x818F, 0x5C},  // ￥
    {0x8150, 0x7E},  // ￣
    {0x816F, 0x7B},  // ｛
    {0x8197, 0x40},  // ＠
    {0x816D, 0x5B},  // ［
    {0x817B, 0x2B},  // ＋
    {0x8196, 0x2A},  // ＊
    {0x8170, 0x7D},  // ｝
    {0x8147, 0x3B},  // ；
    {0x8146, 0x3A},  // ：
    {0x816E, 0x5D},  // ］
    {0x8183, 0x3C},  // ＜
    {0x8184, 0x3E},  // ＞
    {0x8148, 0x3F},  // ？
    {0x8151, 0x5F},  // ＿
    {0x8141, 0xA4},  // 、
    {0x8142, 0xA1},  // 。
    {0x8145, 0xA5},  // ・
    {0x8143, 0x2C},  // ，
    {0x8144, 0x2E},  // ．
    {0x815E, 0x2F},  // ／
    {0x815B, 0xB0},  // ー
    {0x8175, 0xA2},  // 「
    {0x8176, 0xA3},  // 」
}};

bool isLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool isTrail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

}  // namespace

uint16_t SjisToJis(uint16_t sjis) {
  int hi = sjis >> 8;
  int lo = sjis & 0xFF;
  hi -= (hi <= 0x9F) ? 0x71 : 0xB1;
  hi = hi * 2 + 1;
  if (lo > 0x7F) --lo;
  if (lo >= 0x9E) {
    lo -= 0x7D;
    ++hi;
  } else {
    lo -= 0x1F;
  }
  return static_cast<uint16_t>(((hi & 0xFF) << 8) | (lo & 0xFF));
}

uint16_t TwoBytesToCode(std::string_view text) {
  if (text.size() < 2) return 0;
  return static_cast<uint16_t>((static_cast<unsigned char>(text[0]) << 8) |
                               static_cast<unsigned char>(text[1]));
}

std::string ToHalfWidth(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size());
  for (size_t i = 0; i < sjis.size();) {
    const auto b = static_cast<unsigned char>(sjis[i]);
    if (!isLead(b)) {
      out += sjis[i++];
      continue;
    }
    if (i + 1 >= sjis.size()) {  // a cut text may end in half a character: keep it as it is
      out += sjis[i++];
      break;
    }
    const auto t = static_cast<unsigned char>(sjis[i + 1]);
    const std::string_view pair = sjis.substr(i, 2);
    i += 2;
    if (!isTrail(t)) {  // not a character of the code page: nothing to convert
      out += pair;
      continue;
    }
    const uint16_t code = TwoBytesToCode(pair);
    const uint16_t jis = SjisToJis(code);
    const int row = jis >> 8;
    const int cell = jis & 0xFF;
    if ((row == 0x24 || row == 0x25) && cell >= 0x21 && cell <= 0x76) {
      out += kKana[cell - 0x21];
      continue;
    }
    bool done = false;
    for (const SymbolPair& s : kSymbols) {
      if (s.full == code) {
        out += static_cast<char>(s.half);
        done = true;
        break;
      }
    }
    if (done) continue;
    if (row == 0x23 && cell >= 0x21 && cell <= 0x7E) {
      out += static_cast<char>(cell);
      continue;
    }
    out += pair;
  }
  return out;
}

}  // namespace vm
