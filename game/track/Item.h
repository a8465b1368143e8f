#pragma once
// The record every coin, obstacle and power-up copy carries. The track
// generator creates the copies, sets their kind number and places them on
// floors; what an item does when the runner meets it lives beside this record.
#include <string>
#include <vector>

#include "engine/core/Codec.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TemplateRef.h"

namespace engine {
class Animation;
}

namespace game {

class ItemScrip;

class Item : public engine::Component {
public:
    enum class TypeItem {
        Null = 0,
        Coin = 1,
        Obstacle = 2,
        Obstacle_Roll = 3,
        ItemJump = 4,
        ItemSprint = 5,
        ItemMagnet = 6,
        ItemMultiply = 7,
        Moving_Obstacle = 8,
    };

    float scoreAdd = 0;                 // coins a coin adds
    int decreaseLife = 0;               // life an obstacle takes
    int itemID = 0;                     // kind number, set by the generator when the copy is made
    float speedMove = 0;                // speed of a moving obstacle, units per second
    float duration = 0;                 // seconds handed to the runner's power-up
    float itemEffectValue = 0;          // sprint speed or score multiplier
    engine::Ref<ItemScrip> itemRotate;  // the coin's spin, started by the runner's forward trigger
    engine::TemplateRef effectHit;      // copied onto the runner when taken
    bool itemActive = false;            // placed on a floor
    // Authoring-tool data; the run does not read it.
    bool isEditing = false;
    engine::TemplateRef targetPref;
    std::string scenePath;
    engine::Color colorPattern{1, 1, 1, 0.5f};
    TypeItem typeItem = TypeItem::Null;
    bool useAbsorb = false;  // a magnet is pulling the item

    // Set by every copy before its first frame; the last one to start wins.
    inline static engine::Ref<Item> instance;

    // Authoring-tool data; the run does not read it.
    bool isSelect = false;
    engine::Ref<engine::Object> point1, point2, point3;
    engine::Ref<engine::Object> textZ, textY;
    engine::Vec3 position1{0}, position2{0}, position3{0};
    float distanceZ = 1, distanceY = 1;

    void start() override;

    // The runner touched the item: collect the coin, apply the obstacle or
    // start the power-up. Ignored entirely while the run state's deleyDetect is set.
    void ItemGet();
    void HitCoin();
    void HitObstacle();
    // Copies a hit effect onto the runner.
    void initEffect(const engine::TemplateRef& effect);
    // Takes the item off the road (it stays in its floor's list).
    void HideObj();
    // Sets a moving obstacle running toward the runner.
    void UseMovingItem();
    // Pulls a coin to the target (the runner's magnet zone), then collects it.
    engine::Routine UseAbsorb(engine::Ref<engine::Object> targetObj);
    // Parks the item and clears its flags.
    void Reset();
    // On the road or parked: a parked item's clips keep time but show no pose
    // (Animation::offstage), since no one sees them.
    void setOnStage(bool on);

    static void reflect(engine::TypeBuilder<Item>& b);

private:
    engine::Routine MovingItem();
    void powerUpTaken();

    std::vector<engine::Animation*> players_;  // scratch, kept for capacity
};

}  // namespace game

LR_ENUM_NAMES(game::Item::TypeItem, {"Null", 0}, {"Coin", 1}, {"Obstacle", 2}, {"Obstacle_Roll", 3},
              {"ItemJump", 4}, {"ItemSprint", 5}, {"ItemMagnet", 6}, {"ItemMultiply", 7},
              {"Moving_Obstacle", 8});
