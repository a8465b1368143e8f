/*
 * Sets the shared score to 0 on waking, then formats it each frame in a stack buffer and compares
 * that with the Text.
 */
#include "game/shooter/ScoreScrip.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace game {

void ScoreScrip::awake() {
    text = getComponent<engine::Text>();
    score = 0;
}

void ScoreScrip::update() {
    engine::Text* t = text.get();
    if (!t) return;
    char buffer[32];
    const char prefix[] = "Score: ";
    std::copy(prefix, prefix + sizeof prefix - 1, buffer);
    // The prefix takes 7 of the 32 bytes without its terminator, and the 25 left exceed the 11
    // characters of the longest 32-bit int.
    char* end = std::to_chars(buffer + sizeof prefix - 1, buffer + sizeof buffer, score).ptr;
    const std::string_view shown(buffer, static_cast<size_t>(end - buffer));
    // Written only when it changes, so a frame allocates nothing.
    if (t->text != shown) t->text.assign(shown);
}

void ScoreScrip::reflect(engine::TypeBuilder<ScoreScrip>& b) {
    b.staticField("score", &ScoreScrip::score).field("text", &ScoreScrip::text);
}

}  // namespace game
