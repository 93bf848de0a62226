// The data windows of the upper layers, registered with the main window's launchers.
#pragma once

namespace vm {

// Registers the factories of TSYUUKEI, TMOTO, TSEQ, TSYUUKEI2 and TNYUKIN. Each window is made
// over the main window that exists when its button is pressed.
void RegisterDataWindows();

}  // namespace vm
