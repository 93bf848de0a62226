#include "payments/paymentprint.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "payments/paymentstore.h"
#include "payments/printdevice.h"
#include "platform/dialogs.h"
#include "platform/numfmt.h"
#include "platform/sjis.h"
#include "settings/gridhelpers.h"
#include "settings/inifile.h"

namespace vm::payments {

uint32_t DataColour() {
  std::string v = INI_IN("PRINT.INI", "[データ文字色]=");
  if (v.empty()) v = INI_IN("PRINT.INI", "[DATA色]=");
  return static_cast<uint32_t>(WholeNumberOr(v, 0));
}

namespace {

constexpr int kColumnLines[] = {250, 430, 610, 1500, 1800, 2100, 2340, 2540};

// The payment window's grid SG1.
constexpr PaymentListColumns kPaymentWindowColumns{
    -1, kDate, kCode, kName, kClass, kAmount, kDue, kNo, kNote,
    "ｺｰﾄﾞ", "入金分類", 1800, "手形期日"};

// Page units to device pixels: the whole page sits 28 units further left.
struct ListPage {
  double sx = 1, sy = 1;
  int c = 0;
  int X(double u) const { return static_cast<int>(std::trunc(c + u * sx)); }
  int Y(double v) const { return static_cast<int>(std::trunc(v * sy)); }
};

// The text after the first carriage return (all of it when there is none), at most 300 bytes.
std::string AfterCr(const std::string& s) {
  const size_t cr = s.find('\r');
  const std::string t = cr == std::string::npos ? s : s.substr(cr + 1);
  return std::string(cutBytes(t, 300));
}

// Characters i.. of a text counted in whole characters.
std::string Chars(const std::string& s, size_t first, size_t count) {
  size_t pos = 0, i = 0;
  while (pos < s.size() && i < first) pos += charLength(s, pos), ++i;
  size_t end = pos, n = 0;
  while (end < s.size() && n < count) end += charLength(s, end), ++n;
  return s.substr(pos, end - pos);
}

class ListLayout {
 public:
  ListLayout(PrintDevice& dev, const PaymentListInput& in, const PaymentListColumns& col,
             ListPage m)
      : dev_(dev), in_(in), col_(col), m_(m) {
    corner_ = WholeNumberOr(INI_IN("PRINT.INI", "[角丸]="), 30);
    frame_ = WholeNumberOr(INI_IN("PRINT.INI", "[枠太さ]="), 8);
    colour_ = DataColour();
    amountFont_ = INI_IN("PRINT.INI", "[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=");
    if (amountFont_.empty()) amountFont_ = sj("ＭＳＰ ゴシック");
  }

  void Run() {
    dev_.BeginDoc();
    const StringGrid& g = in_.sg1;
    for (int page = 1;; ++page) {
      const int first = 1 + kListRowsPerPage * (page - 1);
      Canvas& cv = dev_.canvas();
      Frame(cv, page);
      for (int k = 0; k < kListRowsPerPage && first + k <= g.rowCount() - 1; ++k)
        Row(cv, first + k, 570 + 80 * k);
      const int next = first + kListRowsPerPage;
      // Pages go on while a row with text remains, whatever the row a page would begin with.
      if (next <= END_GYO(g)) {
        dev_.NewPage();
      } else {
        dev_.EndDoc();
        return;
      }
    }
  }

 private:
  void Font(Canvas& cv, int size, uint32_t colour, const std::string& name = {}) {
    cv.font.name = name.empty() ? sj("ＭＳＰ ゴシック") : name;
    cv.font.size = size;
    cv.font.bold = false;
    cv.font.color = colour;
  }
  // x of a text centred in a..b (page units).
  int Centre(Canvas& cv, double a, double b, const std::string& t) {
    return m_.X(a + (b - a - cv.TextWidth(t) / m_.sx) / 2);
  }
  // y of a one-line text centred in the slot.
  int SlotY(Canvas& cv, int slotTop) {
    const int h = cv.TextHeight("0");
    return m_.Y(slotTop + std::trunc(std::trunc((80 * m_.sy - h) / 2) / m_.sy));
  }
  // A text of the cell between the ruled lines at a and b, clear of their pens: one wider than
  // that is drawn narrower (Canvas::TextOutInCell).
  void In(Canvas& cv, int x, int y, const std::string& t, double a, double b,
          CellOverflow overflow = CellOverflow::Smaller) {
    const int clear = frame_ / 2 + 1;
    cv.TextOutInCell(x, y, t, m_.X(a) + clear, m_.X(b) - clear, overflow);
  }
  // Centred in its span and kept to the cell between the lines at cellA and cellB.
  void CentredIn(Canvas& cv, double a, double b, int y, const std::string& t, double cellA,
                 double cellB, CellOverflow overflow = CellOverflow::Smaller) {
    In(cv, Centre(cv, a, b, t), y, t, cellA, cellB, overflow);
  }
  void HLine(Canvas& cv, int y, int width, PenStyle style) {
    cv.pen = CanvasPen{0, width, style};
    cv.MoveTo(m_.X(100), m_.Y(y));
    cv.LineTo(m_.X(2850), m_.Y(y));
  }

