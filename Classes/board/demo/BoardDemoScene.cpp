/*
 * Draws the board pictures pixel by pixel and runs a three-piece game on a TableCom. init
 * registers the pictures first, puts the table on a layer, connects its callbacks and ends with
 * restart, which sets a fresh board and fills the tray. From then on the table drives the scene:
 * points arrive through the score callback, a used-up tray leads to refillTray, and a lack of
 * moves leads to onOutOfMoves. The gameOver flag joins one round to the next, since the tap
 * listener acts only while it is set and restart clears it.
 */
#include "board/demo/BoardDemoScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/engine.h"
#include "engine/render/layer_color.h"
#include "services/EngineSeams.h"

namespace {

// Tile colours 1 to 8 ("tile_0.png" to "tile_7.png").
const eng::Color3B kPalette[8] = {{0xE6, 0x9F, 0x00}, {0x56, 0xB4, 0xE9}, {0x00, 0x9E, 0x73},
                                  {0xF0, 0xE4, 0x42}, {0x00, 0x72, 0xB2}, {0xD5, 0x5E, 0x00},
                                  {0xCC, 0x79, 0xA7}, {0x9A, 0x9A, 0x9A}};

// A picture as BGRA bytes, drawn pixel by pixel (y down from the top).
struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    Canvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_ * 4, 0) {}
    void set(int x, int y, eng::Color3B c, float a) {
        // No range check is made, so x must be below w and y below h. Rows follow each other
        // without padding: on a 56 wide canvas pixel (2, 1) starts at byte (56 + 2) * 4 = 232.
        uint8_t* p = &px[(size_t(y) * w + x) * 4];
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
        p[3] = uint8_t(std::clamp(a, 0.f, 1.f) * 255.f + 0.5f);
    }
    void registerAs(const std::string& name) {
        auto tex = eng::Texture2D::createWithBGRA(px.data(), px.size(), w, h);
        if (!tex) return;
        auto frame = eng::SpriteFrame::create(tex, eng::Rect(0, 0, float(w), float(h)), false, eng::Vec2(),
                                              eng::Size(float(w), float(h)));
        eng::SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
    }
};

// Coverage of a rounded rectangle of the canvas size at pixel (x, y).
float roundedCoverage(int x, int y, int w, int h, float radius) {
    // Clamping finds the point nearest the pixel centre in the rectangle shrunk by the radius, and
    // the distance to it decides the coverage, with a one pixel soft edge. For size 56 and radius
    // 10.08, pixel (0, 28) is 9.58 away and gets 1, while corner pixel (0, 0) is about 13.5 away
    // and gets 0. The radius must not exceed half of either side, or the clamp bounds would cross.
    float cx = std::clamp(x + 0.5f, radius, w - radius);
    float cy = std::clamp(y + 0.5f, radius, h - radius);
    float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
    return std::clamp(radius - d + 0.5f, 0.f, 1.f);
}

// A factor from 1 up blends towards white, reached at 2, and one below 1 scales towards black. A
// channel of 86 becomes 128 at 1.25 and 60 at 0.7.
eng::Color3B shade(eng::Color3B c, float f) {
    auto ch = [f](uint8_t v) {
        float out = f >= 1 ? v + (255 - v) * (f - 1) : v * f;
        return uint8_t(std::clamp(out, 0.f, 255.f));
    };
    return {ch(c.r), ch(c.g), ch(c.b)};
}

