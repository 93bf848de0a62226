// Envelopes addressed to the customer of the slip on screen: the standard envelope (a landscape
// page of 4066 × 2878 units) and the long No. 3 envelope (placed in tenths of a millimetre from
// the printer's resolution, with its own PRINTF.INI). Both print the addressee from the slip
// header as it stands, or nothing of it on a window envelope, and the sender block from PRINT.INI.
#pragma once
#include <QImage>
#include <cstdint>
#include <functional>
#include <string>

namespace vm {

class Canvas;
class Printer;
class TPrintPreview;

// The slip header's addressee fields (CP932), read when the envelope is printed.
struct EnvelopeAddress {
  std::string NAME1, NAME2, YUBIN, ADD1, ADD2, KEISYOU;
};

struct EnvelopeEnv {
  EnvelopeAddress address;
  QImage LogoBitmap;
  std::function<void()> repaintGrid;  // `SG1`.Repaint after the set-up dialog
};

// Device pixels of a length in tenths of a millimetre: tenths × dots per inch / 254.
struct Tenths {
  double dx = 1, dy = 1;
  static Tenths ForResolution(int dpiX, int dpiY) { return {dpiX / 254.0, dpiY / 254.0}; }
  int X(double u) const;  // cut toward zero
  int Y(double v) const;
};

// Each build returns true when its set-up dialog was accepted (it has then set `PrintNotDone`
// to 0); false when the dialog was cancelled or the job failed.
bool FUUTOU(EnvelopeEnv& env);
bool FUUTOU_PP(TPrintPreview& PP1, EnvelopeEnv& env);
bool FUUTOU3(EnvelopeEnv& env);
bool FUUTOU3_PP(TPrintPreview& PP1, EnvelopeEnv& env);

// 封筒 (left click): the honorific notice, the confirmation, then the layout "[封筒長形３号]="
// chooses.
void EnvelopeClick(EnvelopeEnv& env, const std::function<void()>& processEvents = {});
// The right button on 封筒: records the chosen layout and, when its set-up was accepted, shows the
// preview window with EnvelopePreviewMode at 1 while it is open.
void EnvelopePreview(TPrintPreview& PP1, EnvelopeEnv& env, uint8_t& EnvelopePreviewMode,
                     const std::function<void()>& processEvents = {});
// The preview window's print button while it shows envelope pages: the printer build again.
void EnvelopePrintFromPreview(EnvelopeEnv& env);

// The drawing of the two layouts on an open page (exposed for the tests).
struct EnvelopePage {
  bool windowEnvelope = false;
  float kx = 1, ky = 1;  // standard: device pixels per unit
  Tenths t;              // long No. 3
  int width = 0, height = 0;  // the printable page in device pixels: what every text keeps to
};
void DrawStandardEnvelope(Canvas& c, const EnvelopePage& page, const EnvelopeAddress& a,
                          const QImage& logo);
void DrawLongEnvelope(Canvas& c, const EnvelopePage& page, const EnvelopeAddress& a,
                      const QImage& logo);

}  // namespace vm
