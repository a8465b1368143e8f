// prefs_writer DATADIR FIRST
// Opens the preference store in DATADIR and writes forever, starting at
// sequence number FIRST. After each set* call returns it prints that write's
// sequence number on its own line, so whoever kills it knows which writes were
// confirmed. PrefsDurabilityTest recomputes every value from its number.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"

namespace {

// The write scheme; PrefsDurabilityTest.cpp holds a copy that must stay equal.
uint32_t mix(uint64_t n) {
    n += 0x9E3779B97F4A7C15ull;
    n = (n ^ (n >> 30)) * 0xBF58476D1CE4E5B9ull;
    n = (n ^ (n >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>(n ^ (n >> 31));
}
// Every sixteenth write adds a key, so the file grows; the rest overwrite one of
// the first few hundred keys, usually with another kind.
std::string keyFor(uint64_t n) {
    return "k" + std::to_string(n % 16 == 0 ? n : 16 * (mix(n) % 256 + 1));
}
int kindFor(uint64_t n) {
    return static_cast<int>(n % 3);
}  // 0 int, 1 float, 2 string
int intFor(uint64_t n) {
    return std::bit_cast<int32_t>(mix(n));
}
float floatFor(uint64_t n) {
    return std::bit_cast<float>(mix(n));
}  // any bits, NaN too
std::string stringFor(uint64_t n) {
    return "v" + std::to_string(n) + " it's \"q\" \xC3\xBC\xE2\x9C\x93" +
           std::string(mix(n) % 64, 'x');
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: prefs_writer DATADIR FIRST\n");
        return 2;
    }
    const uint64_t first = std::strtoull(argv[2], nullptr, 10);
    auto store = engine::openSqlitePrefStore(argv[1], engine::appLog());
    for (uint64_t n = first;; ++n) {
        const std::string key = keyFor(n);
        switch (kindFor(n)) {
            case 0:
                store->setInt(key, intFor(n));
                break;
            case 1:
                store->setFloat(key, floatFor(n));
                break;
            default:
                store->setString(key, stringFor(n));
                break;
        }
        std::printf("%llu\n", static_cast<unsigned long long>(n));
        std::fflush(stdout);
    }
}
