// Board benchmarks: the fit test of a full tray ("can any tray piece be placed
// anywhere", run after every drop) and one whole drop that places a piece and
// clears a row and a column.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "board/TableCom.h"
#include "engine/engine.h"
#include "services/EngineSeams.h"
#include "services/SoundManager.h"

namespace {

void addFrame(const std::string& name) {
    std::vector<uint8_t> px(56 * 56 * 4, 0xFF);
    auto tex = eng::Texture2D::createWithBGRA(px.data(), px.size(), 56, 56);
    eng::SpriteFrameCache::getInstance()->addSpriteFrame(
        eng::SpriteFrame::create(tex, eng::Rect(0, 0, 56, 56), false, eng::Vec2(), eng::Size(56, 56)), name);
}

struct Fixture {
    eng::RefPtr<eng::Scene> scene;
    eng::RefPtr<TableCom> table;
    BoardCom* board = nullptr;

    Fixture() {
        eng::setLogSink([](eng::LogPriority, const std::string&, const std::string&) {});
        eng::Director::getInstance()->reset();
        for (int i = 0; i < 8; ++i) {
            char buf[32];
            snprintf(buf, sizeof buf, "tile_%d.png", i);
            addFrame(buf);
        }
        for (const char* n : {"tile_board.png", "board_body.png", "board_coner.png", "board_coner_in.png"})
            addFrame(n);
        // The figures are the board's own work, not the audio engine's.
        SoundManager::getInstance()->setCanPlaySoundEffect(false);
        scene = eng::Scene::create();
        auto layer = eng::Layer::create();
        scene->addChild(layer);
        eng::Director::getInstance()->runWithScene(scene);
        table = TableCom::create(TableMatrix::createFilled());
        layer->addComponent(table);
        board = table->addBoard(BoardCom::createBoardMatrixForDefaultBoard());
    }
    ~Fixture() { eng::Director::getInstance()->reset(); }

    void fillCell(int r, int c, int color = 3) {
        auto node = eng::Node::create();
        auto tile = CellCom::create(color);
        node->addComponent(tile);
        board->addCellAt(tile, r, c);
    }
    BlockCom* addPiece(int shape, int turns) {
        BlockCom* p = table->addBlock(BlockCom::createTableMatrixForBlock(shape, 4, 0, 0, turns));
        p->reloadBlocksUIAndCalculateBlockScore();
        return p;
    }
};

// A mid-game board: cells filled in a fixed pseudo-random pattern (about half),
// and a tray of the three largest shapes. state.range(0) == 1 leaves no room for
// any of them, so every anchor of every piece is tried.
void BM_FitTestFullTray(benchmark::State& state) {
    Fixture f;
    uint32_t x = 12345;
    for (int r = 5; r <= 14; ++r)
        for (int c = 0; c < 10; ++c) {
            x = x * 1103515245u + 12345u;
            bool full = state.range(0) == 1 ? ((r + c) % 2 == 0) : ((x >> 16) % 2 == 0);
            if (full) f.fillCell(r, c);
        }
    f.addPiece(BLOCK_SQUARE_3, 0);
    f.addPiece(BLOCK_CORNER_5, 1);
    f.addPiece(BLOCK_BAR_5, 1);
    bool out = false;
    for (auto _ : state) {
        out = f.table->checkOutOfMove();
        benchmark::DoNotOptimize(out);
    }
    state.SetLabel(out ? "nothing fits" : "some piece fits");
}
BENCHMARK(BM_FitTestFullTray)->Arg(0)->Arg(1);

// One whole drop of a 3 x 3 square that completes rows 5 and 6 and column 0:
// legality, tiles onto the board, run scan, score callbacks, rippled removal,
// out-of-moves check. The board and the piece are rebuilt outside the timing.
void BM_DropWithClearing(benchmark::State& state) {
    Fixture f;
    int cleared = 0;
    f.table->setOnIncreaseScore([&](int p) { cleared += p; });
    BlockCom* piece = f.addPiece(BLOCK_SQUARE_3, 0);
    f.addPiece(BLOCK_SINGLE, 0);
    eng::Node* node = piece->getOwner();
    for (auto _ : state) {
        state.PauseTiming();
        f.board = f.table->addBoard(BoardCom::createBoardMatrixForDefaultBoard());
        for (int c = 3; c < 10; ++c) {
            f.fillCell(5, c);
            f.fillCell(6, c);
        }
        for (int r = 8; r <= 14; ++r) f.fillCell(r, 0);
        piece->changeMatrix(BlockCom::createTableMatrixForBlock(BLOCK_SQUARE_3, 4, 0, 0, 0));
        piece->setIsReadyToRelease(false);
        node->setPosition(eng::Vec2(0, 5 * 56));
        state.ResumeTiming();
        f.table->onDropBlocks(node, node->getPosition());
    }
    benchmark::DoNotOptimize(cleared);
}
BENCHMARK(BM_DropWithClearing)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
