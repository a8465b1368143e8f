/*
 * Registers the component types before the engine takes the command line.
 */
#include "engine/app/App.h"
#include "game/GameTypes.h"

int main(int argc, char** argv) {
    game::registerGameTypes();
    return engine::runApp(argc, argv);
}
