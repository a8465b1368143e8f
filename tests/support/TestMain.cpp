#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/app/EngineTypes.h"
#include "game/GameTypes.h"

int main(int argc, char** argv) {
    // No window and no sound device in tests.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    engine::registerEngineTypes();
    game::registerGameTypes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
