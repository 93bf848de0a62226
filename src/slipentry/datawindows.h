// The data windows that the main window opens (billing statements, payments, ledger, lists,
// yearly table) live in layers above this one. The application registers a factory for each at
// start-up; the main window looks the factory up when its button is pressed.
#pragma once
#include <functional>
#include <string>

class QDialog;
class QWidget;

namespace vm {

enum class DataWindow { TSYUUKEI, TMOTO, TSEQ, TSYUUKEI2, TNYUKIN };
inline constexpr int kDataWindowCount = 5;

// Creates the window with the given owner; the caller shows it modally and deletes it.
using DataWindowFactory = std::function<QDialog*(QWidget* owner)>;

// Registers (or with an empty factory removes) the factory of a window.
void RegisterDataWindow(DataWindow w, DataWindowFactory factory);
// The registered factory, or nullptr.
const DataWindowFactory* DataWindowFactoryOf(DataWindow w);
// The class name ("TSEQ") and the caption of the button that opens it ("請求"), both UTF-8.
const char* DataWindowName(DataWindow w);
const char* DataWindowCaption(DataWindow w);

}  // namespace vm
