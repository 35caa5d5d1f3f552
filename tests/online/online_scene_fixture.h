// Shared set-up of the online scene's tests: the gameplay scene's world (the
// built assets, fresh stores and record, recording host and audio), a host
// that reports the player signed in and online, and an opponent device: a
// plain PvpManager whose texts reach the scene as the room would hand them
// over, and which hears what the scene sends. Helpers bring the scene into
// each of its five states and read what a player sees: popups by tag, the
// match state, the loading popup, the counts in the record.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "online/screens_fixture.h"
#include "menus/SceneMainMenu.h"
#include "online/LayerGameResult.h"
#include "online/LayerHudMulti.h"
#include "online/LayerInitPlayers.h"
#include "online/LayerMessage.h"
#include "online/SceneMultiplayer.h"
#include "online/pvp_fixture.h"
#include "ui/PopupConfirm.h"

namespace online_scene_test {

using online_test::bubbleText;
using online_test::resetScreens;
using online_test::text;
using online_test::textAt;
using online_test::win;

// The five states a player can see the scene in.
enum class St { R, M, I, P, S };
inline const char* stateName(St s) {
    switch (s) {
        case St::R:
            return "room menu";
        case St::M:
            return "matching";
        case St::I:
            return "intro";
        case St::P:
            return "playing";
        case St::S:
            return "result shown";
    }
    return "?";
}

class OnlineSceneTest : public scenetest::SceneTest {
protected:
    static constexpr const char* kRoom = "room-1";

    void SetUp() override {
        SceneTest::SetUp();
        if (IsSkipped()) return;
        resetScreens();
        PvpManager::getInstance()->thisName = "Ann";
        PvpManager::getInstance()->otherName.clear();
        signIn(true);
        answer(MultiPlayerHelpers::kClassName, "MultiIsInternetConnected", true);
    }
    void TearDown() override {
        if (IsSkipped()) return;
        online.reset();
        SceneTest::TearDown();
        resetScreens();
        PvpManager::getInstance()->thisName.clear();
        PvpManager::getInstance()->thisImage = nullptr;
    }

    void signIn(bool yes) { answer(NativeUtils::kClassName, "isSignedIn", yes); }

    // ---- getting into each state ----

    // A new online scene as the running scene, its room menu up.
    SceneMultiplayer* open() {
        online = SceneMultiplayer::create();
        EXPECT_TRUE(online);
        eng::Director::getInstance()->runWithScene(online);
        frames(70);
        return online.get();
    }
    // The opponent's room has started too: the election runs and both
    // become ready. thisIsServer picks the numbers so that it comes out so.
    void roomStarts(bool thisIsServer = true) {
        peer.randoms = {thisIsServer ? 0 : INT32_MAX};
        online->onPvpJoinRoom(kRoom);
        online->onPvPStartGame(kRoom);
        peer->startMatch();
        exchange();
    }
    void reach(St state, bool thisIsServer = true) {
        open();
        if (state == St::R) return;
        online->onQuickGame();
        frames(2);
        if (state == St::M) return;
        roomStarts(thisIsServer);
        frames(2);
        if (state == St::I) return;
        seconds(2.6);
        if (state == St::P) return;
        peerRunsOutOfMoves();
        frames(30);
    }
    void peerRunsOutOfMoves() {
        peer->setGameState(GAME_STATE_NO_MOVES);
        exchange();
    }
    void peerAsksForAnotherRound() {
        peer->setGameState(GAME_STATE_READY);
        exchange();
    }

    // ---- the room between the two devices ----

    // Hands every text either side has sent to the other, until both are quiet.
    void exchange() {
        for (bool moved = true; moved;) {
            moved = false;
            auto sends = host.callsOf("MultiSendMessage");
            while (toPeer < sends.size()) {
                peer->deserializeDataIn(sends[toPeer++].args.at(0).text, peer.layerReady);
                moved = true;
            }
            while (fromPeer < peer.sent.size()) {
                fromPeerText(peer.sent[fromPeer++]);
                moved = true;
            }
        }
    }
    void fromPeerText(const std::string& text) { online->onPvPMessageReceived(text); }
    // A record as the peer's build would send it.
    static std::string resultText(int32_t winState, int32_t serverWins, int32_t clientWins) {
        dataResult r;
        r.winState = winState;
        r.serverWins = serverWins;
        r.clientWins = clientWins;
        return PvpMessage::writeText(dataType::Result, PvpMessage::packRecord(r));
    }

