/*
 * Builds a repeatable mid-play classic game for rendering and brings it to a steady picture.
 * makeGameplayScene prepares the services once per process, then resets the player data and writes
 * a fixed board, tray and score into the settings store before it creates the scene.
 * settleGameplayScene then steps the director through the animations and looks up a tile's world
 * position. The two halves share the singletons and the director, so the scene has to be running
 * before it is settled.
 */
#include "gameplay_scene.h"

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "board/BlockCom.h"
#include "board/BoardCom.h"
#include "board/TableMatrix.h"
#include "engine/engine.h"
#include "gameplay/LayerGameplay.h"
#include "gameplay/SceneGameplay.h"
#include "services/GameApplication.h"
#include "services/GameDataManager.h"
#include "services/GameManager.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/SoundManager.h"
#include "services/UserDefaultEnc.h"

namespace bench {

namespace {

// The game's services as the start-up leaves them, once per process; the
// settings live in a scratch folder so a run never touches a player's data.
bool setUpGameWorld() {
    // The initialiser runs on the first call and its answer is kept, so a failed set-up also stays
    // false for the rest of the process.
    static bool ready = [] {
        const std::string assets = TARVOLIN_DEFAULT_ASSET_DIR;
        if (!std::filesystem::exists(assets + "/packer_plists/tarvolin_0.plist")) return false;
        char scratch[] = "/tmp/tarvolin-bench-XXXXXX";
        if (!mkdtemp(scratch)) return false;
        auto* files = eng::FileUtils::getInstance();
        // The asset root and search paths are set before the sheets, animations and language data
        // are loaded.
        files->setAssetRoot(assets);
        files->setSearchPaths(GameApplication::searchPaths());
        files->setWritablePath(scratch);
        eng::AudioEngine::setBackend(eng::AudioEngine::Backend::RECORDING);
        loadGameSpriteSheets();
        loadGameAnimations();
        MultiLanguageManager::getInstance()->loadLanguageMetaData();
        MultiLanguageManager::getInstance()->reloadPuzzleLanguage();
        LanguageManager::getInstance()->reloadWithCurrentLanguage();
        return true;
    }();
    return ready;
}

// A board about half full in every colour, no run complete, and a tray of
// a five-cell corner, a square and a bar.
void saveGameMidPlay() {
    TableMatrix* board = BoardCom::createBoardMatrixForDefaultBoard();
    // The remainder picks two of every five neighbouring columns: at r = 5, c = 0 gives 35 % 5 = 0
    // and is filled with 2 + 5 % 8 = 7, while c = 1 gives 38 % 5 = 3 and is skipped. Colours stay
    // within 2 to 9. Column 9 and row 14 are left out, so no row or column of this area is filled
    // from end to end.
    for (int r = 5; r <= 14; ++r)
        for (int c = 0; c < 10; ++c)
            if ((r * 7 + c * 3) % 5 < 2 && c != 9 && r != 14) (*board)[r][c] = int16_t(2 + (r + c) % 8);
    auto* store = UserDefaultEnc::getInstance();
    store->setStringForKey("key_board_game", TableMatrix::toMatrixString(board));
    delete board;
    // Each row holds the first, second and last arguments for createTableMatrixForBlock; the index
    // becomes the number in the key.
    const int shapes[3][3] = {{BLOCK_CORNER_5, 3, 0}, {BLOCK_SQUARE_2, 6, 0}, {BLOCK_BAR_3, 8, 1}};
    for (int i = 0; i < 3; ++i) {
        TableMatrix* piece =
            BlockCom::createTableMatrixForBlock(shapes[i][0], shapes[i][1], 0, 0, shapes[i][2]);
        store->setStringForKey("key_board_block_" + std::to_string(i), TableMatrix::toMatrixString(piece));
        delete piece;
    }
    store->setBoolForKey("key_finish_classic_game", false);
    store->setStringForKey("key_current_score", "1340");
}

}  // namespace

eng::RefPtr<eng::Scene> makeGameplayScene() {
    if (!setUpGameWorld()) return nullptr;
    // Seeded on each call, before the scene exists, so its random draws repeat from run to run.
    eng::setRandomSeed(77);
    auto* data = GameDataManager::getInstance();
    data->userData = data->initNewDataUser();
    data->userData.hsClassic = 2500;
    GameManager::getInstance()->setCurrentGameMode(GAME_MODE_CLASSIC);
    GameManager::getInstance()->setIsMultiPlayerGame(false);
    saveGameMidPlay();
    return SceneGameplay::create();
}

eng::Vec2 settleGameplayScene(eng::Scene* scene, bool pauseUp) {
    auto* game = dynamic_cast<SceneGameplay*>(scene);
    auto* director = eng::Director::getInstance();
    director->stepFrames(70);
    // Another kind of scene, or null, still gets its 70 frames but has no tray to look up, so a
    // fixed point is returned.
    if (!game) return eng::Vec2(320, 200);
    if (pauseUp) {
        game->showPopupPause();
        director->stepFrames(40);
    }
    // A tile of the first tray piece, where the table takes the touch.
    TableCom* table = game->getLayerGameplay()->getTable();
    // Takes the first cell whose node is attached to a parent. The position is relative to that
    // parent, so the parent does the conversion to world space.
    for (const auto& entry : table->getBlocks().front()->getCells()) {
        eng::Node* tile = entry.second ? entry.second->getOwner() : nullptr;
        if (tile && tile->getParent()) return tile->getParent()->convertToWorldSpace(tile->getPosition());
    }
    return eng::Vec2(320 - 190, 200);
}

}  // namespace bench
