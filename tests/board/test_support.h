// Shared fixture of the board tests: a fresh headless director with a running
// scene, the tile pictures as sprite frames, a clean settings store and sound
// service, and a classic table with a tray laid out as the game lays it out.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/TableCom.h"
#include "engine/engine.h"
#include "services/EngineSeams.h"
#include "services/SoundManager.h"
#include "services/UserDefaultEnc.h"

namespace testsupport {

inline void addFrame(const std::string& name, float w = 56, float h = 56) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 0xFF);
    auto tex = eng::Texture2D::createWithBGRA(px.data(), px.size(), int(w), int(h));
    auto frame = eng::SpriteFrame::create(tex, eng::Rect(0, 0, w, h), false, eng::Vec2(), eng::Size(w, h));
    eng::SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
}

inline void addBoardFrames() {
    for (int i = 0; i < 8; ++i) {
        char buf[32];
        snprintf(buf, sizeof buf, "tile_%d.png", i);
        addFrame(buf);
    }
    addFrame("tile_board.png");
    addFrame("board_body.png", 16, 56);
    addFrame("board_coner.png", 16, 16);
    addFrame("board_coner_in.png", 16, 16);
}

// A fresh writable folder, so the settings store starts empty.
inline std::string freshWritableDir() {
    char tmpl[] = "/tmp/tarvolin-board-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    std::string path = dir ? std::string(dir) + "/" : std::string("/tmp/");
    eng::FileUtils::getInstance()->setWritablePath(path);
    eng::UserDefault::resetForTests();
    UserDefaultEnc::resetForTests();
    return path;
}

// Every sound of the game as a tiny file the recording audio back end
// accepts, found through the search paths.
inline void addSoundFiles(const std::string& dir) {
    std::string folder = dir + "sound/";
    eng::FileUtils::getInstance()->createDirectory(folder);
    const char* names[] = {"bgm_title.mp3",   "buttonclick.mp3",        "gameover.mp3",   "highscore.mp3",
                           "tile_place2.mp3", "tile_pop.mp3",           "tile_wind.mp3",  "filled_row.mp3",
                           "clam_gift.mp3",   "level_completed_02.mp3", "level_fail.mp3", "blast.mp3",
                           "blast_large.mp3", "bomb_drop.mp3",          "coincollect.mp3"};
    for (const char* n : names) eng::FileUtils::getInstance()->writeStringToFile("ID3\x03", folder + n);
    eng::FileUtils::getInstance()->setSearchPaths({dir});
}

inline void removeAllFrames() {
    eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
}

inline std::vector<std::string> playedFiles() {
    std::vector<std::string> out;
    for (const auto& p : eng::AudioEngine::recordedPlays()) out.push_back(p.file);
    return out;
}

inline int countPlays(const std::string& file) {
    int n = 0;
    for (const auto& p : eng::AudioEngine::recordedPlays()) n += p.file == file;
    return n;
}

// Resets every process-wide piece the board touches.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        eng::setRandomSeed(1234);
        removeAllFrames();
        addBoardFrames();
        writableDir = freshWritableDir();
        eng::AudioEngine::setBackend(eng::AudioEngine::Backend::RECORDING);
        addSoundFiles(writableDir);
        SoundManager::resetForTests();
        eng::AudioEngine::stopAll();
        eng::AudioEngine::clearRecord();
        scene = eng::Scene::create();
        layer = eng::Layer::create();
        scene->addChild(layer);
        eng::Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        removeAllFrames();
    }
    void step(int frames) { eng::Director::getInstance()->stepFrames(frames); }
    void stepSeconds(double s) { eng::Director::getInstance()->stepSeconds(s); }
    eng::EventDispatcher* input() { return eng::Director::getInstance()->getEventDispatcher(); }

    std::string writableDir;
    eng::RefPtr<eng::Scene> scene;
    eng::RefPtr<eng::Layer> layer;
};

