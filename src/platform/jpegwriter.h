// JPEG files through libjpeg: 24-bit colour, baseline, the given quality.
#pragma once
#include <QImage>
#include <filesystem>
#include <string>

#include "platform/fileopen.h"

namespace vm {

// Writes image as the JPEG file name of dir (created or truncated); false with *error (the
// reason in Japanese) set when it fails. The encoder's errors come back here, never as an exit of
// the program.
bool WriteJpegFile(const QImage& image, const HeldFolder& dir, const std::filesystem::path& name,
                   int quality = 90, std::string* error = nullptr);

}  // namespace vm
