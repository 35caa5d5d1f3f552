#include "gameplay_scene.h"

#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "board/BlockCom.h"
#include "board/BoardCom.h"
#include "board/CellCom.h"
#include "board/TableCom.h"
#include "board/TableMatrix.h"
#include "engine/engine.h"
#include "gameplay/EffectManager.h"
#include "gameplay/LayerGameplay.h"
#include "gameplay/SceneGameplay.h"
#include "online/LayerGameResult.h"
#include "online/LayerInitPlayers.h"
#include "online/PopupInvitation.h"
#include "online/PvpManager.h"
#include "online/PvpMessage.h"
#include "online/SceneMultiplayer.h"
#include "services/GameApplication.h"
#include "services/GameDataManager.h"
#include "services/GameManager.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/SoundManager.h"
#include "services/UserDefaultEnc.h"
#include "services/host/HostCalls.h"
#include "services/host/MultiPlayerHelpers.h"
#include "services/host/NativeUtils.h"
#include "services/host/RecordingHostBackend.h"
#include "ui/PopupLoading.h"
#include "ui/PopupManager.h"

namespace bench {

namespace {

// The game's services as the start-up leaves them, once per process; the
// settings live in a scratch folder so a run never touches a player's data.
bool setUpGameWorld() {
    static bool ready = [] {
        const std::string assets = TARVOLIN_DEFAULT_ASSET_DIR;
        if (!std::filesystem::exists(assets + "/packer_plists/tarvolin_0.plist")) return false;
        char scratch[] = "/tmp/tarvolin-bench-XXXXXX";
        if (!mkdtemp(scratch)) return false;
        auto* files = eng::FileUtils::getInstance();
        files->setAssetRoot(assets);
        files->setSearchPaths(GameApplication::searchPaths());
        files->setWritablePath(scratch);
        eng::AudioEngine::setBackend(eng::AudioEngine::Backend::RECORDING);
        // A host that has the player signed in and online, and records the rest.
        static RecordingHostBackend host;
        HostResult yes;
        yes.b = true;
        host.setAnswer(NativeUtils::kClassName, "isSignedIn", yes);
        host.setAnswer(MultiPlayerHelpers::kClassName, "MultiIsInternetConnected", yes);
        HostCalls::setBackend(&host);
        loadGameSpriteSheets();
        loadGameAnimations();
        MultiLanguageManager::getInstance()->loadLanguageMetaData();
        MultiLanguageManager::getInstance()->reloadPuzzleLanguage();
        LanguageManager::getInstance()->reloadWithCurrentLanguage();
        return true;
    }();
    return ready;
}

// A saved classic game: a board about half full in every colour (no run
// complete; with fullRow5, row 5 full but for its last two cells) and a tray
// of the three shapes (shape, colour, turns).
void saveClassicGame(bool fullRow5, const int (&shapes)[3][3]) {
    TableMatrix* board = BoardCom::createBoardMatrixForDefaultBoard();
    for (int r = 5; r <= 14; ++r)
        for (int c = 0; c < 10; ++c) {
            const bool scattered = (r * 7 + c * 3) % 5 < 2 && c != 9 && r != 14;
            if (fullRow5 && r == 5 ? c < 8 : scattered) (*board)[r][c] = int16_t(2 + (r + c) % 8);
        }
    auto* store = UserDefaultEnc::getInstance();
    store->setStringForKey("key_board_game", TableMatrix::toMatrixString(board));
    delete board;
    for (int i = 0; i < 3; ++i) {
        TableMatrix* piece =
            BlockCom::createTableMatrixForBlock(shapes[i][0], shapes[i][1], 0, 0, shapes[i][2]);
        store->setStringForKey("key_board_block_" + std::to_string(i), TableMatrix::toMatrixString(piece));
        delete piece;
    }
    store->setBoolForKey("key_finish_classic_game", false);
    store->setStringForKey("key_current_score", "1340");
}

// The game's shared layers and records as a fresh start has them, and the
// random engines at a fixed seed.
void freshGameState() {
    EffectManager::releaseInstance();
    PopupManager::getInstance()->clearForTests();
    PopupLoading::destroyInstanceForTests();
    PopupInvitation::destroyInstanceForTests();
    LayerInitPlayers::destroyInstanceForTests();
    LayerGameResult::destroyInstanceForTests();
    eng::setRandomSeed(77);
    std::srand(77);
    auto* data = GameDataManager::getInstance();
    data->userData = data->initNewDataUser();
    data->userData.hsClassic = 2500;
}

// A point on a tile of the tray piece, where the table takes the touch.
eng::Vec2 tileOf(BlockCom* piece) {
    for (const auto& entry : piece->getCells()) {
        eng::Node* tile = entry.second ? entry.second->getOwner() : nullptr;
        if (tile && tile->getParent()) return tile->getParent()->convertToWorldSpace(tile->getPosition());
    }
    return piece->getOwner()->getPosition();
}

eng::Vec2 g_finger;

}  // namespace

eng::RefPtr<eng::Scene> makeGameplayScene() {
    if (!setUpGameWorld()) return nullptr;
    freshGameState();
    GameManager::getInstance()->setCurrentGameMode(GAME_MODE_CLASSIC);
    GameManager::getInstance()->setIsMultiPlayerGame(false);
    // A five-cell corner, a square and a bar.
    saveClassicGame(false, {{BLOCK_CORNER_5, 3, 0}, {BLOCK_SQUARE_2, 6, 0}, {BLOCK_BAR_3, 8, 1}});
    return SceneGameplay::create();
}

eng::RefPtr<eng::Scene> makeClassicClearScene() {
    if (!setUpGameWorld()) return nullptr;
    freshGameState();
    GameManager::getInstance()->setCurrentGameMode(GAME_MODE_CLASSIC);
    GameManager::getInstance()->setIsMultiPlayerGame(false);
    // A bar of two for the gap, a five-cell corner and a square.
    saveClassicGame(true, {{BLOCK_BAR_2, 5, 0}, {BLOCK_CORNER_5, 3, 0}, {BLOCK_SQUARE_2, 6, 0}});
    return SceneGameplay::create();
}

void settleClassicClearScene(eng::Scene* scene) {
    auto* director = eng::Director::getInstance();
    auto* input = director->getEventDispatcher();
    director->stepFrames(70);
    auto* game = dynamic_cast<SceneGameplay*>(scene);
    if (!game) return;
    TableCom* table = game->getLayerGameplay()->getTable();
    // The bar into the gap of row 5: the row clears.
    BlockCom* bar = table->getBlocks()[0];
    eng::Vec2 finger = tileOf(bar);
    input->touchBegan(1, finger);
    director->stepFrames(12);
    finger = finger + (eng::Vec2(8 * 56.f, 5 * 56.f) - bar->getOwner()->getPosition());
    input->touchMoved(1, finger);
    input->touchEnded(1, finger);
    director->stepFrames(2);
    // The finger takes the corner up.
    g_finger = tileOf(table->getBlocks()[1]);
    input->touchBegan(1, g_finger);
    director->stepFrames(1);
}

void moveClassicFinger(int frame) {
    // Round the middle of the board, at fractional points.
    const float a = static_cast<float>(frame) * (6.2831853f / 45.0f);
    const eng::Vec2 at = g_finger + eng::Vec2(60.0f + std::sin(a) * 150.3f, 420.0f + (1 - std::cos(a)) * 90.7f);
    eng::Director::getInstance()->getEventDispatcher()->touchMoved(1, at);
}

eng::RefPtr<eng::Scene> makeOnlineAttackScene() {
    if (!setUpGameWorld()) return nullptr;
    freshGameState();
    PvpManager::getInstance()->resetMatch();
    PvpManager::getInstance()->resetRound();
    PvpManager::getInstance()->thisName = "Ann";
    return SceneMultiplayer::create();
}

void settleOnlineAttackScene(eng::Scene* scene) {
    auto* director = eng::Director::getInstance();
    director->stepFrames(70);
    auto* online = dynamic_cast<SceneMultiplayer*>(scene);
    if (!online) return;
    // The quick game, the room, and the opponent's election number and start.
    online->onQuickGame();
    director->stepFrames(2);
    online->onPvpJoinRoom("room-1");
    online->onPvPStartGame("room-1");
    PvpManager::getInstance()->otherName = "Bob";
    online->onPvPMessageReceived(
        PvpMessage::writeText(dataType::FindServer, PvpMessage::packRecord(dataFindServer{0})));
    dataStart ready;
    ready.ready = 1;
    online->onPvPMessageReceived(PvpMessage::writeText(dataType::Start, PvpMessage::packRecord(ready)));
    // The round's intro, then the opponent's clearing move: this side is the
    // server (the lower number was the opponent's), so the client's lines.
    director->stepFrames(170);
    dataScore score;
    score.clientScore = 10;
    score.clientLines = 1;
    online->onPvPMessageReceived(PvpMessage::writeText(dataType::Score, PvpMessage::packRecord(score)));
    director->stepFrames(3);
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
