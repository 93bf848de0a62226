#include "platform/fontmap.h"

#include <QStringList>
#include <string>
#include <vector>

#include "platform/sjis.h"

namespace vm {

namespace {

struct FontEntry {
  const char* windowsName;  // UTF-8 here, compared as CP932
  const char* family;
};

constexpr FontEntry kFonts[] = {
    {"ＭＳ ゴシック", "IPAGothic"},  {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"ＭＳＰ ゴシック", "IPAPGothic"}, {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
};

const char* lookup(std::string_view sjisName) {
  // Fonts are looked up for every text drawn: convert the table's names once.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const auto& e : kFonts) v.push_back(sj(e.windowsName));
    return v;
  }();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == sjisName) return kFonts[i].family;
  return nullptr;
}

}  // namespace

bool IsMappedFontName(std::string_view sjisName) { return lookup(sjisName) != nullptr; }

QString MappedFontFamily(std::string_view sjisName) {
  if (const char* f = lookup(sjisName)) return QString::fromLatin1(f);
  return fromSjis(sjisName);
}

QFont MappedFont(std::string_view sjisName, int pointSize) {
  QFont font;
  const char* mapped = lookup(sjisName);
  QString family = mapped ? QString::fromLatin1(mapped) : fromSjis(sjisName);
  QStringList families;
  if (!family.isEmpty()) families << family;
  if (!mapped) {
    // Names of Windows fonts that are not installed: let fontconfig pick a Japanese face.
    font.setStyleHint(QFont::SansSerif);
    families << QStringLiteral("IPAGothic");
  }
  font.setFamilies(families);
  if (pointSize > 0) font.setPointSize(pointSize);
  return font;
}

QFont WindowFont() {
  QFont font(QStringLiteral("IPAGothic"));
  font.setPixelSize(12);
  return font;
}

}  // namespace vm
