// The board's own playable scene: a clear through injected touches, drawn
// off-screen and saved as a picture to look at.
#include "board/demo/BoardDemoScene.h"
#include "board/test_support.h"
#include "engine/render/sdl_renderer.h"

namespace {

// Plays the demo scene with injected touches, an off-screen renderer and recorded sound. SetUp
// resets the director first, then sets the renderer and the random seed before the scene is
// created, so the draws repeat from run to run. TearDown resets the director before it takes the
// renderer away, and frees the renderer last, because the director was given a plain pointer to
// it.
class BoardDemoSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        testsupport::freshWritableDir();
        eng::AudioEngine::setBackend(eng::AudioEngine::Backend::RECORDING);
        renderer = eng::OffscreenRenderer::create(640, 1136);
        ASSERT_TRUE(renderer);
        eng::Director::getInstance()->setRenderer(renderer.get());
        eng::setRandomSeed(77);
        scene = BoardDemoScene::create();
        ASSERT_TRUE(scene);
        eng::Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        eng::Director::getInstance()->setRenderer(nullptr);
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        renderer.reset();
    }
    eng::EventDispatcher* input() { return eng::Director::getInstance()->getEventDispatcher(); }

    std::unique_ptr<eng::OffscreenRenderer> renderer;
    eng::RefPtr<BoardDemoScene> scene;
};

TEST_F(BoardDemoSceneTest, ATraySlidesInAndADragThatCompletesARowClearsIt) {
    TableCom* table = scene->getTable();
    ASSERT_EQ(table->getBlocks().size(), 3u);
    // Lets the tray finish sliding in before a piece is placed by hand.
    eng::Director::getInstance()->stepSeconds(1.1);
    // Prepare row 5 with a gap at column 9 and give slot 1 a single tile.
    BoardCom* board = table->getBoard();
    for (int c = 0; c < 9; ++c) {
        auto node = eng::Node::create();
        auto tile = CellCom::create(2 + c % 7);
        node->addComponent(tile);
        board->addCellAt(tile, 5, c);
    }
    BlockCom* piece = table->getBlocks()[1];
    piece->getOwner()->setPosition(eng::Vec2::ZERO);
    piece->changeMatrix(BlockCom::createTableMatrixForBlock(BLOCK_SINGLE, 5, 0, 0, 0));
    piece->getRenderer()->setScale(0.5f);
    eng::Vec2 r = piece->getRenderer()->getPosition();
    // The drawn piece sits at offset r inside its owner, so the start is shifted back by r to put
    // the piece under the finger at (320, 200).
    piece->setStartPosOwner(eng::Vec2(320 - r.x, 200 - r.y));
    piece->getOwner()->setPosition(piece->getStartPosOwner());

    eng::Vec2 finger(320, 200);
    input()->touchBegan(1, finger);
    // Gives the pick-up time to settle; the owner's position is read right after.
    eng::Director::getInstance()->stepFrames(12);
    eng::Vec2 target(9 * 56.f, 5 * 56.f);
    // A cell is 56 points, so column 9 of row 5 is at (504, 280). The finger moves by what the
    // owner still lacks.
    finger = finger + (target - piece->getOwner()->getPosition());
    input()->touchMoved(1, finger);
    eng::Director::getInstance()->drawScene(true);
    renderer->saveToPNG(std::string(TARVOLIN_BIN_DIR) + "/board_demo_drag_preview.png");
    input()->touchEnded(1, finger);
    // No frame is stepped between the drop and this check, so the score has to count at the drop
    // itself.
    EXPECT_EQ(scene->getScore(), 11);
    eng::Director::getInstance()->stepFrames(12);
    eng::Director::getInstance()->drawScene(true);
    EXPECT_TRUE(renderer->saveToPNG(std::string(TARVOLIN_BIN_DIR) + "/board_demo_after_clear.png"));
    for (int c = 0; c < 10; ++c) EXPECT_FALSE(board->existCellAt(5, c));
}

TEST_F(BoardDemoSceneTest, UsingTheWholeTrayBringsANewOne) {
    TableCom* table = scene->getTable();
    eng::Director::getInstance()->stepSeconds(1.1);
    for (BlockCom* p : table->getBlocks()) p->setIsReadyToRelease(true);
    BlockCom* last = table->getBlocks()[2];
    // One piece stays unused, so its drop is what empties the tray.
    last->setIsReadyToRelease(false);
    last->getOwner()->setPosition(eng::Vec2::ZERO);
    last->changeMatrix(BlockCom::createTableMatrixForBlock(BLOCK_SINGLE, 3, 0, 0, 0));
    last->getOwner()->setPosition(eng::Vec2(0, 7 * 56.f));
    table->onDropBlocks(last->getOwner(), last->getOwner()->getPosition());
    for (BlockCom* p : table->getBlocks()) EXPECT_FALSE(p->getIsReadyToRelease());
}

}  // namespace