// A classic table on the layer: the default board and a tray whose middles
// stand at (320 - 190, 200), (320, 200) and (320 + 190, 200).
class TableTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        table = TableCom::create(TableMatrix::createFilled());
        layer->addComponent(table);
        table->setCurrentGameMode(GAME_MODE_CLASSIC);
        table->setOnIncreaseScore([this](int p) { scores.push_back(p); });
        table->setOnIncreaseScoreV2([this](int run, int piece, eng::Vec2 pos) {
            runPoints.push_back(run);
            piecePoints.push_back(piece);
            positions.push_back(pos);
        });
        table->setOnOutOfMove([this] { ++outOfMoves; });
        table->setOnPlaceBlockInBoard([this](TableCom*) { ++placements; });
        table->setOnTouchedBlock([this](BlockCom*) { ++touched; });
        table->setOnTouchEndedBlock([this](BlockCom*) { ++touchEnded; });
        board = table->addBoard(BoardCom::createBoardMatrixForDefaultBoard());
    }

    // Puts a piece grid into tray slot i (adding pieces as needed).
    BlockCom* setTray(int slot, TableMatrix* grid) {
        while (int(table->getBlocks().size()) <= slot) {
            BlockCom* p = table->addBlock(BlockCom::createTableMatrixForBlock(BLOCK_SINGLE, 2, 0, 0, 0));
            p->reloadBlocksUIAndCalculateBlockScore();
        }
        BlockCom* piece = table->getBlocks()[slot];
        eng::Node* node = piece->getOwner();
        node->stopAllActions();
        node->setPosition(eng::Vec2::ZERO);
        piece->changeMatrix(grid);
        piece->setIsReadyToRelease(false);
        piece->getRenderer()->setScale(0.5f);
        eng::Vec2 r = piece->getRenderer()->getPosition();
        eng::Vec2 place(320 + (slot - 1) * 190.f - r.x, 200 - r.y);
        piece->setStartPosOwner(place);
        node->setPosition(place);
        return piece;
    }
    BlockCom* setTrayShape(int slot, int shape, int color, int turns = 0) {
        return setTray(slot, BlockCom::createTableMatrixForBlock(shape, color, 0, 0, turns));
    }
    static eng::Vec2 trayMiddle(int slot) { return eng::Vec2(320 + (slot - 1) * 190.f, 200); }

    // Picks the piece of the slot up, waits for the lift, drags it so that it
    // stands at the drop offset (column, row) and, unless told otherwise,
    // lifts the finger there.
    eng::Vec2 dragTo(int slot, int col, int row, bool release = true) {
        eng::Vec2 p = trayMiddle(slot);
        input()->touchBegan(1, p);
        step(12);
        eng::Node* node = table->getBlocks()[slot]->getOwner();
        eng::Vec2 target(col * 56.f, row * 56.f);
        eng::Vec2 finger = p + (target - node->getPosition());
        input()->touchMoved(1, finger);
        if (release) input()->touchEnded(1, finger);
        return finger;
    }
    // Fills board cells with tiles of a colour (board value colour + 1).
    void fill(const std::vector<std::pair<int, int>>& cells, int color = 3) {
        for (auto [r, c] : cells) {
            auto node = eng::Node::create();
            auto tile = CellCom::create(color);
            node->addComponent(tile);
            board->addCellAt(tile, r, c);
        }
    }
    void fillRow(int row, int skipCol = -1, int color = 3) {
        std::vector<std::pair<int, int>> cells;
        for (int c = 0; c < 10; ++c)
            if (c != skipCol) cells.push_back({row, c});
        fill(cells, color);
    }
    void fillCol(int col, int skipRow = -1, int color = 3) {
        std::vector<std::pair<int, int>> cells;
        for (int r = 5; r <= 14; ++r)
            if (r != skipRow) cells.push_back({r, col});
        fill(cells, color);
    }

    eng::RefPtr<TableCom> table;
    BoardCom* board = nullptr;
    std::vector<int> scores, runPoints, piecePoints;
    std::vector<eng::Vec2> positions;
    int outOfMoves = 0, placements = 0, touched = 0, touchEnded = 0;
};

}  // namespace testsupport
