// What poppler-utils (installed by scripts/setup) read from a printed PDF file: its page count,
// page size and text.
#pragma once
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>

namespace vm::test {

inline std::optional<QString> PopplerOutput(const QString& tool, QStringList args) {
  QProcess p;
  p.start(tool, args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return std::nullopt;
  return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString PathArg(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// The number of pages pdfinfo finds; -1 when it cannot read the file.
inline int PdfPageCount(const std::filesystem::path& pdf) {
  const auto out = PopplerOutput(QStringLiteral("pdfinfo"), {PathArg(pdf)});
  if (!out) return -1;
  const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(*out);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Width and height of the first page in points, as pdfinfo states them ("595.28 x 419.53").
inline std::optional<std::pair<double, double>> PdfPageSize(const std::filesystem::path& pdf) {
  const auto out = PopplerOutput(QStringLiteral("pdfinfo"), {PathArg(pdf)});
  if (!out) return std::nullopt;
  const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(*out);
  if (!m.hasMatch()) return std::nullopt;
  return std::make_pair(m.captured(1).toDouble(), m.captured(2).toDouble());
}

// The text pdftotext extracts, page by page in reading order.
inline std::optional<QString> PdfText(const std::filesystem::path& pdf) {
  return PopplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                     PathArg(pdf), QStringLiteral("-")});
}

}  // namespace vm::test
