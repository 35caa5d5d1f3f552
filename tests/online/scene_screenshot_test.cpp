// The online scene drawn off-screen at the design size and saved to look at
// (build/bin/online_scene_*.png), in English and in Russian: the room menu,
// a round with an attack in flight and the opponent's bubble, a round
// result over the board, and a desktop's notice of a missing server.
#include "online_scene_fixture.h"

namespace {

using namespace online_scene_test;

class SceneShot : public OnlineSceneTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        OnlineSceneTest::SetUp();
        if (IsSkipped()) return;
        useLanguage(GetParam());
        renderer = eng::OffscreenRenderer::create(640, 1136);
        ASSERT_TRUE(renderer);
        eng::Director::getInstance()->setRenderer(renderer.get());
    }
    void TearDown() override {
        OnlineSceneTest::TearDown();
        renderer.reset();
    }
    void shot(const std::string& what) {
        eng::Director::getInstance()->drawScene(true);
        EXPECT_TRUE(renderer->saveToPNG(std::string(TARVOLIN_BIN_DIR) + "/online_scene_" + what + "_" +
                                        GetParam() + ".png"));
    }
    std::unique_ptr<eng::OffscreenRenderer> renderer;
};

TEST_P(SceneShot, RoomMenuRoundAndResult) {
    record().winCount = 23;
    record().loseCount = 8;
    open();
    shot("room_menu");

    online->onQuickGame();
    frames(2);
    roomStarts();
    // The opponent's name arrives after the room has started.
    online->onPvPLoadUserName(false, "Bob");
    LayerInitPlayers::getInstance()->initData("", "Bob", nullptr, nullptr, 23, 0, 8, 0);
    online->getHudLayer()->setPlayerProfileName("Bob", false);
    seconds(1.0);
    shot("intro");
    seconds(1.6);
    peer->scoreUp(4, true);
    exchange();
    seconds(0.5);
    online->getChatLayer()->displayShowMessage(false, 1);
    seconds(0.5);
    shot("round");
    peerRunsOutOfMoves();
    seconds(1.0);
    shot("result_popup");
}

TEST_P(SceneShot, TheNoticeOfADesktopWhoseServerIsMissing) {
    answer(MultiPlayerHelpers::kClassName, "MultiIsInternetConnected", false);
    HostResult address;
    address.text = "127.0.0.1:4222";
    host.setAnswer(MultiPlayerHelpers::kClassName, "MultiServerAddress", address);
    open();
    tap(online->getRoomMenuNode()->getChildByTag(22));
    seconds(0.6);
    shot("server_unreachable");
}

INSTANTIATE_TEST_SUITE_P(Languages, SceneShot, ::testing::Values("en", "ru"));

}  // namespace
