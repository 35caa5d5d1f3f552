// Every shipped puzzle level as it opens, in the window shapes the game
// supports: its pieces wait in a tidy tray under the board, in one or two
// rows round the middle, apart from each other, and neither they nor the
// places a finger takes them at come near the HUD's buttons.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "scene_fixture.h"

using namespace scenetest;

namespace {

struct Shape {
    const char* name;
    float width, height;
    eng::ResolutionPolicy policy;
};

// The design shape; a 9:20 phone, whose visible area is 640 wide and taller
// than the design; a wide desktop window.
const Shape kShapes[] = {{"640x1136", 640, 1136, eng::ResolutionPolicy::FIXED_HEIGHT},
                         {"640x1422", 640, 1422, eng::ResolutionPolicy::FIXED_WIDTH},
                         {"1400x1136", 1400, 1136, eng::ResolutionPolicy::FIXED_HEIGHT}};

struct Box {
    float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
    void add(const eng::Vec2& p) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    void add(const Box& b) {
        add(eng::Vec2(b.left, b.bottom));
        add(eng::Vec2(b.right, b.top));
    }
    bool empty() const { return left > right; }
    bool overlaps(const Box& o) const {
        return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
    float middleX() const { return (left + right) / 2; }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.left << ".." << b.right << " x " << b.bottom << ".." << b.top << "]";
}

// The node's own picture in window points.
Box boxOf(const eng::Node* node) {
    Box b;
    const eng::Size s = node->getContentSize();
    for (eng::Vec2 corner : {eng::Vec2(0, 0), eng::Vec2(s.width, 0), eng::Vec2(0, s.height),
                             eng::Vec2(s.width, s.height)})
        b.add(node->convertToWorldSpace(corner));
    return b;
}

bool shown(const eng::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// Every shown sprite at or below the node.
Box picturesOf(const eng::Node* node) {
    Box b;
    if (!node || !node->isVisible()) return b;
    if (dynamic_cast<const eng::Sprite*>(node)) b.add(boxOf(node));
    for (const eng::Node* child : node->getChildren()) {
        Box c = picturesOf(child);
        if (!c.empty()) b.add(c);
    }
    return b;
}

class LevelTrays : public SceneTest, public ::testing::WithParamInterface<Shape> {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (IsSkipped()) return;
        const Shape& s = GetParam();
        eng::Director::getInstance()->setFrameSize(s.width, s.height);
        eng::Director::getInstance()->setDesignResolutionSize(640, 1136, s.policy);
        renderer = eng::OffscreenRenderer::create(int(s.width), int(s.height));
        ASSERT_TRUE(renderer);
        eng::Director::getInstance()->setRenderer(renderer.get());
        folder = std::string(TARVOLIN_BIN_DIR) + "/../gameplay_png/trays/";
        std::filesystem::create_directories(folder);
    }
    // A picture of the level as it opens, to be looked at.
    void save(int package, int level) {
        eng::Director::getInstance()->drawScene(true);
        EXPECT_TRUE(renderer->saveToPNG(folder + "level_" + std::to_string(package + 1) + "_" +
                                        std::to_string(level + 1) + "_" + GetParam().name + ".png"));
    }
    void TearDown() override {
        eng::Director::getInstance()->setFrameSize(640, 1136);
        eng::Director::getInstance()->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::FIXED_HEIGHT);
        SceneTest::TearDown();
        renderer.reset();
    }

    std::unique_ptr<eng::OffscreenRenderer> renderer;
    std::string folder;
};

}  // namespace

