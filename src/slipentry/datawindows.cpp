/*
 * Keeps one factory slot per DataWindow in a function-local static array, filled at start-up and
 * read on a button press, beside fixed name and caption tables. Every lookup indexes by the enum's
 * value, so the tables must follow the order of DataWindow's enumerators.
 */
#include "slipentry/datawindows.h"

#include <array>

namespace vm {

namespace {

std::array<DataWindowFactory, kDataWindowCount>& Factories() {
  static std::array<DataWindowFactory, kDataWindowCount> factories;
  return factories;
}

}  // namespace

void RegisterDataWindow(DataWindow w, DataWindowFactory factory) { Factories()[size_t(w)] = std::move(factory); }

const DataWindowFactory* DataWindowFactoryOf(DataWindow w) {
  const DataWindowFactory& f = Factories()[size_t(w)];
  // An empty std::function counts as unregistered.
  return f ? &f : nullptr;
}

const char* DataWindowName(DataWindow w) {
  static const char* const names[kDataWindowCount] = {"TSYUUKEI", "TMOTO", "TSEQ", "TSYUUKEI2", "TNYUKIN"};
  return names[size_t(w)];
}

const char* DataWindowCaption(DataWindow w) {
  static const char* const captions[kDataWindowCount] = {"年間", "元帳", "請求", "集計", "入金"};
  return captions[size_t(w)];
}

}  // namespace vm
