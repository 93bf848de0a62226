/*
 * Finds the program folder once and keeps it in a function-local static: Qt's application folder
 * when a QCoreApplication exists, else the parent of /proc/self/exe, else the working folder.
 * ProgramFile joins that folder with a CP932 name. The path conversions go through Qt's file-name
 * encoding in both directions.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <string>
#include <system_error>

#include "platform/sjis.h"

namespace vm {
namespace {

std::filesystem::path executableFolder() {
  if (QCoreApplication::instance()) {
    const QByteArray dir = QFile::encodeName(QCoreApplication::applicationDirPath());
    if (!dir.isEmpty()) return std::filesystem::path(dir.toStdString());
  }
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path()) return exe.parent_path();
  // On failure current_path(ec) yields an empty path.
  return std::filesystem::current_path(ec);
}

std::filesystem::path& folder() {
  static std::filesystem::path dir;
  return dir;
}

}  // namespace

const std::filesystem::path& ProgramFolder() {
  std::filesystem::path& dir = folder();
  // An empty cached folder is rebuilt here on every call, so an empty result, or
  // SetProgramFolder({}), makes the next call look again.
  if (dir.empty()) dir = executableFolder();
  return dir;
}

void SetProgramFolder(const std::filesystem::path& dir) { folder() = dir; }

std::filesystem::path ProgramFile(std::string_view sjisName) {
  return ProgramFolder() / PathFromSjis(sjisName);
}

std::filesystem::path PathFromSjis(std::string_view sjisPath) {
  // A 0x5C byte standing as a character of its own is the folder separator the program's
  // texts were written with; a 0x5C trail byte belongs to its double-byte character.
  std::string slashed(sjisPath);
  for (size_t i = 0; i < slashed.size(); i += charLength(slashed, i))
    if (slashed[i] == '\x5C') slashed[i] = '/';
  // The separators are already "/" before decoding, so encodeName receives a Unicode path with
  // Unix separators.
  const QByteArray local = QFile::encodeName(fromSjis(slashed));
  return std::filesystem::path(std::string(local.constData(), static_cast<size_t>(local.size())));
}

std::string PathToSjis(const std::filesystem::path& p) {
  const std::string& native = p.native();
  return toSjis(QFile::decodeName(QByteArray(native.data(), static_cast<qsizetype>(native.size()))));
}

std::string PathToSjisMarked(const std::filesystem::path& p) {
  const std::string& native = p.native();
  return toSjisMarked(QFile::decodeName(QByteArray(native.data(), static_cast<qsizetype>(native.size()))));
}

}  // namespace vm
