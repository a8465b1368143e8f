/*
 * Lays the child tiles along z by working out a slot for each from the followed z alone, so no
 * state is kept between frames and a jump back needs no special case.
 */
#include "game/ui/run/SkylineLoop.h"

#include <cmath>

namespace game {

float SkylineLoop::slotZ(size_t index, size_t count, float followZ, float length, float back) {
    if (count == 0 || !(length > 0)) return 0;
    // The first slot starts at or just before `back` behind; tile i takes the
    // slot whose number leaves i when divided by the count.
    const double first = std::floor((double(followZ) - back) / length);
    // With 3 tiles of 48, back 24 and followZ 100, first is floor(76 / 48) = 1, so slots 1 to 3
    // are used: tile 1 lies at 48, tile 2 at 96 and tile 0 at 144.
    const auto n = static_cast<long long>(count);
    long long slot = static_cast<long long>(first);
    long long offset = (static_cast<long long>(index) - slot) % n;
    // % keeps the sign of its left side: (0 - 1) % 3 is -1, raised here to 2.
    if (offset < 0) offset += n;
    slot += offset;
    return static_cast<float>(double(slot) * length);
}

void SkylineLoop::lateUpdate() {
    if (!follow) return;
    const float z = follow->position().z;
    engine::Object& o = object();
    const size_t n = o.childCount();
    for (size_t i = 0; i < n; ++i) {
        engine::Object& t = o.child(i);
        engine::Vec3 p = t.localPosition();
        // Slots are world z; taking off this object's z makes them local, which holds while it is
        // neither turned nor scaled.
        const float want = slotZ(i, n, z, tileLength, behind) - o.position().z;
        if (p.z != want) {
            p.z = want;
            t.setLocalPosition(p);
        }
    }
}

void SkylineLoop::reflect(engine::TypeBuilder<SkylineLoop>& b) {
    b.field("follow", &SkylineLoop::follow)
        .field("tileLength", &SkylineLoop::tileLength)
        .field("behind", &SkylineLoop::behind);
    b.check([](SkylineLoop& s) {
        if (!(s.tileLength > 0))
            throw engine::CheckFailure{"tileLength", "a tile is longer than 0 units"};
        if (!(s.behind >= 0))
            throw engine::CheckFailure{"behind", "the distance behind is not negative"};
    });
}

}  // namespace game
