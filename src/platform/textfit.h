// The narrowing of a one-line text that is wider than its cell, shared by the grids on screen
// and the printouts: such a text is drawn in a horizontally condensed font (its height kept),
// never run over the next cell. Narrowing stops at a floor, below which characters no longer
// read at a glance; what a text does past it is the caller's (an amount is never cut: an amount
// cut at its left reads as a smaller number).
#pragma once
#include <QString>

class QFont;

namespace vm {

// The floor of the narrowing: half the normal width.
inline constexpr int kLeastStretch = 50;

// The stretch, a percentage of the normal width from `least` to 100, at which `text` in `font`
// is at most `width` pixels wide (its advance rounded up); 100 when it fits as it is, `least`
// when even that is too wide.
int FittingStretch(const QFont& font, const QString& text, int width, int least);

}  // namespace vm
