#include "receipts/postallabel.h"

#include <exception>

#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/numfmt.h"
#include "platform/printer.h"
#include "platform/sjis.h"
#include "preview/printentry.h"
#include "settings/inifile.h"
#include "settings/textfile.h"
#include "slipprint/slipdraw.h"

namespace vm {

using slip::CharSpan;
using slip::Trunc;

namespace {

constexpr const char* kYubinIni = "YUBIN.INI";
constexpr const char* kPrintuIni = "PRINTU.INI";

std::string Y(const IniKey& key) { return INI_IN(kYubinIni, key); }

// Characters before the first "-" and the position after it (npos-like when absent).
size_t DashChar(std::string_view s) {
  const auto chars = Chars(s);
  for (size_t i = 0; i < chars.size(); ++i)
    if (chars[i] == "-") return i;
  return std::string::npos;
}

// Copy(s, p + 1, 10) with p the character index of the first "-" (0-based), or the start when
// there is none, as the system's Pos gives 0.
std::pair<std::string, std::string> Split(std::string_view s) {
  const size_t d = DashChar(s);
  if (d == std::string::npos) return {std::string(), CharSpan(s, 0, 10)};
  return {CharSpan(s, 0, d), CharSpan(s, d + 1, 10)};
}

void Font(Canvas& c, const char* utf8Name, int size, bool bold = false) {
  c.font.name = sj(utf8Name);
  c.font.size = size;
  c.font.bold = bold;
  c.font.italic = false;
  c.font.color = 0;
}

// A text of the form kept to its box from x to right: a number is set smaller, a name or an
// address cut, when even the narrowest drawing is too wide.
void TextIn(Canvas& c, int x, int y, std::string_view t, int right,
            CellOverflow overflow = CellOverflow::Smaller) {
  if (!t.empty()) c.TextOutInCell(x, y, t, x, right, overflow);
}

}  // namespace

ThreeParts SplitThree(std::string_view s) {
  ThreeParts p;
  auto [first, rest] = Split(s);
  p.first = first;
  auto [second, third] = Split(rest);
  p.second = second;
  p.third = third;
  return p;
}

std::pair<std::string, std::string> SplitTwo(std::string_view s) { return Split(s); }

void DrawPostalLabel(Canvas& c, const Tenths& t, const PostalLabelEnv& env,
                     const std::string& itemName) {
  const int ox = Trunc(StrToIntDef(Y("[x位置]="), 0) * 10 * t.dx);
  const int oy = Trunc(StrToIntDef(Y("[y位置]="), 0) * 10 * t.dy);
  const auto X = [&](double u) { return ox + t.X(u); };
  const auto YY = [&](double v) { return oy + t.Y(v); };
  c.brush = CanvasBrush{};

  // 1-2. circle marks
  Font(c, "ＭＳ Ｐ明朝", 17, true);
  c.TextOut(X(310), YY(80), sj("○"));
  c.TextOut(X(450), YY(80), sj("○"));
  // 3. the customer's postal code, one digit a box
  Font(c, "ＭＳ ゴシック", 17);
  {
    std::string digits;
    for (std::string_view ch : Chars(env.YUBIN))
      if (ch != "-") digits += ch;
    int x = X(200);
    size_t k = 0;
    for (std::string_view ch : Chars(digits)) {
      if (k == 7) break;
      c.TextOut(x, YY(200), ch);
      x += t.X(k == 2 ? 106 : 76);
      ++k;
    }
  }
  // 4-7. address, names, telephone: the customer's texts keep to the 560 wide box of the names,
  // short of the item name and the circle mark right of it.
  Font(c, "ＭＳ Ｐ明朝", 11);
  const int boxRight = X(175 + 560);
  {
    enum { kAddress = 1, kName = 2 };
    const auto left = [&](double v, const std::string& text) {
      return slip::BoxLine{X(175), YY(v), text, false, kAddress};
    };
    const auto centred = [&](double v, const std::string& name) {
      return slip::BoxLine{X(175), YY(v), name, true, kName};
    };
    // In the order of the places, the free ones kept for a line that runs on.
    std::vector<slip::BoxLine> lines = {left(325, env.ADD1)};
    if (env.NAME2.empty())
      lines.insert(lines.end(), {left(400, env.ADD2), left(480, {}), centred(530, env.NAME1)});
    else if (env.ADD2.empty())
      lines.insert(lines.end(),
                   {centred(400, env.NAME1), centred(480, {}), centred(530, env.NAME2)});
    else
      lines.insert(lines.end(),
                   {left(400, env.ADD2), centred(480, env.NAME1), centred(530, env.NAME2)});
    slip::DrawBoxLines(c, std::move(lines), {X(175), YY(325), boxRight, YY(599.1)});
  }
  {
    const ThreeParts tel = SplitThree(env.Tel);
    TextIn(c, X(280), YY(599.1), tel.first, X(430));
    TextIn(c, X(430), YY(599.1), tel.second, X(540));
    TextIn(c, X(540), YY(599.1), tel.third, boxRight);
  }
  // 8-12. the sender, in the same box
  TextIn(c, X(175), YY(880), Y("[社名]="), boxRight, CellOverflow::Cut);
  {
    const auto zip = SplitTwo(Y("[〒]="));
    TextIn(c, X(340), YY(644.5), zip.first, X(470));
    TextIn(c, X(470), YY(644.5), zip.second, boxRight);
  }
  TextIn(c, X(300), YY(710), Y("[住所]="), boxRight, CellOverflow::Cut);
  TextIn(c, X(300), YY(755), Y("[住所2]="), boxRight, CellOverflow::Cut);
  {
    const ThreeParts tel = SplitThree(Y("[tel]="));
    TextIn(c, X(300), YY(925.6), tel.first, X(430));
    TextIn(c, X(430), YY(925.6), tel.second, X(540));
    TextIn(c, X(540), YY(925.6), tel.third, boxRight);
  }
  // 13. item name, split in two lines at the first "&", short of the amount's first box
  // The amount's characters are views into its text: it is held for as long as they are drawn.
  const std::string amount = "\\" + env.SlipAmountTotal.toPlainText();
  const auto amountChars = Chars(amount);
  const int amountLeft =
      X(1450) - static_cast<int>(amountChars.size() - 1) * t.X(50);
  Font(c, "ＭＳ Ｐ明朝", 9);
  {
    const int itemRight = amountLeft - t.X(10);
    const auto chars = Chars(itemName);
    size_t amp = std::string::npos;
    for (size_t i = 0; i < chars.size(); ++i)
      if (chars[i] == "&") {
        amp = i;
        break;
      }
    if (amp == std::string::npos) {
      TextIn(c, X(750), YY(290), itemName, itemRight, CellOverflow::Cut);
    } else {
      TextIn(c, X(800), YY(256), CharSpan(itemName, 0, amp), itemRight, CellOverflow::Cut);
      TextIn(c, X(750), YY(290), CharSpan(itemName, amp + 1, 30), itemRight, CellOverflow::Cut);
    }
  }
  // 14. the amount from the right, one character a box, the yen sign (0x5C) before it
  Font(c, "ＭＳ ゴシック", 12);
  {
    int x = X(1450);
    for (size_t i = amountChars.size(); i-- > 0;) {
      c.TextOut(x, YY(280), amountChars[i]);
      x -= t.X(50);
    }
  }
  // 15. circle mark
  c.TextOut(X(810), YY(430), sj("○"));
  // 16. postal account number, 11 boxes in three groups
  {
    const std::string account = Y("[口座番号]=");
    const auto chars = Chars(account);
    int x = X(840);
    for (size_t k = 0; k < chars.size() && k < 11; ++k) {
      if (k == 6) x = X(1315);
      c.TextOut(x, YY(485), chars[k]);
      x += t.X(k == 4 ? 72 : 47);
    }
  }
}

bool YUBIN_PRN(PostalLabelEnv& env) {
  Printer& printer = Printer::instance();
  bool docOpen = false;
  try {
    if (printer.AvailableSettings() & Printer::kSettingColor) printer.SetColor(true);
    printer.ApplySettings();
    std::string item = env.FirstItemName;
    if (!dialogs().input(sj("15×4 1/2"), sj("品名を入力してください。"), item))
      item = env.FirstItemName;
    printer.SetDocumentName(sj("郵便送り状"));
    printer.SetIndex(StrToIntDef(INI_IN(kPrintuIni, "[郵便PRINTER]="), -1));
    printer.SetPaperSizeIndex(StrToIntDef(INI_IN(kPrintuIni, "[郵便PAPER]="), -1));
    if (INI_IN(kPrintuIni, "[郵便ORIENT]=") == "1")
      printer.SetOrientation(PrinterOrientation::Landscape);
    printer.ApplySettings();
    printer.SetOrientation(PrinterOrientation::Landscape);
    if (!dialogs().printerSetup(printer, PrinterSetupFor::Printing)) return false;
    if (env.repaintGrid) env.repaintGrid();
    const Tenths t = Tenths::ForResolution(printer.DpiX(), printer.DpiY());
    std::string error;
    if (!WriteLines(kPrintuIni,
                    {sj("[郵便ORIENT]=") + (printer.IsLandscape() ? "1" : "0"),
                     sj("[郵便PRINTER]=") + std::to_string(printer.GetIndex()),
                     sj("[郵便PAPER]=") + std::to_string(printer.GetPaperSizeIndex())},
                    &error))
      throw SettingsIoError(error.empty() ? std::string(kPrintuIni) : error);
    PrintNotDone = 0;
    printer.BeginDoc(std::string());
    docOpen = true;
    DrawPostalLabel(printer.canvas(), t, env, item);
    docOpen = false;
    printer.EndDoc();
    return true;
  } catch (...) {
    if (docOpen) printer.Abort();
    ShowExceptionBox(std::current_exception());
    return false;
  }
}

void PostalLabelRightClick(PostalLabelEnv& env) {
  if (Y("[郵便送り状印刷]=") == "1") YUBIN_PRN(env);
}

}  // namespace vm
