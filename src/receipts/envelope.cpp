// The standard envelope and the long No. 3 envelope.
#include "receipts/envelope.h"

#include <exception>
#include <vector>

#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/numfmt.h"
#include "platform/printer.h"
#include "platform/sjis.h"
#include "preview/printentry.h"
#include "preview/printpreview.h"
#include "receipts/receipts_shared.h"
#include "settings/inifile.h"
#include "settings/textfile.h"
#include "slipprint/slipdraw.h"
#include "slipprint/slipjob.h"

namespace vm {

using slip::Ini;
using slip::IniNumber;
using slip::Trunc;
using slip::BoxLine;
using slip::CompanyLine;

// Scales by the page's dx or dy factor and passes the product through Trunc.
int Tenths::X(double u) const { return Trunc(u * dx); }
int Tenths::Y(double v) const { return Trunc(v * dy); }

namespace {

// Runs an optional callback; an empty std::function is skipped, so repaintGrid or processEvents
// may be left unset.
void Call(const std::function<void()>& f) {
  if (f) f();
}

// Empty strings draw nothing, so an unset free-text line leaves no mark.
void Text(Canvas& c, int x, int y, const std::string& t) {
  if (!t.empty()) c.TextOut(x, y, t);
}

// The sender block is skipped only when the ini value equals this exact text.
bool NoSenderBlock() { return Ini("[封筒自社名]=") == sj("印刷しない"); }

// IniNumber's default, 16711680, applies when the key is absent; the value colours the sender
// lines and the long envelope's free text.
uint32_t SenderColour() { return static_cast<uint32_t>(IniNumber("[封筒自社名色]=", 16711680)); }

// Resets font and brush to the addressee style; it is called before the window-envelope test, so
// the canvas starts the same either way.
void AddresseeFont(Canvas& c) {
  c.font.name = sj("ＭＳ 明朝");
  c.font.size = 14;
  c.font.color = 0;
  c.font.bold = false;
  c.font.italic = false;
  c.brush = CanvasBrush{};
}

// The addressee's lines, each at its place (device x, y), and the paper they keep to: a line too
// long runs on in the place below the names, or at the start of the next line of its address or
// name, else it is cut with "…".
struct AddresseePlaces {
  // Lines with group 0 belong to no group (the postal code and the free places below the names);
  // lines that share kAddress or kName form one address or one name.
  enum { kAddress = 1, kName = 2 };
  std::vector<BoxLine> lines;
  void add(int x, int y, std::string text, int group) {
    lines.push_back({x, y, std::move(text), false, group});
  }
};

// The name lines: the one name with the honorific, or the two, the honorific after the second.
std::pair<std::string, std::string> NameLines(const EnvelopeAddress& a) {
  // With one name the honorific follows it after a full-width space, and if NAME1 is empty too
  // both lines stay empty, so no lone honorific is printed. With two names NAME1 stands alone and
  // the honorific follows NAME2.
  if (a.NAME2.empty()) return {a.NAME1.empty() ? std::string() : a.NAME1 + sj("　") + a.KEISYOU, {}};
  return {a.NAME1, a.NAME2 + sj("　") + a.KEISYOU};
}

// The paper box starts at the origin and covers the page's full width and height.
DeviceBox PaperOf(const EnvelopePage& page) { return {0, 0, page.width, page.height}; }

// Asks only when both NAME1 and ADD1 are empty; any name or address answers false without a
// question.
bool WindowEnvelopeQuestion(const EnvelopeAddress& a) {
  if (!a.NAME1.empty() || !a.ADD1.empty()) return false;
  return AskYesNo(sj("窓付き封筒ですか？\r\n\r\n\r\n通常の封筒の場合は「いいえ」を選択"));
}

}  // namespace

// Places every addressee line at a fixed design point scaled by kx and ky and shifted by ax and
// ay; the sender block follows unless turned off in the ini.
void DrawStandardEnvelope(Canvas& c, const EnvelopePage& page, const EnvelopeAddress& a,
                          const QImage& logo) {
  const double kx = page.kx, ky = page.ky;
  // The ini x offset counts in steps of 14 design units, less a fixed 56; for example an ini value
  // of 4 gives (56 - 56) * kx = 0.
  const int ax = Trunc((IniNumber("[封筒宛先x位置]=", 0) * 14 - 56) * kx);
  const int ay = Trunc(IniNumber("[封筒宛先y位置]=", 0) * 14 * ky);
  AddresseeFont(c);
  // A window envelope skips the addressee lines altogether, but the sender block below is still
  // drawn.
  if (!page.windowEnvelope) {
    AddresseePlaces places;
    const auto at = [&](double u, double v, std::string t, int group) {
      places.add(Trunc(u * kx + ax), Trunc(v * ky + ay), std::move(t), group);
    };
    // The postal line is added only when there is a code; the lines after it keep their fixed
    // places either way.
    if (!a.YUBIN.empty()) at(850, 1410, sj("〒") + a.YUBIN, 0);
    at(850, 1500, a.ADD1, AddresseePlaces::kAddress);
    at(900, 1600, a.ADD2, AddresseePlaces::kAddress);
    const auto [first, second] = NameLines(a);
    // A place is left free below the names, a name line's step lower.
    if (a.NAME2.empty()) {
      at(850, 1680, first, AddresseePlaces::kName);
      at(850, 1800, {}, 0);
    } else {
      at(850, 1720, first, AddresseePlaces::kName);
      at(900, 1840, second, AddresseePlaces::kName);
      at(900, 1960, {}, 0);
    }
    slip::DrawBoxLines(c, std::move(places.lines), PaperOf(page));
  }
  if (NoSenderBlock()) return;
  // The ini y step and the 1960 base are truncated separately and then added.
  const int oy = Trunc(IniNumber("[封筒自社名y位置]=", 0) * 14 * ky) + Trunc(1960 * ky);
  // The sender block starts further left on a window envelope (350 against 770) and moves with the
  // ini x value in steps of 14.
  const int ox =
      Trunc(((page.windowEnvelope ? 350 : 770) + IniNumber("[封筒自社名x位置]=", 0) * 14) * kx);
  // Maps a company line's left and top values to device units; for example left 0 with kx 1 gives
  // ox + 1700.
  const auto X = [&](int left) { return ox + Trunc((left * 14 + 1700) * kx); };
  const auto Y = [&](int top, double base) { return Trunc((top * 14 + base) * ky + oy); };
  // The logo is drawn only when an image was loaded, at base 200 with its own ini left and top.
  if (!logo.isNull()) c.Draw(X(IniNumber("[ロゴLEFT]=", 0)), Y(IniNumber("[ロゴTOP]=", 0), 200), logo);
  // Each entry's second value is the base handed to Y as l.base.
  static const std::vector<CompanyLine> lines = {{"社名", 360, 15}, {"支店", 440, 11},
                                                 {"〒", 500, 11},    {"住所", 560, 11},
                                                 {"住所2", 620, 11}, {"tel", 680, 11}};
  slip::DrawCompanyLines(c, lines, sj("ＭＳ 明朝"), SenderColour(),
                         [&](const CompanyLine& l, int left, int top) {
                           return std::pair<int, int>(X(left), Y(top, l.base));
                         },
                         PaperOf(page));
}

// Works like the standard envelope but scales through page.t, uses steps of 10 instead of 14, and
// stacks the addressee lines by measured text height instead of fixed points.
void DrawLongEnvelope(Canvas& c, const EnvelopePage& page, const EnvelopeAddress& a,
                      const QImage& logo) {
  const double dx = page.t.dx, dy = page.t.dy;
  // The fixed shift of -40 is truncated on its own before it is added to the scaled ini x offset.
  const int ax = Trunc(IniNumber("[封筒宛先x位置]=", 0) * 10 * dx + Trunc(-40 * dx));
  const int ay = Trunc(IniNumber("[封筒宛先y位置]=", 0) * 10 * dy);
  AddresseeFont(c);
  if (!page.windowEnvelope) {
    // Each line starts 2 mm below the bottom of the line above, the postal code's line kept also
    // when it is empty; one line's place more is left free below the names.
    const int step = c.TextHeight(a.ADD1) + Trunc(20 * dy);
    AddresseePlaces places;
    // The first line sits 200 design units below the y offset; line moves t down by one step after
    // each add.
    int t = ay + Trunc(200 * dy);
    const auto line = [&](double u, std::string text, int group) {
      places.add(Trunc(u * dx + ax), t, std::move(text), group);
      t += step;
    };
    // An empty postal code still takes a step, so the address lines do not move up.
    line(400, a.YUBIN.empty() ? std::string() : sj("〒") + a.YUBIN, 0);
    line(400, a.ADD1, AddresseePlaces::kAddress);
    line(450, a.ADD2, AddresseePlaces::kAddress);
    const auto [first, second] = NameLines(a);
    line(400, first, AddresseePlaces::kName);
    if (!a.NAME2.empty()) line(450, second, AddresseePlaces::kName);
    line(450, {}, 0);
    slip::DrawBoxLines(c, std::move(places.lines), PaperOf(page));
  }
  if (NoSenderBlock()) return;
  // sx includes ax, so the sender block also moves with the addressee x offset; the base is 300
  // for a window envelope and 550 otherwise.
  const int sx = Trunc(IniNumber("[封筒自社名x位置]=", 0) * 10 * dx + ax) +
                 Trunc((page.windowEnvelope ? 300 : 550) * dx);
  const int sy = Trunc(IniNumber("[封筒自社名y位置]=", 0) * 10 * dy) + Trunc(450 * dy);
  const auto X = [&](int left) { return sx + Trunc(8500.0 / 7 * dx) + Trunc(left * 10 * dx); };
  const auto Y = [&](int top, double base) { return sy + Trunc(base * dy) + Trunc(top * 10 * dy); };
  if (!logo.isNull())
    c.Draw(X(IniNumber("[ロゴLEFT]=", 0)), Y(IniNumber("[ロゴTOP]=", 0), 1000.0 / 7), logo);

  // Free text lines: the narrower one spread to the width of the wider.
  const uint32_t colour = SenderColour();
  c.font.name = sj("ＭＳ ゴシック");
  c.font.color = colour;
  c.font.bold = false;
  // Both free lines use the TEXT1 size and font settings, size 6 and the ini-free face when unset.
  c.font.size = IniNumber("[TEXT1SIZE]=", 6);
  if (const std::string f = Ini("[TEXT1FONT]="); !f.empty()) c.font.name = f;
  struct FreeLine {
    std::string text;
    double left, top, base;
  };
  // The two lines differ in base only: 200 for the first and 1600/7 for the second.
  const FreeLine l1{Ini("[TEXT1]="), double(IniNumber("[TEXT1LEFT]=", 0)),
                    double(IniNumber("[TEXT1TOP]=", 0)), 200};
  const FreeLine l2{Ini("[TEXT2]="), double(IniNumber("[TEXT2LEFT]=", 0)),
                    double(IniNumber("[TEXT2TOP]=", 0)), 1600.0 / 7};
  const auto placeX = [&](const FreeLine& l, double adv) {
    return Trunc((l.left * 10 + 8500.0 / 7) * dx + sx + adv);
  };
  const auto placeY = [&](const FreeLine& l) { return Trunc((l.top * 10 + l.base) * dy + sy); };
  const auto spread = [&] {
    const int w1 = c.TextWidth(l1.text), w2 = c.TextWidth(l2.text);
    // No spreading when either line is empty or both have the same width; each is drawn at its own
    // place.
    if (l1.text.empty() || l2.text.empty() || w1 == w2) {
      Text(c, placeX(l1, 0), placeY(l1), l1.text);
      Text(c, placeX(l2, 0), placeY(l2), l2.text);
      return;
    }
    const FreeLine& wide = w1 > w2 ? l1 : l2;
    const FreeLine& narrow = w1 > w2 ? l2 : l1;
    Text(c, placeX(wide, 0), placeY(wide), wide.text);
    const auto chars = Chars(narrow.text);
    if (chars.size() < 2) {
      Text(c, placeX(narrow, 0), placeY(narrow), narrow.text);  // one character: no divisor
      return;
    }
    // The width difference is shared among the gaps between characters; for example widths 300 and
    // 240 with a four-character narrow line give gap 60 / 3 = 20.
    const int gap = Trunc(double(std::max(w1, w2) - std::min(w1, w2)) / double(chars.size() - 1));
    double adv = 0;
    for (std::string_view ch : chars) {
      c.TextOut(placeX(narrow, adv), placeY(narrow), ch);
      // adv grows by each character's width plus the gap and is passed through Trunc each time.
      adv = Trunc(adv + c.TextWidth(ch) + gap);
    }
  };
  // FitFreeTexts gets the first try; the spreading layout is used only when it returns false.
  if (!slip::FitFreeTexts(c, {l1.text, placeX(l1, 0), placeY(l1)},
                          {l2.text, placeX(l2, 0), placeY(l2)}, PaperOf(page)))
    spread();

  // Like the standard list, with an extra fax line and bases given in sevenths.
  static const std::vector<CompanyLine> lines = {
      {"社名", 1800.0 / 7, 15}, {"支店", 2200.0 / 7, 11}, {"〒", 2500.0 / 7, 11},
      {"住所", 400, 11},        {"住所2", 3100.0 / 7, 11}, {"tel", 3400.0 / 7, 11},
      {"fax", 3700.0 / 7, 11}};
  slip::DrawCompanyLines(c, lines, sj("ＭＳ ゴシック"), colour,
                         [&](const CompanyLine& l, int left, int top) {
                           return std::pair<int, int>(X(left), Y(top, l.base));
                         },
                         PaperOf(page));
}

namespace {

// The job around one envelope page: colour in the printer build, the window-envelope question,
// the form's set-up (false: cancelled), then the page. An error ends the job before its box.
template <typename SetUp, typename Draw>
bool RunEnvelopeJob(TPrintPreview* pp, EnvelopeEnv& env, SetUp setUp, Draw draw) {
  // Both the printer build and the preview draw through one SlipDevice over the shared printer.
  Printer& printer = Printer::instance();
  slip::SlipDevice device(printer, pp, "封筒");
  bool docOpen = false;
  try {
    // Colour and ApplySettings are set here only in the printer build; the preview leaves them to
    // setUp.
    if (!pp) {
      if (printer.AvailableSettings() & Printer::kSettingColor) printer.SetColor(true);
      printer.ApplySettings();
    }
    EnvelopePage page;
    page.windowEnvelope = WindowEnvelopeQuestion(env.address);
    // A cancelled set-up returns before BeginDoc, so no document is opened or aborted.
    if (!setUp(printer, page)) return false;
    // Reset only once the set-up has succeeded.
    PrintNotDone = 0;
    device.BeginDoc();
    // Set just after BeginDoc and cleared before EndDoc, so Abort runs only for an error while
    // drawing.
    docOpen = true;
    draw(device.canvas(), page);
    docOpen = false;
    device.EndDoc();
    return true;
  } catch (...) {
    if (docOpen) device.Abort();
    ShowExceptionBox(std::current_exception());
    return false;
  }
}

bool RunStandard(TPrintPreview* pp, EnvelopeEnv& env) {
  return RunEnvelopeJob(
      pp, env,
      [&](Printer& printer, EnvelopePage& page) {
        // Landscape is set before the dialog, so the dialog opens in landscape.
        printer.SetOrientation(PrinterOrientation::Landscape);
        if (!dialogs().printerSetup(printer, SetupFor(pp != nullptr))) return false;
        Call(env.repaintGrid);
        const PrinterGeometry g = printer.Geometry();
        // The layout is designed on a 4066 by 2878 grid; a printable width of 4066 gives kx 1, and
        // one of 2033 gives 0.5.
        page.kx = static_cast<float>(g.printableWidth / 4066.0);
        page.ky = static_cast<float>(g.printableHeight / 2878.0);
        page.width = g.printableWidth;
        page.height = g.printableHeight;
        return true;
      },
      [&](Canvas& c, const EnvelopePage& page) {
        DrawStandardEnvelope(c, page, env.address, env.LogoBitmap);
      });
}

bool RunLong(TPrintPreview* pp, EnvelopeEnv& env) {
  return RunEnvelopeJob(
      pp, env,
      [&](Printer& printer, EnvelopePage& page) {
        // StrToIntDef gives -1 when the saved key is missing or not a number.
        printer.SetIndex(StrToIntDef(INI_IN("PRINTF.INI", "[封筒PRINTER]="), -1));
        printer.SetPaperSizeIndex(StrToIntDef(INI_IN("PRINTF.INI", "[封筒PAPER]="), -1));
        if (INI_IN("PRINTF.INI", "[封筒ORIENT]=") == "1")
          printer.SetOrientation(PrinterOrientation::Landscape);
        printer.ApplySettings();
        // The dialog always opens in landscape.
        printer.SetOrientation(PrinterOrientation::Landscape);
        if (!dialogs().printerSetup(printer, SetupFor(pp != nullptr))) return false;
        // In the preview the dialog's choice is applied here; in the printer build it was applied
        // before set-up.
        if (pp) printer.ApplySettings();
        Call(env.repaintGrid);
        page.t = Tenths::ForResolution(printer.DpiX(), printer.DpiY());
        page.width = printer.PageWidth();
        page.height = printer.PageHeight();
        std::string error;
        // Saves the orientation, printer and paper chosen so the next run starts from them; a
        // failed write throws SettingsIoError, which RunEnvelopeJob shows in a box before
        // returning false.
        if (!WriteLines("PRINTF.INI",
                        {sj("[封筒ORIENT]=") + (printer.IsLandscape() ? "1" : "0"),
                         sj("[封筒PRINTER]=") + std::to_string(printer.GetIndex()),
                         sj("[封筒PAPER]=") + std::to_string(printer.GetPaperSizeIndex())},
                        &error))
          throw SettingsIoError(error.empty() ? std::string("PRINTF.INI") : error);
        return true;
      },
      [&](Canvas& c, const EnvelopePage& page) {
        DrawLongEnvelope(c, page, env.address, env.LogoBitmap);
      });
}

bool LongChosen() { return slip::IniOn("[封筒長形３号]="); }

}  // namespace

// The four entry points differ only in the size of envelope and whether a preview (non-null) or
// the printer is the target.
bool FUUTOU(EnvelopeEnv& env) { return RunStandard(nullptr, env); }
bool FUUTOU_PP(TPrintPreview& PP1, EnvelopeEnv& env) { return RunStandard(&PP1, env); }
bool FUUTOU3(EnvelopeEnv& env) { return RunLong(nullptr, env); }
bool FUUTOU3_PP(TPrintPreview& PP1, EnvelopeEnv& env) { return RunLong(&PP1, env); }

// A missing honorific only informs; the run still goes on to the yes/no question, and a "no" stops
// it.
void EnvelopeClick(EnvelopeEnv& env, const std::function<void()>& processEvents) {
  Call(processEvents);
  if (HonorificMissing(env.address.KEISYOU)) ShowInfo(sj("敬称がありません。\r\n"));
  if (!AskYesNo(sj("封筒に宛名を印字します。\r\n"))) return;
  EnvelopePrintFromPreview(env);
}

// The ini switch picks the long No. 3 envelope or the standard one.
void EnvelopePrintFromPreview(EnvelopeEnv& env) {
  if (LongChosen())
    FUUTOU3(env);
  else
    FUUTOU(env);
}

void EnvelopePreview(TPrintPreview& PP1, EnvelopeEnv& env, uint8_t& EnvelopePreviewMode,
                     const std::function<void()>& processEvents) {
  // The callback runs the preview variant of whichever envelope the ini picks.
  receipts::PreviewFromSlipWindow(EnvelopePreviewMode, processEvents, [&] {
    LongChosen() ? FUUTOU3_PP(PP1, env) : FUUTOU_PP(PP1, env);
  });
}

}  // namespace vm
