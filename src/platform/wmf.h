// Placeable Windows metafiles (WMF) written from a recorded page, for attaching to mail.
// The page's device pixels become the metafile's logical units (anisotropic mapping, window
// from (0, 0) over the page's size); the placeable header gives the physical size in units of
// unitsPerInch. Texts go out as CP932 bytes with SHIFTJIS_CHARSET fonts; coordinates are clamped
// to the 16 bits the format holds.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/canvas.h"
#include "platform/fileopen.h"

namespace vm {

namespace wmf {
// Record functions (the ones this writer emits).
constexpr uint16_t kEof = 0x0000;
constexpr uint16_t kSetBkColor = 0x0201;
constexpr uint16_t kSetBkMode = 0x0102;
constexpr uint16_t kSetMapMode = 0x0103;
constexpr uint16_t kSetTextColor = 0x0209;
constexpr uint16_t kSetWindowOrg = 0x020B;
constexpr uint16_t kSetWindowExt = 0x020C;
constexpr uint16_t kLineTo = 0x0213;
constexpr uint16_t kMoveTo = 0x0214;
constexpr uint16_t kSelectObject = 0x012D;
constexpr uint16_t kDeleteObject = 0x01F0;
constexpr uint16_t kCreatePenIndirect = 0x02FA;
constexpr uint16_t kCreateFontIndirect = 0x02FB;
constexpr uint16_t kCreateBrushIndirect = 0x02FC;
constexpr uint16_t kRectangle = 0x041B;
constexpr uint16_t kTextOut = 0x0521;
constexpr uint16_t kRoundRect = 0x061C;
constexpr uint16_t kExtTextOut = 0x0A32;
constexpr uint16_t kStretchDib = 0x0F43;

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint8_t kShiftJisCharset = 128;
constexpr uint16_t kMapModeAnisotropic = 8;
constexpr uint16_t kBkTransparent = 1;
constexpr uint16_t kBkOpaque = 2;
}  // namespace wmf

// The whole file: placeable header, metafile header, the records and the end record.
std::string EncodePlaceableWmf(const DisplayList& page, int unitsPerInch);

// Writes bytes to the file name of dir (created or truncated); false with *error (the reason in
// Japanese) set when it fails.
bool WriteWholeFile(const HeldFolder& dir, const std::filesystem::path& name, const std::string& bytes,
                    std::string* error = nullptr);

}  // namespace vm
