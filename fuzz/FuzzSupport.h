#pragma once
// What the fuzz targets share: the types registered once, a log that keeps
// quiet (millions of refusals would drown a finding), and the one verdict on
// an exception: ContentError (or the parser's refusal) is an answer, anything
// else is a finding and aborts, so libFuzzer keeps the input.
#include <exception>
#include <string_view>

#include "engine/core/Log.h"

namespace fuzz {

// Registers the engine's and the game's types and silences the app log. Safe to
// call more than once.
void setUp();

// A log that drops every line; LR_FUZZ_VERBOSE=1 in the environment prints them.
engine::Log& quietLog();

// LR_FUZZ_VERBOSE=1: the log is printed and so is every refusal, to see why
// an input was turned down.
bool verbose();

// Reports an exception that no caller is allowed to see, then aborts; call it
// inside the catch block. For triage while a known finding awaits its fix,
// LR_FUZZ_TOLERATE="TYPE,TYPE" names exception types (as printed) that only
// count as a refusal.
void escaped(std::string_view where, std::exception_ptr e);

// LR_FUZZ_SKIP="LETTERS": inputs whose first byte is one of these are ignored
// (the content target's kinds), to look past a kind that is known to crash.
bool skipped(char tag);

}  // namespace fuzz
