#pragma once

namespace game {

// Registers every game component type with the field registry. Idempotent.
void registerGameTypes();

}  // namespace game
