/*
 * Prepares a fuzzing process and gives the verdict on exceptions that reach a target's outermost
 * catch. Environment variables steer it: verbosity is read once and kept, while the skip and
 * tolerate lists are read again on each call.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include <cxxabi.h>

#include "engine/app/EngineTypes.h"
#include "engine/core/TypeRegistry.h"
#include "game/GameTypes.h"

namespace fuzz {

bool verbose() {
    // Unset, empty or starting with '0' means off.
    static const bool on = [] {
        const char* v = std::getenv("LR_FUZZ_VERBOSE");
        return v && *v && *v != '0';
    }();
    return on;
}

namespace {

void configure(engine::Log& log) {
    if (verbose())
        log.setSink([](std::string_view line) {
            // A string_view need not end in a null character, so its length is passed as the
            // precision.
            std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        });
    else
        log.setSink([](std::string_view) {});
}

// Whether `item` is one of the comma-separated entries of the variable.
bool listed(const char* variable, std::string_view item) {
    const char* v = std::getenv(variable);
    if (!v) return false;
    std::string_view list = v;
    // For "A,B" and item "B", the first pass compares "A" and drops two characters, the second
    // compares "B" and matches. Spaces count as part of an entry.
    while (!list.empty()) {
        const size_t comma = list.find(',');
        if (list.substr(0, comma) == item) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace

bool skipped(char tag) {
    const char* v = std::getenv("LR_FUZZ_SKIP");
    return v && tag != 0 && std::string_view(v).find(tag) != std::string_view::npos;
}

void setUp() {
    static const bool done = [] {
        // No window and no sound device, as in the tests.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The final 0 keeps a value already set in the environment.
        setenv("ALSOFT_DRIVERS", "null", 0);
        engine::registerEngineTypes();
        game::registerGameTypes();
        configure(engine::appLog());
        return true;
    }();
    (void)done;
}

engine::Log& quietLog() {
    static engine::Log log = [] {
        engine::Log l;
        configure(l);
        return l;
    }();
    return log;
}

void escaped(std::string_view where, std::exception_ptr e) {
    std::string what = "an exception that is not a std::exception";
    std::string type = "?";
    // This sees only the exception being handled, so outside a catch block the type stays "?".
    if (const std::type_info* t = abi::__cxa_current_exception_type()) {
        int status = 0;
        char* name = abi::__cxa_demangle(t->name(), nullptr, nullptr, &status);
        // When demangling fails the raw name is used, and that is then the spelling the tolerate
        // list has to match.
        type = status == 0 && name ? name : t->name();
        std::free(name);
    }
    if (listed("LR_FUZZ_TOLERATE", type)) return;
    try {
        // Rethrowing is the way to reach the message, as an exception_ptr gives no direct access
        // to its exception.
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        what = x.what();
    } catch (...) {
    }
    std::fprintf(stderr, "==lr-fuzz== %.*s: %s escaped: %s\n", static_cast<int>(where.size()),
                 where.data(), type.c_str(), what.c_str());
    std::abort();
}

}  // namespace fuzz
