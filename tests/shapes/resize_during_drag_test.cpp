// A classic game whose window changes shape while a piece is held: portrait
// to landscape, then to a narrow phone. Each change ends the drag as the
// system cancelling the touch (the piece slides back to its tray place and
// nothing is placed), the board and tray stand centred on the new area, and
// the next drag lands where its preview shows, clearing the row.
#include "shapes/shapes_fixture.h"

using eng::Vec2;

namespace {

class ResizeDuringDrag : public shapes_test::WindowTest {
protected:
    // The classic game's table (not the online scene's).
    TableCom* table() const { return scenetest::SceneTest::table(); }
    BlockCom* single() const { return piece(0); }
    // Where a finger picks the piece up: the middle of its tiles in the tray.
    Vec2 onThePiece() const {
        BlockCom* p = single();
        return board()->toWorld(p->getRenderer()->getPosition() + p->getStartPosOwner());
    }
    Vec2 world(eng::Node* node) const { return node->getParent()->convertToWorldSpace(node->getPosition()); }
    int tilesInRowFive() const {
        int n = 0;
        for (int c = 0; c < 10; ++c) n += table()->getBoard()->cellAt(5, c) > 1;
        return n;
    }
    // The piece is picked up and carried a little way up.
    void pickUpAndCarry() {
        input()->touchBegan(0, onThePiece());
        frames(12);
        input()->touchMoved(0, onThePiece() + Vec2(40, 150));
        frames(1);
        ASSERT_EQ(table()->getDraggingNode(), single()->getOwner());
    }
    // After a change of the window: the drag is over, the piece back in the
    // tray and nothing placed, also when the old finger moves and lifts.
    void expectDragEnded(const char* change) {
        SCOPED_TRACE(change);
        EXPECT_EQ(table()->getDraggingNode(), nullptr);
        input()->touchMoved(0, onThePiece() + Vec2(0, 300));
        input()->touchEnded(0, onThePiece() + Vec2(0, 300));
        frames(30);
        EXPECT_EQ(single()->getOwner()->getPosition(), single()->getStartPosOwner());
        EXPECT_FALSE(single()->getIsReadyToRelease());
        EXPECT_EQ(tilesInRowFive(), 9);
        // Table space is centred on the new area.
        EXPECT_TRUE(board()->toWorld(table()->calculateNodePosition(8.5f, 4.5f))
                        .fuzzyEquals(VisibleArea::current().centre(), 1e-3f));
    }
};

}  // namespace

TEST_F(ResizeDuringDrag, APieceHeldThroughPortraitLandscapeAndNarrowGoesBackAndTheNextDragClearsTheRow) {
    useWindow({400, 900});
    ASSERT_NE(startClassic(), nullptr);
    table()->addBoard(boardlayer::boardWith(boardlayer::rowExcept(5, {9})));
    board()->push3BlockToTable({boardlayer::shape(BLOCK_SINGLE, 3), boardlayer::shape(BLOCK_SINGLE, 4),
                                boardlayer::shape(BLOCK_SINGLE, 5)});
    frames(70);
    ASSERT_EQ(tilesInRowFive(), 9);

    pickUpAndCarry();
    useWindow({1280, 720});
    expectDragEnded("portrait to landscape");

    pickUpAndCarry();
    useWindow({360, 800});
    expectDragEnded("landscape to a narrow phone");

    // Carried so that the piece's node stands at the drop offset of the
    // row's free cell (column 9, row 5).
    Vec2 finger = onThePiece();
    input()->touchBegan(0, finger);
    frames(12);
    finger = finger + (Vec2(9 * 56.f, 5 * 56.f) - single()->getOwner()->getPosition());
    input()->touchMoved(0, finger);
    frames(1);
    EXPECT_EQ(table()->getLastDragCoordinate(), Vec2(9, 5));
    eng::Node* preview = single()->getShadowRender();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    const Vec2 freeCell =
        table()->getBoard()->getOwner()->convertToWorldSpace(table()->calculateNodePosition(5, 9));
    EXPECT_TRUE(world(preview).fuzzyEquals(freeCell, 1e-3f));
    // The finger is three cells below the preview, as the piece floats.
    EXPECT_TRUE(finger.fuzzyEquals(freeCell - Vec2(0, 3 * 56.f), 1e-3f));

    input()->touchEnded(0, finger);
    frames(60);
    EXPECT_TRUE(single()->getIsReadyToRelease());
    EXPECT_EQ(tilesInRowFive(), 0) << "the row is cleared";
    EXPECT_EQ(hud()->getCurrentScore(), 11);
}

TEST_F(ResizeDuringDrag, ABoardAndATrayMadeAfterTheWindowChangedStandCentredOnIt) {
    useWindow({640, 1136});
    ASSERT_NE(startClassic(), nullptr);
    for (const shapes_test::Window& w : {shapes_test::Window{400, 900}, shapes_test::Window{1920, 1080}}) {
        SCOPED_TRACE(shapes_test::sizeName(w));
        useWindow(w);
        // Replay: a new board and a new tray, made on the new area.
        scene->replaceGame(false);
        frames(70);
        const Vec2 centre = VisibleArea::current().centre();
        eng::Node* boardNode = table()->getBoard()->getOwner();
        EXPECT_TRUE(boardNode->convertToWorldSpace(table()->getBoard()->calculateNodePosition(5, 0))
                        .fuzzyEquals(centre + Vec2(-252, -196), 1e-3f));
        for (int slot = 0; slot < 3; ++slot) {
            BlockCom* p = piece(slot);
            // The tray's middles stand 368 points under the centre, 190 apart.
            EXPECT_TRUE(board()
                            ->toWorld(p->getRenderer()->getPosition() + p->getStartPosOwner())
                            .fuzzyEquals(centre + Vec2(190.f * float(slot - 1), -368), 1e-3f))
                << "slot " << slot;
        }
    }
}
