// Handing things to the desktop: a page to the browser, a program started on its own.
#pragma once
#include <QStringList>
#include <filesystem>
#include <string>

namespace vm {

// The vendor's web page, the one address every window opens for it.
inline constexpr const char* kVendorWebPage = "https://www.tarveko.co.jp/";

// Opens a web address in the user's browser. false, with *error, when nothing took it.
bool OpenUrl(const std::string& url, std::string* error = nullptr);
// Opens a local file (a manual page) in the browser through its file: address.
bool OpenLocalFile(const std::filesystem::path& file, std::string* error = nullptr);
// Starts a program without a shell and without waiting for it, with the given arguments and
// the program's own folder as working folder. false, with *error, when it cannot start
// (missing, not executable).
bool StartProgram(const std::filesystem::path& program, const QStringList& args = {},
                  std::string* error = nullptr);

}  // namespace vm
