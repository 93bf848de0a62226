/*
 * Encodes a QImage as a baseline JPEG through libjpeg's stdio destination, first converting it to
 * packed 24-bit RGB so each scanline can be handed to the encoder as it lies in memory. libjpeg's
 * fatal errors jump back through setjmp/longjmp to a single cleanup branch, which destroys the
 * compressor, closes the file and reports an error text instead of ending the program.
 */
#include "platform/jpegwriter.h"

#include <csetjmp>
#include <cstdio>
#include <cerrno>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "platform/fileopen.h"
#include "platform/sjis.h"

namespace vm {

namespace {

// pub must stay the first member: libjpeg holds only a pointer to it, which OnJpegError casts back
// to the whole struct to reach the jump buffer.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

extern "C" void OnJpegError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

}  // namespace

bool WriteJpegFile(const QImage& image, const HeldFolder& dir, const std::filesystem::path& name,
                   int quality, std::string* error) {
  if (image.isNull()) {
    if (error) *error = sj("画像がありません");
    return false;
  }
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  FILE* f = OpenFileForWriting(dir, name, error);
  if (!f) return false;
  // Cleared so that a nonzero errno at the jump marks a failed system write rather than a fault of
  // the encoder.
  errno = 0;
  jpeg_compress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnJpegError;
  if (setjmp(err.jump)) {
    // The encoder stops on a write that failed (the system's reason) or on its own fault.
    const int werr = errno;
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
    if (error) *error = werr != 0 ? SystemErrorText(werr) : sj("JPEG に変換できません");
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = static_cast<JDIMENSION>(rgb.width());
  cinfo.image_height = static_cast<JDIMENSION>(rgb.height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // Data still buffered by stdio may only fail to reach the disk here, so a failed flush or a
  // failed close both count as a failed write.
  const bool flushed = std::fflush(f) == 0 && !std::ferror(f);
  const bool closed = std::fclose(f) == 0;
  if (!flushed || !closed) {
    if (error) *error = SystemErrorText(errno);
    return false;
  }
  return true;
}

}  // namespace vm
