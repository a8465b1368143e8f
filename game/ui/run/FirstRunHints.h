#pragma once
// Guidance for a player's first runs: before an obstacle in the runner's lane
// that needs a move the player has not made yet, a hint says which (jump,
// roll, change lane), and it goes when the move is made or the obstacle is
// passed. Each move the player makes is kept in the preference store under
// "tutorial.movesDone" (a bit a move); once all four are made no hint shows
// again, in this run or any other.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"

namespace engine {
class BoxCollider;
}

namespace game {

class FirstRunHints : public engine::Component {
public:
    // The moves, as bits of the stored value.
    enum Move : int { Left = 1, Right = 2, Jump = 4, Roll = 8, AllMoves = 15 };
    inline static const char* const kPrefKey = "tutorial.movesDone";

    engine::Ref<engine::Object> hint;   // shown while a hint is up
    engine::Ref<engine::Text> arrow;    // the hint's arrow
    engine::Ref<engine::Text> caption;  // what to do
    float lookAhead = 16;               // how far ahead an obstacle gets a hint, units
    float lowObstacle = 1.2f;           // an obstacle no taller than this is jumped

    void start() override;
    // After the runner has read its input for the frame.
    void lateUpdate() override;

    // The move an obstacle in the runner's lane asks for, 0 for none: a roll
    // bar is rolled under, a low block jumped, anything else gone round.
    static int moveFor(int typeItem, float topHeight, float lowObstacle);
    // The hint shown for a move: arrow and caption, worded for the keys once
    // the player has steered with them, for swipes otherwise.
    static std::string_view arrowFor(int move);
    static std::string_view captionFor(int move, bool keys = false);

    static void reflect(engine::TypeBuilder<FirstRunHints>& b);

private:
    void show(int move);
    int done_ = 0;
    int shown_ = 0;      // the move hinted now, 0 for none
    bool keys_ = false;  // the last move came from the arrow keys
    // The scan's lists, kept between frames so a frame allocates nothing.
    std::vector<engine::Object*> items_;
    std::vector<engine::BoxCollider*> boxes_;
};

}  // namespace game
