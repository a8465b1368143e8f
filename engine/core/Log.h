#pragma once
// The platform log: plain diagnostic lines. Game code writes the few lines it
// owns; the engine writes a line when it falls back (no sound device, a store
// set aside). Tests capture the lines instead of printing them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
public:
    using Sink = std::function<void(std::string_view line)>;

    // Writes one line. Safe from any code on the main thread.
    void write(std::string_view line);

    // Replaces where lines go (default: standard error). Pass {} for the default.
    void setSink(Sink sink);

    // Keeps every line in memory as well, for tests.
    void setCapture(bool on);
    const std::vector<std::string>& captured() const { return captured_; }
    void clearCaptured() { captured_.clear(); }
    bool contains(std::string_view text) const;

private:
    Sink sink_;
    bool capture_ = false;
    std::vector<std::string> captured_;
};

// The log of the running app. One per process; engine services that have no
// world at hand (static game operations, the preference store) write here.
Log& appLog();

}  // namespace engine
