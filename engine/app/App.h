#pragma once
// The app: parses the command line, opens the preference store, loads the
// first scene and runs the frame loop on the window or headless.
namespace engine {

// Exit status.
constexpr int kExitOk = 0;
constexpr int kExitNoDisplay = 1;  // no display to open a window on
// A bad command line, input script (FILE:LINE) or content (file, JSON path).
constexpr int kExitBadInput = 2;
constexpr int kExitInternal = 3;  // anything else thrown: a fault of the program

// Runs lanerunner. Engine and game types must be registered before.
int runApp(int argc, char** argv);

}  // namespace engine
