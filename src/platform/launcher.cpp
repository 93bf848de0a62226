/*
 * Hands web addresses, local files and programs to the desktop through Qt. Each entry point checks
 * its input first, then returns false with an English reason in *error, or clears *error on
 * success.
 */
#include "platform/launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace vm {

namespace {

// Sets the reason only when a place for it was given and yields false, so each check can return in
// one statement.
bool failed(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

QString qPath(const std::filesystem::path& p) { return QString::fromUtf8(p.string()); }

bool openQUrl(const QUrl& url, std::string* error) {
  if (!url.isValid()) return failed(error, "invalid address: " + url.toString().toStdString());
  if (!QDesktopServices::openUrl(url))
    return failed(error, "no program opened " + url.toString().toStdString());
  if (error) error->clear();
  return true;
}

}  // namespace

bool OpenUrl(const std::string& url, std::string* error) {
  // StrictMode turns a malformed address into an invalid QUrl, which openQUrl rejects before
  // asking the desktop for anything.
  return openQUrl(QUrl(QString::fromUtf8(url), QUrl::StrictMode), error);
}

bool OpenLocalFile(const std::filesystem::path& file, std::string* error) {
  QFileInfo info(qPath(file));
  if (!info.isFile()) return failed(error, file.string() + ": no such file");
  return openQUrl(QUrl::fromLocalFile(info.absoluteFilePath()), error);
}

bool StartProgram(const std::filesystem::path& program, const QStringList& args,
                  std::string* error) {
  QFileInfo info(qPath(program));
  if (!info.isFile()) return failed(error, program.string() + ": no such program");
  if (!info.isExecutable()) return failed(error, program.string() + ": not executable");
  qint64 pid = 0;
  // Both paths are made absolute first, so the program is found, and runs in its own folder,
  // whatever the current folder is.
  if (!QProcess::startDetached(info.absoluteFilePath(), args, info.absolutePath(), &pid))
    return failed(error, program.string() + ": cannot start");
  if (error) error->clear();
  return true;
}

}  // namespace vm
