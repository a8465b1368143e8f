#pragma once
// The app: parses the command line, opens the preference store, loads the
// first scene and runs the frame loop on the window or headless.
// Exit status: 0 normal end, 1 no display to open a window on, 2 a bad command
// line or bad content.

namespace engine {

// Runs lanerunner. Engine and game types must be registered before.
int runApp(int argc, char** argv);

}  // namespace engine
