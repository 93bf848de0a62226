/*
 * Program entry that passes the arguments to vm::RunProgram and returns its result as the exit
 * code.
 */
#include "app/entry.h"

int main(int argc, char** argv) { return vm::RunProgram(argc, argv); }
