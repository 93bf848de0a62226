// The customer search panel Panel11: the kana jump over the IDX column of SG_K, the part-of-text
// searches of name, address and telephone, and the exact code search. The searches work on the
// grid only; the panel widget wires its buttons and fields to them and asks the window to show
// the list.
#pragma once
#include <QColor>
#include <QFrame>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stringgrid.h"

class QLineEdit;
class QToolButton;

namespace vm {

inline constexpr int kSearchPanelLeft = 834;
inline constexpr int kSearchPanelTop = 62;
inline constexpr int kSearchPanelWidth = 174;
inline constexpr int kSearchPanelHeight = 585;

// Left edge of the customer list so that its right edge lies 10 pixels left of the panel, but
// never left of x = 20.
int ListLeftBesidePanel(int panelLeft, int listWidth);

// The first data row whose IDX, made half-width, begins with the kana; -1 when none.
int FindKana(const StringGrid& SG_K, std::string_view halfKana);
// The first row from firstRow whose cell in col contains text (whole characters only, no width
// conversion, case-sensitive); -1 when none or text is empty.
int FindText(const StringGrid& grid, int col, std::string_view text, int firstRow);
// The first data row whose code cell equals code as text; -1 when none.
int FindCode(const StringGrid& SG_K, std::string_view code);

enum class SearchOutcome {
  Found,     // row selected: show and focus the list (kana and code: hide the panel)
  NotFound,  // "見つかりませんでした。" shown
  Nothing,   // nothing to do (次 without text or on the last row)
};

// AIUEO: found: column 2, the found row scrolled near the top. Not found: column 2 and row 1
// selected (the window shows the list, keeps the panel in front), then the message.
SearchOutcome AIUEO(StringGrid& SG_K, std::string_view halfKana);
// K_SERCH: found: the row selected (scrolled with the row 15 below it) and column col.
// Not found: the message; the selection is unchanged.
SearchOutcome K_SERCH(StringGrid& grid, int col, std::string_view text, int firstRow);
// 次: K_SERCH from the row after the current one, when there is text and the current row is not
// the last.
SearchOutcome SearchNext(StringGrid& grid, int col, std::string_view text);
// CenterEdit1 on Enter: the code search (found as AIUEO; not found: column 2, row 1, message).
SearchOutcome CodeSearch(StringGrid& SG_K, std::string_view code);

// The kana of the 44 buttons in panel order (CP932, full-width).
const std::vector<std::string>& KanaButtonCaptions();

// The panel. It runs the searches on SG_K and reports each result; the window shows, places
// and focuses the list and hides the panel as the result says.
class CustomerSearchPanel : public QFrame {
 public:
  explicit CustomerSearchPanel(StringGrid& SG_K, QWidget* parent = nullptr);

  // Called after every search that selected something or showed its message: hidePanel is
  // true after a found kana or code.
  std::function<void(SearchOutcome outcome, bool hidePanel)> onSearched;
  // Colour of a focused search field (FocusColor of SET2.INI).
  QColor focusColor = QColor(0xFF, 0xFF, 0xC0);

  // SpeedButton38Click: hides a visible panel, or places and shows it (the window then moves
  // the list beside it and focuses Edit4).
  void toggle();

  QLineEdit *Edit5, *Edit6, *Edit7, *CenterEdit1;
  QToolButton *SpeedButton105, *SpeedButton106, *SpeedButton107, *SpeedButton99;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void report(SearchOutcome outcome, bool hideOnFound);
  StringGrid& grid_;
};

}  // namespace vm
