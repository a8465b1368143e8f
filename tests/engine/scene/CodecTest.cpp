// Field codecs: a value they refuse leaves what they would have written as it was.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Codec.h"
#include "engine/core/ContentError.h"

using namespace engine;
using nlohmann::json;

// Feeds the int and float codecs numbers their targets cannot hold. Each must throw a ContentError
// that names the number and says it is out of range, and the target must keep the 7 it held before
// the call.
TEST(Codec, NumbersOutOfRangeAreRefusedAndNothingIsWritten) {
    struct Case {
        const char* what;
        json value;
        bool isInt;  // else float
    };
    // A float ends near 3.4e38, so 3.5e38 is just too big. The int rows lie one past either limit,
    // such as 2147483648. The last row, 2^64 - 1, would turn into -1 if it were simply cut down to
    // an int.
    const Case cases[] = {
        {"float overflow", json::parse("3.5e38"), false},
        {"float overflow, negative", json::parse("-1e39"), false},
        {"whole number too big for float", json::parse("1" + std::string(40, '0')), false},
        {"int above int", json(int64_t{std::numeric_limits<int>::max()} + 1), true},
        {"int below int", json(int64_t{std::numeric_limits<int>::min()} - 1), true},
        {"int past int64 (read as unsigned)", json::parse("18446744073709551615"), true},
    };
    for (const Case& c : cases) {
        LoadContext ctx("t.json", nullptr, nullptr);
        int i = 7;
        float f = 7;
        try {
            if (c.isInt)
                Codec<int>::load(i, c.value, ctx);
            else
                Codec<float>::load(f, c.value, ctx);
            ADD_FAILURE() << "accepted: " << c.what;
        } catch (const ContentError& e) {
            EXPECT_NE(e.fault().find("out of range"), std::string::npos)
                << c.what << ": " << e.fault();
            EXPECT_EQ(e.fault().rfind("number ", 0), 0u) << "names the number: " << e.fault();
        }
        EXPECT_EQ(i, 7) << c.what;
        EXPECT_EQ(f, 7) << c.what;
    }
}
