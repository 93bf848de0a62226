/*
 * Keeps the sender registry as a static array indexed by code, and maps codes to and from their
 * texts in PREV_SENDER.INI. HandOverToPreview writes the sender's code, runs the preview, then
 * writes ROOT again. Meanwhile ResolvePreviewSender re-reads the key on each call and falls back
 * to the main window's registered object.
 */
#include "preview/handover.h"

#include "preview/printpreview.h"
#include "settings/inifile.h"
#include "settings/textfile.h"

namespace vm {

namespace {

// Indexed by the enum's value, so this order must match PreviewSenderCode.
constexpr std::array<std::string_view, kPreviewSenderCount> kCodeTexts = {
    "ROOT", "SEQ", "MOTO", "NYUKIN", "SYUUKEI2", "SYUUKEI"};

std::array<PreviewSender*, kPreviewSenderCount>& Registry() {
  // Function-local, so it is built on first use whatever the order of static initialisation; every
  // slot starts null.
  static std::array<PreviewSender*, kPreviewSenderCount> senders{};
  return senders;
}

}  // namespace

std::string_view PreviewSenderText(PreviewSenderCode code) {
  return kCodeTexts[static_cast<size_t>(code)];
}

std::optional<PreviewSenderCode> PreviewSenderFromText(std::string_view text) {
  for (size_t i = 0; i < kCodeTexts.size(); ++i)
    if (text == kCodeTexts[i]) return static_cast<PreviewSenderCode>(i);
  return std::nullopt;
}

int PreviewSender::PageCount() { return PP1().PageCount(); }

std::unique_ptr<TMetafileEx> PreviewSender::Display(int page, double zoom) {
  return vm::Display(PP1(), page, zoom);
}

void PreviewSender::Display2(const std::string& sjisName, const PageShown& shown) {
  vm::Display2(PP1(), sjisName, shown);
}

void PreviewSender::Display3(const std::string& sjisName) { vm::Display3(PP1(), sjisName); }

void RegisterPreviewSender(PreviewSenderCode code, PreviewSender* sender) {
  Registry()[static_cast<size_t>(code)] = sender;
}

void UnregisterPreviewSender(PreviewSenderCode code, const PreviewSender* sender) {
  PreviewSender*& slot = Registry()[static_cast<size_t>(code)];
  // A window that closes after another has taken its slot leaves the newer sender in place.
  if (slot == sender) slot = nullptr;
}

PreviewSender* RegisteredPreviewSender(PreviewSenderCode code) {
  return Registry()[static_cast<size_t>(code)];
}

PreviewSenderRegistration::PreviewSenderRegistration(PreviewSenderCode code,
                                                     PreviewSender* sender)
    : code_(code), sender_(sender) {
  RegisterPreviewSender(code, sender);
}

PreviewSenderRegistration::~PreviewSenderRegistration() { UnregisterPreviewSender(code_, sender_); }

std::string ReadPreviewSenderKey() {
  try {
    return INI_IN(kPrevSenderIni, IniKey::FromSjis(std::string(kPrevSenderKey)));
  } catch (const SettingsIoError&) {
    // An unreadable file names no window: the main window serves, as for a missing file.
    return {};
  }
}

void WritePreviewSender(PreviewSenderCode code) {
  std::string error;
  // For example, SEQ gives the line "[]=SEQ".
  const std::string line = std::string(kPrevSenderKey) + std::string(PreviewSenderText(code));
  // The write's own error names the file and the reason.
  if (!WriteLines(kPrevSenderIni, {line}, &error)) throw SettingsIoError(error);
}

ResolvedSender ResolvePreviewSender() {
  const std::optional<PreviewSenderCode> named = PreviewSenderFromText(ReadPreviewSenderKey());
  if (named) {
    // A code whose window is not registered falls through to ROOT, like an unknown code.
    if (PreviewSender* s = RegisteredPreviewSender(*named)) return {*named, s};
  }
  return {PreviewSenderCode::ROOT, RootPreviewSender()};
}

PreviewSender* RootPreviewSender() { return RegisteredPreviewSender(PreviewSenderCode::ROOT); }

void HandOverToPreview(PreviewSenderCode code, const std::function<void()>& showPreview) {
  WritePreviewSender(code);
  try {
    showPreview();
  } catch (...) {
    // Restores ROOT before rethrowing; if this write itself throws, its SettingsIoError replaces
    // the preview's exception.
    WritePreviewSender(PreviewSenderCode::ROOT);
    throw;
  }
  WritePreviewSender(PreviewSenderCode::ROOT);
}

}  // namespace vm