    // ---- this player's board ----

    TableCom* table() const { return online->getLayerGameplay()->getTable(); }
    // Fills `lines` rows of the board but their last cell and turns the
    // first tray piece into a bar that completes them, then plays it.
    void clearLines(int lines) {
        std::vector<std::pair<int, int>> filled;
        for (int r = 5; r < 5 + lines; ++r) {
            auto row = boardlayer::rowExcept(r, {9});
            filled.insert(filled.end(), row.begin(), row.end());
        }
        table()->addBoard(boardlayer::boardWith(filled));
        BlockCom* bar = table()->getBlocks()[0];
        bar->changeMatrix(lines == 1 ? boardlayer::shape(BLOCK_SINGLE, 3)
                                     : boardlayer::shape(2 + lines, 3, 1));
        int minRow = 99, minCol = 99;
        for (int r = 0; r < 19; ++r)
            for (int c = 0; c < 10; ++c)
                if ((*bar->getTableMatrix())[r][c])
                    minRow = std::min(minRow, r), minCol = std::min(minCol, c);
        ASSERT_TRUE(table()->checkDropBlockAvailable(bar, 5 - minRow, 9 - minCol));
        // As a drop that fits places it.
        table()->placeBlockToBoard(bar, eng::Vec2(float(9 - minCol), float(5 - minRow)));
    }

    // ---- what the player sees ----

    PopupConfirm* popup(int tag) const { return dynamic_cast<PopupConfirm*>(online->getChildByTag(tag)); }
    // The tag of the newest confirm popup that is up (0 for none).
    int shownPopupTag() const {
        int tag = 0;
        for (eng::Node* child : online->getChildren())
            if (auto* p = dynamic_cast<PopupConfirm*>(child); p && p->getIsShowing()) tag = child->getTag();
        return tag;
    }
    std::vector<int> shownPopupTags() const {
        std::vector<int> tags;
        for (eng::Node* child : online->getChildren())
            if (auto* p = dynamic_cast<PopupConfirm*>(child); p && p->getIsShowing())
                tags.push_back(child->getTag());
        return tags;
    }
    bool loadingShown() const {
        PopupLoading* loading = PopupLoading::getInstance();
        return loading && loading->isVisible() && loading->getParent() == online.get();
    }
    std::pair<int, int> layerAndState() const { return {online->getCurrentLayer(), online->getMatchState()}; }
    // Presses the button of a popup whose caption is the text of the key.
    void press(PopupConfirm* p, const std::string& key) {
        ASSERT_TRUE(p);
        const std::string caption = LanguageManager::getInstance()->getStringForKey(key);
        for (const auto& button : p->getButtons()) {
            auto* label = dynamic_cast<eng::Label*>(button->getChildByName(PopupConfirm::kCaptionName));
            if (label && label->getString() == caption) {
                tap(button.get());
                return;
            }
        }
        FAIL() << "no button " << key << " on popup " << p->getPopupType();
    }
    // Effect nodes showing a picture (file or frame).
    static int effectsShowing(const std::string& picture) {
        int n = 0;
        for (eng::Node* child : EffectManager::getInstance()->getChildren())
            if (auto* s = dynamic_cast<eng::Sprite*>(child))
                n += s->getFileName() == picture || s->getFrameName() == picture;
        return n;
    }
    static int32_t wins() { return record().winCount; }
    static int32_t losses() { return record().loseCount; }

    eng::RefPtr<SceneMultiplayer> online;
    pvp_test::Side peer;
    size_t toPeer = 0, fromPeer = 0;
};

}  // namespace online_scene_test
