// Shared fixture of the board layer tests: the board test world (tile frames,
// fresh settings store, recording audio) with a real LayerGameplay in the
// running scene, its three events recorded, and a finger that drags pieces.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "board/test_support.h"
#include "gameplay/LayerGameplay.h"
#include "services/GameManager.h"
#include "services/UserDefaultEnc.h"

namespace boardlayer {

struct ScoreReport {
    int lineScore;
    int blockScore;
    bool operator==(const ScoreReport& o) const {
        return lineScore == o.lineScore && blockScore == o.blockScore;
    }
};

inline void PrintTo(const ScoreReport& r, std::ostream* os) {
    *os << "{" << r.lineScore << ", " << r.blockScore << "}";
}

inline std::vector<ScoreReport> reports(std::vector<ScoreReport> list) {
    return list;
}

inline std::string blockKey(int slot) {
    return "key_board_block_" + std::to_string(slot);
}

inline std::string stored(const std::string& key) {
    return UserDefaultEnc::getInstance()->getStringForKey(key);
}

inline bool finishedFlag() {
    return UserDefaultEnc::getInstance()->getBoolForKey("key_finish_classic_game", false);
}

// A default board with tiles of colour 3 on the given (row, column) cells.
inline TableMatrix* boardWith(const std::vector<std::pair<int, int>>& filled) {
    TableMatrix* m = BoardCom::createBoardMatrixForDefaultBoard();
    for (auto [r, c] : filled) (*m)[r][c] = 4;
    return m;
}

// Row r of the default board filled, except the listed columns.
inline std::vector<std::pair<int, int>> rowExcept(int r, std::vector<int> skip) {
    std::vector<std::pair<int, int>> out;
    for (int c = 0; c < 10; ++c) {
        bool skipped = false;
        for (int s : skip) skipped = skipped || s == c;
        if (!skipped) out.push_back({r, c});
    }
    return out;
}

// Every cell of the default board but the listed ones.
inline std::vector<std::pair<int, int>> allExcept(std::vector<std::pair<int, int>> holes) {
    std::vector<std::pair<int, int>> out;
    for (int r = 5; r <= 14; ++r)
        for (int c = 0; c < 10; ++c) {
            bool hole = false;
            for (auto h : holes) hole = hole || h == std::make_pair(r, c);
            if (!hole) out.push_back({r, c});
        }
    return out;
}

inline std::vector<std::pair<int, int>> join(std::vector<std::pair<int, int>> a,
                                             const std::vector<std::pair<int, int>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Writes a saved classic game as the layer writes it; a null piece is a used slot.
inline void saveGame(TableMatrix* board, std::vector<TableMatrix*> pieces, bool finished = false) {
    auto* store = UserDefaultEnc::getInstance();
    store->setStringForKey("key_board_game", TableMatrix::toMatrixString(board));
    for (int i = 0; i < 3; ++i)
        store->setStringForKey(blockKey(i),
                               i < int(pieces.size()) ? TableMatrix::toMatrixString(pieces[i]) : "");
    store->setBoolForKey("key_finish_classic_game", finished);
    delete board;
    for (TableMatrix* p : pieces) delete p;
}

inline TableMatrix* shape(int kind, int color, int turns = 0) {
    return BlockCom::createTableMatrixForBlock(kind, color, 0, 0, turns);
}

// Where a finger picks a piece up: a point on or beside one of its tiles,
// as drawn, that no other piece of the tray claims (puzzle pieces lie close
// and each tile claims a whole cell around it).
inline eng::Vec2 grabPoint(TableCom* table, BlockCom* p) {
    const eng::Vec2 nudges[] = {{0, 0},     {-20, 0}, {20, 0},   {0, -20}, {0, 20},
                                {-20, -20}, {20, 20}, {-20, 20}, {20, -20}};
    for (const auto& entry : p->getCells()) {
        CellCom* tile = entry.second;
        if (!tile || !tile->getOwner() || !tile->getOwner()->getParent()) continue;
        eng::Node* n = tile->getOwner();
        eng::Vec2 at = n->getParent()->convertToWorldSpace(n->getPosition());
        for (const eng::Vec2& d : nudges) {
            eng::Vec2 q = at + d;
            if (!table->onCheckBoundingBoxBlocks(p->getOwner(), q)) continue;
            bool other = false;
            for (BlockCom* o : table->getBlocks())
                other = other || (o != p && table->onCheckBoundingBoxBlocks(o->getOwner(), q));
            if (!other) return q;
        }
    }
    ADD_FAILURE() << "no point picks only this piece up";
    return p->getOwner()->getPosition();
}

// Picks the piece up, waits for the lift and drops it so that its node
// stands at the drop offset (column, row).
inline void drop(TableCom* table, BlockCom* p, int col, int row) {
    auto* input = eng::Director::getInstance()->getEventDispatcher();
    eng::Vec2 finger = grabPoint(table, p);
    input->touchBegan(1, finger);
    eng::Director::getInstance()->stepFrames(12);
    eng::Vec2 target(col * 56.f, row * 56.f);
    finger = finger + (target - p->getOwner()->getPosition());
    input->touchMoved(1, finger);
    input->touchEnded(1, finger);
}

// Some free tray piece and a drop offset where it fits.
inline bool findMove(TableCom* table, int& slot, int& col, int& row) {
    for (slot = 0; slot < int(table->getBlocks().size()); ++slot) {
        BlockCom* p = table->getBlocks()[size_t(slot)];
        if (p->getIsReadyToRelease()) continue;
        for (row = 0; row <= 18; ++row)
            for (col = 0; col <= 9; ++col)
                if (table->checkDropBlockAvailable(p, row, col)) return true;
    }
    return false;
}

class BoardLayerTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameManager::resetForTests();
        makeLayer();
    }
    void TearDown() override {
        layer_ = nullptr;
        GameManager::resetForTests();
        EngineTest::TearDown();
    }

    // A new board layer in the running scene, bound as the gameplay scene
    // binds it (score before it enters, win and lose after).
    void makeLayer() {
        if (layer_) layer_->removeFromParent();
        layer_ = LayerGameplay::create();
        ASSERT_TRUE(layer_);
        layer_->setOnIncreaseScoreV2([this](int line, int block, eng::Vec2) {
            scores.push_back(ScoreReport{line, block});
        });
        scene->addChild(layer_, 2);
        layer_->setOnGameWin([this](eng::Ref* e) {
            EXPECT_EQ(e, nullptr);
            ++wins;
        });
        layer_->setonGameLose([this](eng::Ref* e) {
            EXPECT_EQ(e, nullptr);
            ++losses;
        });
    }

    TableCom* table() const { return layer_->getTable(); }
    BlockCom* piece(int i) const { return table()->getBlocks()[size_t(i)]; }
    BoardCom* board() const { return table()->getBoard(); }

    void drop(BlockCom* p, int col, int row) { boardlayer::drop(table(), p, col, row); }
    void drop(int slot, int col, int row) { drop(piece(slot), col, row); }

    // The board grid's cell value.
    int cell(int row, int col) const { return board()->cellAt(row, col); }

    eng::RefPtr<LayerGameplay> layer_;
    std::vector<ScoreReport> scores;
    int wins = 0, losses = 0;
};

}  // namespace boardlayer