  void Frame(Canvas& cv, int page) {
    Font(cv, 18, 0);
    const std::string title = sj("入 金 一 覧 表");
    cv.TextOut(Centre(cv, 100, 2850, title), m_.Y(180), title);
    Font(cv, 10, 0);
    const std::string rule = sj("━━━━━━━━━━━━━");
    cv.TextOut(Centre(cv, 100, 2850, rule), m_.Y(270), rule);
    const std::string pattern = sj("yyyy年 MM月 dd日");
    cv.TextOut(m_.X(120), m_.Y(380), sj("対象期間　") + FormatDateTime(pattern, in_.from) + sj(" ～ ") +
                                         FormatDateTime(pattern, in_.to));
    cv.TextOut(m_.X(2250), m_.Y(137), "Page-" + std::to_string(page));
    cv.TextOut(m_.X(2180), m_.Y(220), FormatDateTime(pattern, in_.today));

    cv.pen = CanvasPen{0, frame_, PenStyle::Solid};
    cv.RoundRect(m_.X(100), m_.Y(450), m_.X(2850), m_.Y(4010), corner_, corner_);
    for (int i = 0; i < kListRowsPerPage; ++i) {
      const bool solid = i == 0 || (page == 1 && i == in_.sg1.fixedRows() - 1);
      if (solid) HLine(cv, 570 + 80 * i, frame_, PenStyle::Solid);
      else HLine(cv, 570 + 80 * i, 1, PenStyle::Dot);
    }
    cv.pen = CanvasPen{0, 2, PenStyle::Solid};
    for (int x : kColumnLines) {
      cv.MoveTo(m_.X(x), m_.Y(450));
      cv.LineTo(m_.X(x), m_.Y(4010));
    }
    Font(cv, 10, 0);
    const struct {
      double a, b;
      const char* text;
      double cellA, cellB;  // the ruled lines around the heading
    } heads[] = {{100, 250, "№", 100, 250},
                 {250, 430, "入金日", 250, 430},
                 {430, 610, col_.codeHead, 430, 610},
                 {610, 1450, "顧　　　客  　名", 610, 1500},
                 {1500, 1800, col_.kindHead, 1500, 1800},
                 {col_.amountHeadLeft, 2100, "金　　額", 1800, 2100},
                 {2100, 2340, col_.dueHead, 2100, 2340},
                 {2340, 2540, "入金№", 2340, 2540},
                 {2540, 2850, "備考", 2540, 2850}};
    for (const auto& h : heads) CentredIn(cv, h.a, h.b, m_.Y(485), sj(h.text), h.cellA, h.cellB);
  }

  // The two-line rule: the first line takes the characters before the one that makes it
  // reach (or, with exceed, pass) the split width. nullopt when the text never gets there.
  std::optional<std::pair<std::string, std::string>> Split(Canvas& cv, const std::string& t,
                                                           double split, bool exceed) {
    const double limit = split * m_.sx;
    size_t pos = 0;
    while (pos < t.size()) {
      const size_t next = pos + charLength(t, pos);
      const int w = cv.TextWidth(std::string_view(t).substr(0, next));
      if (exceed ? w > limit : w >= limit)
        return std::make_pair(t.substr(0, pos), Chars(t.substr(pos), 0, 100));
      pos = next;
    }
    return std::nullopt;
  }
  // The two lines at x, in the cell between the lines at a and b.
  void TwoLines(Canvas& cv, int slotTop, double x, const std::pair<std::string, std::string>& l,
                double a, double b) {
    const int H = cv.TextHeight(l.first + l.second);
    const double v1 = slotTop + std::trunc(std::trunc((80 * m_.sy - 2 * H) / 2) / m_.sy);
    In(cv, m_.X(x), m_.Y(v1), l.first, a, b, CellOverflow::Cut);
    const int h1 = cv.TextHeight(l.first);
    In(cv, m_.X(x), m_.Y(v1 + std::trunc(h1 / m_.sy)), l.second, a, b, CellOverflow::Cut);
  }

