/*
 * Hands each line to the capture list, the sink or standard error; one log serves the whole
 * process.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace engine {

void Log::write(std::string_view line) {
    if (capture_) captured_.emplace_back(line);
    // An installed sink gets the line even while capturing; standard error is used only with
    // neither.
    if (sink_) {
        sink_(line);
    } else if (!capture_) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
}

void Log::setSink(Sink sink) {
    sink_ = std::move(sink);
}

void Log::setCapture(bool on) {
    capture_ = on;
}

bool Log::contains(std::string_view text) const {
    for (const auto& l : captured_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

Log& appLog() {
    static Log log;
    return log;
}

}  // namespace engine
