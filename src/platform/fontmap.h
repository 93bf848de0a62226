// Font names as the settings store them (the Windows names, CP932) to the fonts installed here.
#pragma once
#include <QFont>
#include <QString>
#include <string_view>

namespace vm {

// "ＭＳ ゴシック" → IPAGothic, "ＭＳ Ｐゴシック" and "ＭＳＰ ゴシック" → IPAPGothic,
// "ＭＳ 明朝" → IPAMincho, "ＭＳ Ｐ明朝" → IPAPMincho; any other name is returned decoded,
// for fontconfig to resolve.
QString MappedFontFamily(std::string_view sjisName);
inline QString MapFontName(std::string_view sjisName) { return MappedFontFamily(sjisName); }
// True when the name is one of the table's.
bool IsMappedFontName(std::string_view sjisName);
// A font for the name at the given point size (0: the default size). Unknown names fall
// back to fontconfig's choice for Japanese text, then IPAGothic.
QFont MappedFont(std::string_view sjisName, int pointSize = 0);

// The font of the program's windows: IPAGothic at 12 pixels, whose half-width characters are
// 6 pixels wide, as the grids' column widths were made for ("2024/12/31" within 70 pixels, a
// code "99999" within 30, "999,999,999" within 70).
QFont WindowFont();

}  // namespace vm
