// The desktop's invitation picker: the typed name is the answer, an empty
// name or the back key cancels, and the overlay leaves the scene either way.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/event_dispatcher.h"
#include "engine/platform/text_input.h"
#include "platform/desktop/host/InviteOverlay.h"
#include "support/offscreen_scene_test.h"
#include "support/scratch_files.h"

namespace {

using desktop_host::InviteOverlay;

class InviteOverlayTest : public test_support::OffscreenSceneTest {
protected:
    void TearDown() override {
        eng::TextInput::reset();
        OffscreenSceneTest::TearDown();
    }
    // Opens the picker; the answer lands in answer.
    void open() {
        answered = false;
        InviteOverlay::ask([this](std::optional<std::string> name) {
            answered = true;
            answer = std::move(name);
        });
    }
    static void key(eng::KeyCode code) {
        auto* input = eng::Director::getInstance()->getEventDispatcher();
        input->keyPressed(code);
        input->keyReleased(code);
    }
    bool answered = false;
    std::optional<std::string> answer;
};

TEST_F(InviteOverlayTest, TheTypedNameIsTheAnswer) {
    open();
    auto* overlay = dynamic_cast<InviteOverlay*>(scene->getChildByName(InviteOverlay::kName));
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->field()->isAttached());
    eng::TextInput::deliverText("Zo\xC3\xAB");
    draw();
    ASSERT_TRUE(renderer->saveToPNG(test_support::scratchDir() + "invite_overlay.png"));
    EXPECT_FALSE(answered);
    key(eng::KeyCode::KEY_ENTER);
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer, std::optional<std::string>("Zo\xC3\xAB"));
    EXPECT_EQ(scene->getChildByName(InviteOverlay::kName), nullptr);
}

TEST_F(InviteOverlayTest, AnEmptyNameOrTheBackKeyCancels) {
    for (eng::KeyCode end : {eng::KeyCode::KEY_ENTER, eng::KeyCode::KEY_BACK}) {
        open();
        if (end == eng::KeyCode::KEY_BACK) eng::TextInput::deliverText("Bob");
        key(end);
        EXPECT_TRUE(answered);
        EXPECT_EQ(answer, std::nullopt);
        EXPECT_EQ(scene->getChildByName(InviteOverlay::kName), nullptr);
    }
    // Nothing to show it on: cancelled at once.
    eng::Director::getInstance()->reset();
    open();
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer, std::nullopt);
}

}  // namespace
