// JPEG files through libjpeg: 24-bit colour, baseline, the given quality.
#pragma once
#include <QImage>
#include <filesystem>
#include <string>

namespace vm {

// Writes image as a JPEG file (created or truncated); false with *error set when it fails.
// The encoder's errors come back here, never as an exit of the program.
bool WriteJpegFile(const QImage& image, const std::filesystem::path& path, int quality = 90,
                   std::string* error = nullptr);

}  // namespace vm
