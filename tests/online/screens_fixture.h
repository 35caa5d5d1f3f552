// Shared set-up of the two-player screens' tests: the gameplay scene tests'
// world (built assets, fresh stores, record and selection, recording host
// and audio, captured log) with a plain scene running as the stage, fresh
// process-wide screens and match state, and helpers to tap points and nodes,
// read labels by tag and draw off-screen pictures to look at.
#pragma once

#include <string>
#include <vector>

#include "gameplay/scene_fixture.h"
#include "online/LayerGameResult.h"
#include "online/LayerInitPlayers.h"
#include "online/PvpManager.h"

namespace online_test {

inline eng::Size win() {
    return eng::Director::getInstance()->getWinSize();
}
inline std::string text(const std::string& key) {
    return LanguageManager::getInstance()->getStringForKey(key);
}
// The text of the parent's label with the tag.
inline std::string textAt(const eng::Node* parent, int tag) {
    auto* label = parent ? dynamic_cast<eng::Label*>(parent->getChildByTag(tag)) : nullptr;
    return label ? label->getString() : "<no label>";
}

// The text of a chat bubble's label ("" when it has none).
inline std::string bubbleText(const eng::Node* bubble) {
    auto* label = bubble ? dynamic_cast<eng::Label*>(bubble->getChildByName("lb")) : nullptr;
    return label ? label->getString() : "";
}
// Fresh process-wide screens (intro, result screen) and match state.
inline void resetScreens() {
    LayerInitPlayers::destroyInstanceForTests();
    LayerGameResult::destroyInstanceForTests();
    PvpManager::getInstance()->resetMatch();
    PvpManager::getInstance()->resetRound();
}

class ScreensTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (IsSkipped()) return;
        resetScreens();
        stage = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(stage);
    }
    void TearDown() override {
        if (IsSkipped()) return;
        resetScreens();
        PvpManager::getInstance()->thisName.clear();
        PvpManager::getInstance()->thisImage = nullptr;
        eng::NotificationCenter::getInstance()->removeAllObservers(this);
        stage.reset();
        SceneTest::TearDown();
        renderer.reset();
    }
    using SceneTest::tap;
    // A finger lands on the point and lifts a frame later.
    static void tap(eng::Vec2 p) {
        input()->touchBegan(0, p);
        frames(1);
        input()->touchEnded(0, p);
    }
    // The same on the middle of a node, wherever it is on screen.
    static void tapNode(const eng::Node* node) {
        ASSERT_TRUE(node);
        tap(centreOf(node));
    }

    // A picture of a given size made of raw pixels.
    static eng::RefPtr<eng::Texture2D> picture(int w, int h, uint32_t bgra = 0xff3080c0) {
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, bgra);
        return eng::Texture2D::createWithBGRA(reinterpret_cast<const uint8_t*>(pixels.data()),
                                              pixels.size() * 4, w, h);
    }

    // The quick messages sent to the peer, decoded.
    std::vector<int32_t> sentMessageIndexes() const {
        std::vector<int32_t> out;
        for (const auto& call : host.callsOf("MultiSendMessage")) {
            PvpMessage::Received r = PvpMessage::readText(call.args.at(0).text);
            dataMessage m;
            if (r.kind == dataType::Message && PvpMessage::unpackRecord(r.recordBytes, m))
                out.push_back(m.messageIndex);
        }
        return out;
    }

    // Draws the running scene at the design size into build/bin/NAME.
    std::string shot(const std::string& name) {
        if (!renderer) {
            renderer = eng::OffscreenRenderer::create(640, 1136);
            eng::Director::getInstance()->setRenderer(renderer.get());
        }
        eng::Director::getInstance()->drawScene(true);
        std::string path = std::string(TARVOLIN_BIN_DIR) + "/" + name;
        EXPECT_TRUE(renderer->saveToPNG(path));
        return path;
    }

    eng::RefPtr<eng::Scene> stage;
    std::unique_ptr<eng::OffscreenRenderer> renderer;
};

}  // namespace online_test
