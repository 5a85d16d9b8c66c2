#pragma once
// The whole run of the program, from the command line to the exit code.

#include <functional>

class HX;

// Runs Hoardex with the given command line and returns the exit code of its
// event loop (0 as well for a second start that handed its file over).
// windowMade, when given, is called once with the main window right after
// it is built, before it is shown.
int runProgram(int argc, char** argv, const std::function<void(HX*)>& windowMade = {});
