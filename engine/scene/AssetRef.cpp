/*
 * Fetches a load context's assets, reporting a broken invariant without them.
 */
#include "engine/scene/AssetRef.h"

namespace engine {

Assets* assetsFor(LoadContext& c) {
    if (!c.assets()) c.fail(ContentError::BrokenInvariant, "assets cannot be referenced here");
    return c.assets();
}

}  // namespace engine
