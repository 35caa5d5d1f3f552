// The versus intro that opens every round of an online match: over a dimmed
// screen the two boxes slide in (this player left, the opponent right) with
// picture, name and lifetime wins and losses, a versus icon grows between
// them and a fight caption sweeps across; 2.5 s later it runs its callback
// and takes itself off. It swallows every touch while shown. One instance for
// the whole process, moved onto whichever scene shows it.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/layout.h"
#include "online/LayerProfile.h"

class LayerInitPlayers : public eng::ui::Layout, public LayerProfile {
public:
    static constexpr int kVersusTag = 3;
    static constexpr int kFightTag = 4;
    static constexpr float kDuration = 2.5f;

    // The one intro, made on first use and kept; null when its
    // initialisation fails (the next call tries again).
    static LayerInitPlayers* getInstance();
    // Drops the instance so the next getInstance makes a new one (tests).
    static void destroyInstanceForTests();

    const char* getTypeName() const override { return "LayerInitPlayers"; }
    bool init() override;

    void resetProfile() override;
    void initPlayerInfo(eng::Node* container, bool isThis) override;
    void onChangeLanguage() override { LayerProfile::onChangeLanguage(); }

    // Names (an empty one keeps the label), pictures (a null one keeps the
    // picture) and lifetime totals of both players.
    void initData(const std::string& thisName, const std::string& otherName, eng::Texture2D* thisImage,
                  eng::Texture2D* otherImage, int32_t thisWins, int32_t otherWins, int32_t thisLosses,
                  int32_t otherLosses);
    // Shows the intro on parent; onFinished runs when it ends (replacing,
    // without running, the one of an earlier show).
    void show(eng::Node* parent, std::function<void()> onFinished);
    void hide();
    void onInitAnimation();

private:
    std::function<void()> onFinished;
    AreaLayout areaLayout;
};
