// The program entry: single-instance check, the main window and the message loop.
#pragma once

namespace vm {
int RunProgram(int argc, char** argv);
}