  void Row(Canvas& cv, int row, int top) {
    const StringGrid& g = in_.sg1;
    // Number: the grid's, or a running number for every row from the first payment row on.
    Font(cv, 9, colour_);
    // Each text keeps to its column between the ruled lines.
    if (col_.number >= 0) {
      const std::string& n = g.cell(col_.number, row);
      CentredIn(cv, 100, 250, SlotY(cv, top), n, 100, 250);
    } else if (row >= g.fixedRows()) {
      const std::string n = std::to_string(row - g.fixedRows() + 1);
      CentredIn(cv, 100, 250, SlotY(cv, top), n, 100, 250);
    }
    const std::string date = Chars(g.cell(col_.date, row), 5, 5);
    CentredIn(cv, 250, 430, SlotY(cv, top), date, 250, 430);
    const std::string& code = g.cell(col_.code, row);
    CentredIn(cv, 430, 610, SlotY(cv, top), code, 430, 610);

    const std::string& name = g.cell(col_.name, row);
    if (cv.TextWidth(name) <= std::trunc(875 * m_.sx)) {
      In(cv, m_.X(620), SlotY(cv, top), name, 610, 1500, CellOverflow::Cut);
    } else {
      Font(cv, 6, colour_);
      if (auto l = Split(cv, name, 875, false)) TwoLines(cv, top, 620, *l, 610, 1500);
      else In(cv, m_.X(620), SlotY(cv, top), name, 610, 1500, CellOverflow::Cut);
    }

    Font(cv, 8, colour_);
    const std::string cls = AfterCr(g.cell(col_.kind, row));
    if (cv.TextWidth(cls) <= std::trunc(300 * m_.sx)) {
      CentredIn(cv, 1500, 1800, SlotY(cv, top), cls, 1500, 1800, CellOverflow::Cut);
    } else {
      Font(cv, 6, colour_);
      if (auto l = Split(cv, cls, 290, true)) TwoLines(cv, top, 1510, *l, 1500, 1800);
      else CentredIn(cv, 1500, 1800, SlotY(cv, top), cls, 1500, 1800, CellOverflow::Cut);
    }

    const std::string& amount = g.cell(col_.amount, row);
    if (!amount.empty()) {
      if (auto v = Currency::parse(amount)) {
        const bool negative = !amount.empty() && amount[0] == '-';
        const std::string t = negative ? sj("▲") + FormatFloat("###,##0.###", -*v)
                                       : FormatFloat("###,##0.###", *v);
        Font(cv, 10, colour_, amountFont_);
        // As far from the line before it as from the line after it.
        cv.TextOutInCell(m_.X(2080 - cv.TextWidth(t) / m_.sx), SlotY(cv, top), t, m_.X(1820), m_.X(2080));
      }
    }

    Font(cv, 8, colour_);
    const std::string& due = g.cell(col_.due, row);
    CentredIn(cv, 2100, 2340, SlotY(cv, top), due, 2100, 2340);
    Font(cv, 9, colour_);
    const std::string& no = g.cell(col_.paymentNo, row);
    CentredIn(cv, 2350, 2550, SlotY(cv, top), no, 2340, 2540);

    Font(cv, 8, colour_);
    const std::string note = AfterCr(g.cell(col_.note, row));
    if (cv.TextWidth(note) <= std::trunc(309 * m_.sx)) {
      In(cv, m_.X(2550), SlotY(cv, top), note, 2540, 2850, CellOverflow::Cut);
    } else {
      Font(cv, 6, colour_);
      if (auto l = Split(cv, note, 300, true)) TwoLines(cv, top, 2550, *l, 2540, 2850);
      else In(cv, m_.X(2550), SlotY(cv, top), note, 2540, 2850, CellOverflow::Cut);
    }
  }

  PrintDevice& dev_;
  const PaymentListInput& in_;
  const PaymentListColumns& col_;
  ListPage m_;
  int corner_ = 30, frame_ = 8;
  uint32_t colour_ = 0;
  std::string amountFont_;
};

}  // namespace

void PrintPaymentList(Printer& printer, TPrintPreview* pp, const PaymentListInput& in,
                      uint8_t& PrintCancelled) {
  PrintPaymentList(printer, pp, in, kPaymentWindowColumns, PrintCancelled);
}

void PrintPaymentList(Printer& printer, TPrintPreview* pp, const PaymentListInput& in,
                      const PaymentListColumns& columns, uint8_t& PrintCancelled) {
  printer.SetOrientation(PrinterOrientation::Portrait);
  printer.SetDocumentName(sj("入金一覧表"));
  if (!dialogs().printerSetup(printer, SetupFor(pp != nullptr))) {
    PrintCancelled = 1;
    return;
  }
  ListPage m;
  m.sx = printer.PageWidth() / 2878.0;
  m.sy = printer.PageHeight() / 4066.0;
  m.c = static_cast<int>(std::trunc(-28 * m.sx));
  if (!pp && (printer.AvailableSettings() & Printer::kSettingColor)) printer.SetColor(true);
  printer.ApplySettings();
  PrintDevice dev(printer, pp);
  DeviceGuard guard(dev);
  ListLayout(dev, in, columns, m).Run();
  guard.done();
}

}  // namespace vm::payments
