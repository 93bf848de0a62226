// The preview hand-over: which window's recorded pages the preview window serves. The sending
// window writes its code into PREV_SENDER.INI ("[]=" + code, one line) and registers, while it
// is open, an object that can show, export and print its pages. The preview window resolves the
// sender anew in every handler; a code whose window is not open, an unknown code, an empty or a
// missing file all mean the main window, which always exists.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "preview/pagerender.h"

namespace vm {

class TPrintPreview;
class TMetafileEx;

inline constexpr std::string_view kPrevSenderIni = "PREV_SENDER.INI";
inline constexpr std::string_view kPrevSenderKey = "[]=";

// In the order the codes are compared.
enum class PreviewSenderCode { ROOT, SEQ, MOTO, NYUKIN, SYUUKEI2, SYUUKEI };
inline constexpr int kPreviewSenderCount = 6;

// "ROOT", "SEQ", ... as written after "[]=".
std::string_view PreviewSenderText(PreviewSenderCode code);
// The code a key text names exactly, or nullopt.
std::optional<PreviewSenderCode> PreviewSenderFromText(std::string_view text);

// A window that can send pages to the preview window. The preview state lives here, in the
// sender, not in the preview window.
class PreviewSender {
 public:
  virtual ~PreviewSender() = default;

  int32_t PreviewPage = 1;    // 1-based
  double PreviewZoom = 0.75;

  virtual TPrintPreview& PP1() = 0;
  virtual int PageCount();

  // `Display`: the sheet of page at zoom, nullptr when there is no such page.
  virtual std::unique_ptr<TMetafileEx> Display(int page, double zoom);
  // `Display2` / `Display3`: every page into the MetaFile folder; failures throw EFileError.
  virtual void Display2(const std::string& sjisName, const PageShown& shown);
  virtual void Display3(const std::string& sjisName);

  // Prints the document again through the window's printer build (not the recorded pages).
  virtual void Print() = 0;

  // Only the main window answers these; the preview window asks the main window.
  virtual bool ReceiptPreviewMode() const { return false; }
  virtual bool EnvelopePreviewMode() const { return false; }
  virtual std::string TitleText() const { return {}; }  // `TITLE`, CP932
};

// While a window is open its sender is registered under its code; registering replaces an
// earlier one, unregistering clears only the object given.
void RegisterPreviewSender(PreviewSenderCode code, PreviewSender* sender);
void UnregisterPreviewSender(PreviewSenderCode code, const PreviewSender* sender);
PreviewSender* RegisteredPreviewSender(PreviewSenderCode code);

// Registration for the lifetime of a window.
class PreviewSenderRegistration {
 public:
  PreviewSenderRegistration(PreviewSenderCode code, PreviewSender* sender);
  ~PreviewSenderRegistration();
  PreviewSenderRegistration(const PreviewSenderRegistration&) = delete;
  PreviewSenderRegistration& operator=(const PreviewSenderRegistration&) = delete;

 private:
  PreviewSenderCode code_;
  PreviewSender* sender_;
};

// The key text in the file ("" when missing, empty or unreadable).
std::string ReadPreviewSenderKey();

// Writes "[]=" + code as the only line of PREV_SENDER.INI. Throws SettingsIoError when the file
// cannot be written; the earlier file then stays as it was.
void WritePreviewSender(PreviewSenderCode code);

struct ResolvedSender {
  PreviewSenderCode code = PreviewSenderCode::ROOT;
  PreviewSender* sender = nullptr;  // null only when not even the main window is registered
};

// The sender the file names when its window is open, else the main window.
ResolvedSender ResolvePreviewSender();

// The main window's sender (null when it is not registered).
PreviewSender* RootPreviewSender();

// Steps 2 to 4 of a hand-over: write the code, run the modal preview, write "[]=ROOT" again
// (also when the preview ends by an error, so no stale key is left behind).
void HandOverToPreview(PreviewSenderCode code, const std::function<void()>& showPreview);

}  // namespace vm