TEST_P(LevelTrays, EveryShippedLevelOpensWithItsPiecesInATidyTrayClearOfTheHud) {
    answer(AdmobHelper::kClassName, "IsRewardLoaded", true);
    ASSERT_NE(startPuzzle(0, 0), nullptr);
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    const eng::Vec2 origin = eng::Director::getInstance()->getVisibleOrigin();
    const float middle = origin.x + visible.width / 2;

    // What the HUD puts near the tray: its three buttons with the hint's
    // badge and price, and the pause button.
    std::vector<std::pair<std::string, Box>> hudBoxes;
    for (auto [name, node] : {std::pair<const char*, eng::Node*>{"replay", hud()->getReplayButton()},
                              {"video", hud()->getVideoButton()},
                              {"hint", hud()->getHintButton()},
                              {"pause", hud()->getPauseButton()},
                              {"free hints", hud()->getHintCountLabel()->getParent()},
                              {"price", hud()->getPriceLabel()}}) {
        ASSERT_NE(node, nullptr) << name;
        hudBoxes.push_back({name, boxOf(node)});
    }
    const float cell = 56;

    auto* store = PuzzleStoringManager::getInstance();
    int levels = 0;
    for (int p = 0; p < store->getTotalPackages(); ++p)
        for (int l = 0; l < store->getTotalLevelsOfPackage(p); ++l) {
            SCOPED_TRACE("level " + std::to_string(p + 1) + ":" + std::to_string(l + 1));
            GameManager::getInstance()->setCurrentPackage(p);
            GameManager::getInstance()->setCurrentLevel(l);
            scene->replaceGame(false);
            frames(2);
            ++levels;
            if ((p == 0 && l == 0) || (p == 5 && (l == 1 || l == 2 || l == 8))) save(p, l);
            const Box board = picturesOf(table()->getBoard()->getBoardNode());
            ASSERT_FALSE(board.empty());

            std::vector<Box> pictures;
            std::vector<bool> flat;
            for (BlockCom* piece : table()->getBlocks()) {
                Box picture, touch;
                int tiles = 0;
                for (auto& [key, tile] : piece->getCells()) {
                    if (!tile || !tile->getTileSprite() || !shown(tile->getTileSprite())) continue;
                    ++tiles;
                    const Box b = boxOf(tile->getTileSprite());
                    picture.add(b);
                    // A finger takes the piece within half a cell of a tile's middle.
                    const eng::Vec2 at = tile->getOwner()->getParent()->convertToWorldSpace(
                        tile->getOwner()->getPosition());
                    touch.add(at - eng::Vec2(cell / 2, cell / 2));
                    touch.add(at + eng::Vec2(cell / 2, cell / 2));
                }
                ASSERT_GT(tiles, 0);
                // Waiting pieces show at half size: five tiles at most in a line.
                EXPECT_LE(std::max(picture.right - picture.left, picture.top - picture.bottom), 5 * cell / 2);
                for (const auto& [name, button] : hudBoxes) {
                    EXPECT_FALSE(touch.overlaps(button)) << "a piece taken at " << touch << " under the " << name
                                                         << " button " << button;
                }
                EXPECT_LT(picture.top, board.bottom) << "piece " << picture << " under the board " << board;
                EXPECT_GE(picture.left, origin.x);
                EXPECT_LE(picture.right, origin.x + visible.width);
                EXPECT_GE(picture.bottom, origin.y);
                pictures.push_back(picture);
                flat.push_back(picture.top - picture.bottom < cell + 1);
            }
            Box tray;
            for (size_t i = 0; i < pictures.size(); ++i) {
                tray.add(pictures[i]);
                for (size_t j = i + 1; j < pictures.size(); ++j)
                    EXPECT_FALSE(pictures[i].overlaps(pictures[j])) << pictures[i] << " and " << pictures[j];
            }
            // The tray stands round the middle (a piece's place moves in
            // whole cells, half a cell at half size).
            EXPECT_LE(std::fabs(tray.middleX() - middle), cell * 0.75f) << "tray " << tray;
            // Flat pieces (one or two cells high) stand in one or two rows:
            // their lower edges fall into at most two bands of half a cell.
            std::vector<float> bottoms;
            for (size_t i = 0; i < pictures.size(); ++i)
                if (flat[i]) bottoms.push_back(pictures[i].bottom);
            std::sort(bottoms.begin(), bottoms.end());
            int rows = 0;
            float rowStart = -1e9f;
            for (float b : bottoms)
                if (b > rowStart + cell / 2 + 1) {
                    ++rows;
                    rowStart = b;
                }
            EXPECT_LE(rows, 2);
        }
    EXPECT_EQ(levels, 72);
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, LevelTrays, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), 'x', '_');
                             return "Window" + n;
                         });