void drawTile(const std::string& name, eng::Color3B base, int mark) {
    const int n = 56;
    Canvas cv(n, n);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            float a = roundedCoverage(x, y, n, n, n * 0.18f);
            if (a <= 0) continue;
            // Glossy top, darker bottom edge.
            float f = y < n * 0.45f ? 1.0f + 0.25f * (1 - y / (n * 0.45f)) : 1.0f;
            if (y > n - 7) f = 0.7f;
            eng::Color3B c = shade(base, f);
            // A small mark per colour, so colours never depend on hue alone.
            float dx = x - n / 2 + 0.5f, dy = y - n / 2 + 0.5f;
            bool inMark = false;
            switch (mark) {
                case 0:
                    inMark = dx * dx + dy * dy < 36;
                    break;
                case 1:
                    inMark = std::abs(std::hypot(dx, dy) - 7) < 2;
                    break;
                case 2:
                    inMark = dy < 6 && dy > -6 && std::abs(dx) < (dy + 6) * 0.6f;
                    break;
                case 3:
                    inMark = std::abs(dx) < 5 && std::abs(dy) < 5;
                    break;
                case 4:
                    inMark = std::abs(dx) + std::abs(dy) < 7;
                    break;
                case 5:
                    inMark = (std::abs(dx) < 2 && std::abs(dy) < 7) || (std::abs(dy) < 2 && std::abs(dx) < 7);
                    break;
                case 6:
                    inMark = std::abs(dy) < 2.5f && std::abs(dx) < 8;
                    break;
                default:
                    inMark = std::abs(dx) + std::abs(dy) < 8 && (std::abs(dx) < 2 || std::abs(dy) < 2);
                    break;
            }
            if (inMark) c = shade(base, 0.72f);
            cv.set(x, y, c, a);
        }
    }
    cv.registerAs(name);
}

void drawPlate(const std::string& name) {
    const int n = 56;
    Canvas cv(n, n);
    const eng::Color3B plate{0x1B, 0x1F, 0x4A};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float a = roundedCoverage(x - 1, y - 1, n - 2, n - 2, 9) * 0.85f;
            if (x == 0 || y == 0 || x == n - 1 || y == n - 1) a = 0;
            // A soft inner shadow along the top edge.
            float f = y < 8 ? 0.7f + 0.3f * y / 8.f : 1.0f;
            cv.set(x, y, shade(plate, f), a);
        }
    cv.registerAs(name);
}

void drawStrip(const std::string& name) {
    // Upright strip on the left side of a cell: light outer edge.
    const int w = 12, h = 56;
    Canvas cv(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) cv.set(x, y, shade({0x5C, 0x63, 0xC8}, 0.7f + 0.05f * x), 0.9f);
    cv.registerAs(name);
}

void drawCorner(const std::string& name, bool inner) {
    const int n = 16;
    Canvas cv(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Distance from the bottom left pixel. The outer corner fills the quarter disc below
            // 16, the inner one fills what lies beyond 11, so pixel (15, 0) at about 21 is drawn
            // only for the inner corner.
            float d = std::hypot(float(x), float(n - 1 - y));
            float a = inner ? (d > n - 5 ? 0.9f : 0.f) : (d < n ? 0.9f : 0.f);
            cv.set(x, y, shade({0x5C, 0x63, 0xC8}, 0.9f), a);
        }
    cv.registerAs(name);
}

}  // namespace

void BoardDemoScene::ensureBoardFrames() {
    auto* cache = eng::SpriteFrameCache::getInstance();
    for (int i = 0; i < 8; ++i) {
        std::string name = tileFrameName(i);
        // Each name is tested alone, so a partly loaded set is completed and the loaded pictures
        // are kept.
        if (!cache->hasSpriteFrame(name)) drawTile(name, kPalette[i], i);
    }
    if (!cache->hasSpriteFrame("tile_board.png")) drawPlate("tile_board.png");
    if (!cache->hasSpriteFrame("board_body.png")) drawStrip("board_body.png");
    if (!cache->hasSpriteFrame("board_coner.png")) drawCorner("board_coner.png", false);
    if (!cache->hasSpriteFrame("board_coner_in.png")) drawCorner("board_coner_in.png", true);
}

eng::RefPtr<BoardDemoScene> BoardDemoScene::create() {
    return eng::makeRef<BoardDemoScene>();
}

