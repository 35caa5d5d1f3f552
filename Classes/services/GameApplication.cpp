#include "services/GameApplication.h"

#include <chrono>
#include <string>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/file_utils.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture.h"
#include "Lib/AnimationLoader.h"
#include "services/GameDataManager.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/UserDefaultEnc.h"
#include "services/host/AdmobHelper.h"
#include "services/FirstScene.h"

namespace {
const eng::Size kDesignSize(640, 1136);
// Owns only the instance made by gameApplicationStart; g_current merely points at the latest
// instance, whoever owns it.
std::unique_ptr<GameApplication> g_owner;
GameApplication* g_current = nullptr;

// Set anew at the top of each launch, so it must be assigned before the first logStep or the times
// mean nothing.
std::chrono::steady_clock::time_point g_launchStart;

// One line per launch step, with the time since the launch began.
void logStep(int n, const char* what) {
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_launchStart).count();
    eng::log("cpp GameApplication launch %d %s (%.1f ms)", n, what, ms);
}

// Leading decimal digits only; no digits give 0.
int leadingInt(const std::string& s) {
    int v = 0;
    size_t i = 0;
    bool neg = false;
    // One sign is accepted: "-12" gives -12, "+3x" gives 3, and "-" alone gives 0.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        // Stopping here keeps v within a 32-bit int: at most 100000000 enters another round, which
        // yields at most 1000000009. Further digits are ignored.
        if (v > 100000000) break;
    }
    return neg ? -v : v;
}
}  // namespace

namespace {
// The six sprite sheets the launch loads.
const std::vector<std::string> kSpriteSheets = {"tarvolin_0.plist",          "tarvolin_1.plist",
                                                "block_classic_new_0.plist", "block_classic_new_1.plist",
                                                "block_classic_new_2.plist", "update_new.plist"};
}  // namespace

GameApplication::GameApplication() { g_current = this; }

GameApplication::~GameApplication() {
    // Pictures still loading from before the launch are waited for.
    eng::TextureCache::getInstance()->finishLoading();
    UserDefaultEnc::getInstance()->storingAllStringMap();
    if (g_current == this) g_current = nullptr;
}

GameApplication* GameApplication::current() { return g_current; }

const std::vector<std::string>& GameApplication::searchPaths() {
    static const std::vector<std::string> paths{"images", "languages", "packer_plists", "fonts"};
    return paths;
}

namespace {
const char* const kAnimationFiles[] = {"eff_bomb.xml", "eff_nuclear.xml", "eff_gift_box.xml"};
}  // namespace

const std::vector<std::string>& GameApplication::requiredAssets() {
    static const std::vector<std::string> entries = [] {
        std::vector<std::string> list = searchPaths();
        // The level files (the first start needs their package count) and
        // the language list, then what the launch loads from the sheets'
        // folder, where the asset tree keeps them.
        list.push_back("lvs");
        list.push_back("lvs/tarvolin.puzzle.info.plist");
        list.push_back("languages/lgmeta.json");
        for (const std::string& file : kSpriteSheets) list.push_back("packer_plists/" + file);
        for (const char* file : kAnimationFiles) list.push_back(std::string("packer_plists/") + file);
        return list;
    }();
    return entries;
}

void GameApplication::initGLContextAttrs() {
    eng::GLContextAttrs attrs;
    attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    eng::Application::setGLContextAttrs(attrs);
}

void GameApplication::applicationWillLaunch() {
    eng::FileUtils::getInstance()->setSearchPaths(searchPaths());
    eng::SpriteFrameCache::getInstance()->preloadSheetsInBackground(kSpriteSheets);
}

bool GameApplication::applicationDidFinishLaunching() {
    g_launchStart = std::chrono::steady_clock::now();
    auto* director = eng::Director::getInstance();
    if (!director->hasView()) director->createView("TarvolinBattle");
    logStep(1, "view");
    director->setDisplayStats(false);
    logStep(2, "stats off");
    director->setAnimationInterval(1.0 / 60);
    logStep(3, "60 frames a second");
    // The whole design area shows in every window: 1136 points high and wider
    // in a window wider than 640:1136, 640 wide and taller in a narrower one.
    director->setDesignResolutionSize(kDesignSize.width, kDesignSize.height, eng::ResolutionPolicy::EXPAND);
    logStep(4, "design resolution");
    eng::FileUtils::getInstance()->setSearchPaths(searchPaths());
    logStep(5, "search paths");
    GameDataManager::getInstance()->openDataLocal();
    logStep(6, "player record");
    MultiLanguageManager::getInstance()->loadLanguageMetaData();
    logStep(7, "language list");
    MultiLanguageManager::getInstance()->reloadPuzzleLanguage();
    logStep(8, "puzzle texts");
    LanguageManager::getInstance();
    logStep(9, "ui texts");
    // One default listener for the process, never freed: it stays valid
    // after screens have replaced it in the slot.
    static MyAdmobListener* const defaultAdListener = new MyAdmobListener();
    AdmobHelper::getInstance()->setListener(defaultAdListener);
    logStep(10, "default ad listener");
    loadGameSpriteSheets();
    logStep(11, "sprite sheets");
    loadGameAnimations();
    logStep(12, "animations");
    int step = leadingInt(UserDefaultEnc::getInstance()->getStringForKey("key_tutorialstep", "0"));
    logStep(13, step == 3 ? "first scene: main menu" : "first scene: tutorial");
    eng::RefPtr<eng::Scene> scene = step == 3 ? createMainMenuScene() : createTutorialScene();
    if (scene) director->runWithScene(scene);
    logStep(14, scene ? "running" : "no first scene");
    logStep(15, "done");
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    eng::log("cpp GameApplication applicationDidEnterBackground");
    eng::Director::getInstance()->stopAnimation();
    // This only puts the record into the settings cache, so the write of the whole cache has to
    // follow it; in the opposite order the device would keep the previous record.
    GameDataManager::getInstance()->saveDataLocal();
    UserDefaultEnc::getInstance()->storingAllStringMap();
    eng::AudioEngine::pauseAll();
}

void GameApplication::applicationSaveChanges() {
    // Screens change the record in place and put it into the cache at
    // moments of their own (a best score mid-game, a hint spent): the
    // record as it stands now is the one to keep.
    GameDataManager::getInstance()->saveDataLocalIfChanged();
    auto* store = UserDefaultEnc::getInstance();
    if (store->hasUnstoredChanges()) store->storingAllStringMap();
}

void GameApplication::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
    eng::AudioEngine::resumeAll();
}

void loadGameSpriteSheets() {
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFiles(kSpriteSheets);
}

void loadGameAnimations() {
    for (const char* file : kAnimationFiles) AnimationLoader::getInstance()->loadAnimations(file);
}

void gameApplicationStart() {
    eng::logPrint(eng::LogPriority::Debug, "main", "tarvolin: creating the application object");
    std::unique_ptr<GameApplication> old = std::move(g_owner);
    g_owner = std::make_unique<GameApplication>();
    // The old object goes last, when the new one is both owned and current; its destructor still
    // writes the settings.
    old.reset();
}

// Does nothing when no object is owned; one handed out by createGameApplication is not affected.
void gameApplicationStop() { g_owner.reset(); }

std::unique_ptr<eng::Application> createGameApplication() {
    // The base class is private, so the pointer conversion has to happen here, inside the friend
    // function; std::make_unique's result could not be converted.
    return std::unique_ptr<eng::Application>(new GameApplication());
}
