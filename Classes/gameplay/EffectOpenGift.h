// The gift-opening effect of a puzzle level's first clear: a gift box opens
// over a turning sparkle, the claim-gift sound plays at 0.8 s, each gift flies
// out to its side with "+" and its amount, and at 3.0 s the done callback runs
// (its owner then calls `hide`). Positions are in the effect's own space.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/scene.h"

// One gift of a payout, passed and stored by value.
struct GiftData {
    int32_t type = 0;    // 0 coins, 1 free hints
    int32_t slot = 0;    // where it flies: 0 left, 1 up, 2 right
    int32_t amount = 0;  // shown as "+amount"
};

class EffectOpenGift : public eng::Layer {
public:
    static constexpr int32_t GIFT_COIN = 0;
    static constexpr int32_t GIFT_HINT = 1;

    static eng::RefPtr<EffectOpenGift> create();
    const char* getTypeName() const override { return "EffectOpenGift"; }
    ~EffectOpenGift() override;
    bool init() override;

    // Adds the effect to the parent at the position and plays it from the
    // start; a show already running is replaced, its pending steps with it.
    void show(std::vector<GiftData> gifts, eng::Node* parent, const eng::Vec2& position,
              std::function<void()> done);
    void runEffectShowAllGift();
    void runEffectShowGiftBaseOnGiftData(GiftData gift);
    // Fades the effect out over 0.3 s (its gifts with it) and removes it.
    void hide();

    std::vector<GiftData> gifts;
    std::function<void()> onDone;

private:
    void onGiftBoxOpened();
};