bool BoardDemoScene::init() {
    if (!eng::Scene::init()) return false;
    ensureBoardFrames();
    eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    eng::Vec2 origin = eng::Director::getInstance()->getVisibleOrigin();

    if (auto bg = eng::LayerColor::create(eng::Color4B(0x1E, 0x1B, 0x4B, 255))) addChild(bg, -1);

    auto layer = eng::Layer::create();
    addChild(layer, 0);
    table = TableCom::create(TableMatrix::createFilled());
    // Without a table the scene cannot run, so init fails here; a missing label only loses its
    // text, as each use tests for it.
    if (!table) return false;
    layer->addComponent(table);
    table->setCurrentGameMode(GAME_MODE_CLASSIC);
    table->setOnIncreaseScore([this](int points) {
        score += points;
        showScore();
    });
    table->setOnAllBlocksInBoard([this](bool) { refillTray(true); });
    table->setOnOutOfMove([this] { onOutOfMoves(); });

    scoreLabel = eng::Label::createWithSystemFont("0", "", 56);
    if (scoreLabel) {
        scoreLabel->setPosition(origin + eng::Vec2(vs.width / 2, vs.height - 110));
        addChild(scoreLabel, 5);
    }
    messageLabel = eng::Label::createWithSystemFont("Out of moves - tap to play again", "", 30);
    if (messageLabel) {
        messageLabel->setPosition(origin + eng::Vec2(vs.width / 2, vs.height - 190));
        messageLabel->setVisible(false);
        addChild(messageLabel, 5);
    }

    // After out of moves, a tap anywhere starts over.
    auto listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](eng::Touch*, eng::Event*) { return gameOver; };
    listener->onTouchEnded = [this](eng::Touch*, eng::Event*) {
        if (gameOver) restart();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                               layer);

    restart();
    return true;
}

void BoardDemoScene::restart() {
    // A tray that fitted nowhere may have left its delayed message waiting, and it would otherwise
    // end the new game.
    unschedule("demo_tray_out_of_moves");
    gameOver = false;
    score = 0;
    if (messageLabel) messageLabel->setVisible(false);
    showScore();
    table->addBoard(BoardCom::createBoardMatrixForDefaultBoard());
    // The three pieces are made once and reused by later games. Their first matrices are
    // placeholders that refillTray replaces at once, after the new board is in place for its fit
    // tests.
    if (table->getBlocks().empty()) {
        for (int i = 0; i < 3; ++i)
            table->addBlock(BlockCom::createTableMatrixForBlock(BLOCK_SINGLE, 2, 0, 0, -1));
    }
    refillTray(true);
}

void BoardDemoScene::refillTray(bool slideIn) {
    eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    bool anyFits = false;
    const auto& blocks = table->getBlocks();
    for (int i = 0; i < int(blocks.size()); ++i) {
        BlockCom* piece = blocks[i];
        int shape = eng::randomInt(2, 10);
        int color = eng::randomInt(2, 8);
        eng::Node* node = piece->getOwner();
        // A slide still running from an earlier tray would go on moving the node away from its new
        // place.
        node->stopAllActions();
        node->setPosition(eng::Vec2::ZERO);
        piece->changeMatrix(BlockCom::createTableMatrixForBlock(shape, color, 0, 0, -1));
        piece->setId(i);
        piece->setIsReadyToRelease(false);
        piece->getRenderer()->setScale(0.5f);
        bool fits = table->checkBlockCanPlaceInBoard(piece, false);
        piece->blurRenderer(!fits);
        anyFits = anyFits || fits;
        eng::Vec2 r = piece->getRenderer()->getPosition();
        // Subtracting the renderer's offset puts the drawn piece, not its node, on the slot. With
        // a width of 720, piece 0 and an offset of (30, 40), the slot is (170, 200) and the node
        // goes to (140, 160).
        eng::Vec2 place(vs.width / 2 + (i - 1) * 190.f - r.x, 200 - r.y);
        piece->setStartPosOwner(place);
        if (slideIn) {
            node->setPosition(place + eng::Vec2(vs.width, 0));
            node->runAction(eng::EaseExponentialOut::create(eng::MoveTo::create(1.0f, place)));
        } else {
            node->setPosition(place);
        }
    }
    table->setEnableTouchEventBlocks(anyFits);
    // The delay matches the one second slide, so the pieces arrive before the message shows. The
    // key lets restart cancel it.
    if (!anyFits)
        scheduleOnce([this](float) { onOutOfMoves(); }, slideIn ? 1.0f : 0.f, "demo_tray_out_of_moves");
}

void BoardDemoScene::showScore() {
    if (scoreLabel) scoreLabel->setString(std::to_string(score));
}

// Reached from the table's callback and from the delayed call in refillTray. Setting the flag is
// what lets the tap listener take touches.
void BoardDemoScene::onOutOfMoves() {
    gameOver = true;
    if (messageLabel) messageLabel->setVisible(true);
}
