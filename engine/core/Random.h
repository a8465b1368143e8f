#pragma once
// The one random source of a world. Seeded, so headless runs repeat exactly.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) : rng_(seed) {}
    void seed(uint64_t s) { rng_.seed(s); }

    // Uniform integer in [a, b): b excluded. Returns a when b <= a.
    int range(int a, int b) {
        if (b <= a) return a;
        return a + static_cast<int>(rng_() % static_cast<uint64_t>(static_cast<int64_t>(b) - a));
    }
    // Uniform float in [a, b]: both ends included.
    float range(float a, float b) {
        const double u = static_cast<double>(rng_()) / static_cast<double>(std::mt19937_64::max());
        return static_cast<float>(a + (static_cast<double>(b) - a) * u);
    }
    // Uniform in [0, 1], both ends included.
    float value() { return range(0.0f, 1.0f); }

private:
    std::mt19937_64 rng_;
};

}  // namespace engine
