// The node-tree dump: world positions and sizes, displayed opacity, sprite
// and label fields, components and child order.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/core/component.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "platform/desktop/app/tree_dump.h"

using namespace eng;

namespace {

// Resets the one shared Director before and after each test, so a scene run by one test, as the
// first one does, is not still there when the next begins.
class TreeDumpTest : public ::testing::Test {
protected:
    void SetUp() override { Director::getInstance()->reset(); }
    void TearDown() override { Director::getInstance()->reset(); }
};

// Returns a reference into the parsed document, so the document must outlive it. RapidJSON asserts
// when "children" is missing or k is out of range.
const rapidjson::Value& child(const rapidjson::Value& v, int k) { return v["children"][k]; }

}  // namespace

TEST_F(TreeDumpTest, NodesCarryWorldGeometryOpacityAndTheirKindsFields) {
    auto scene = Scene::create();
    auto parent = Node::create();
    parent->setName("board");
    parent->setTag(7);
    parent->setPosition(Vec2(100, 200));
    parent->setScale(2);
    parent->setOpacity(128);
    // Needed for the box's check below: the box sets no opacity of its own, and its expected 128
    // comes down from this parent.
    parent->setCascadeOpacityEnabled(true);
    auto com = makeRef<Component>();
    com->setName("GridCom");
    parent->addComponent(com);
    scene->addChild(parent, 3);

    auto box = Node::create();
    box->setContentSize(Size(10, 20));
    box->setAnchorPoint(Vec2(0.5f, 0.5f));
    box->setPosition(Vec2(5, 5));
    parent->addChild(box, -2);

    // One opaque white pixel in memory, so the sprite needs no image file.
    uint8_t px[4] = {255, 255, 255, 255};
    auto tex = Texture2D::createWithBGRA(px, 4, 1, 1);
    auto sprite = Sprite::createWithTexture(tex);
    ASSERT_TRUE(sprite);
    parent->addChild(sprite, -2);  // same z: after box, in insertion order
    auto label = Label::createWithTTF("Score 10", "", 24);
    ASSERT_TRUE(label);
    scene->addChild(label);
    Director::getInstance()->runWithScene(scene);

    rapidjson::Document doc;
    // Parse copies the strings it keeps, so the temporary JSON text may go away after this
    // statement.
    doc.Parse(desktop::treeToJson(scene).c_str());
    ASSERT_FALSE(doc.HasParseError());
    EXPECT_STREQ(doc["type"].GetString(), "Scene");

    // Indexes follow the order of adding here: the board then the label under the scene, the box
    // then the sprite under the board.
    const auto& board = child(doc, 0);
    EXPECT_STREQ(board["type"].GetString(), "Node");
    EXPECT_STREQ(board["name"].GetString(), "board");
    EXPECT_DOUBLE_EQ(board["ax"].GetDouble(), 0);
    EXPECT_DOUBLE_EQ(board["ay"].GetDouble(), 0);
    EXPECT_EQ(board["tag"].GetInt(), 7);
    EXPECT_EQ(board["z"].GetInt(), 3);
    EXPECT_DOUBLE_EQ(board["x"].GetDouble(), 100);
    EXPECT_DOUBLE_EQ(board["y"].GetDouble(), 200);
    EXPECT_EQ(board["opacity"].GetInt(), 128);
    EXPECT_TRUE(board["visible"].GetBool());
    ASSERT_EQ(board["components"].Size(), 1u);
    EXPECT_STREQ(board["components"][0].GetString(), "GridCom");

    const auto& b = child(board, 0);
    EXPECT_EQ(b["z"].GetInt(), -2);
    // The position is that of the anchor point, not of the lower left corner, which would give x =
    // 100 + 2 * (5 - 5) = 100 and y = 200 + 2 * (5 - 10) = 190.
    EXPECT_DOUBLE_EQ(b["x"].GetDouble(), 110);  // 100 + 2 * 5 (anchor at the centre)
    EXPECT_DOUBLE_EQ(b["y"].GetDouble(), 210);
    // Sizes carry the parent's scale too: 10 * 2 wide and 20 * 2 high.
    EXPECT_DOUBLE_EQ(b["w"].GetDouble(), 20);
    EXPECT_DOUBLE_EQ(b["h"].GetDouble(), 40);
    EXPECT_DOUBLE_EQ(b["ax"].GetDouble(), 0.5);
    EXPECT_DOUBLE_EQ(b["ay"].GetDouble(), 0.5);
    EXPECT_EQ(b["opacity"].GetInt(), 128);  // cascaded

    const auto& s = child(board, 1);
    EXPECT_STREQ(s["type"].GetString(), "Sprite");
    // A field that does not apply is left out, not written empty.
    EXPECT_FALSE(s.HasMember("text"));

    const auto& l = child(doc, 1);
    EXPECT_STREQ(l["type"].GetString(), "Label");
    EXPECT_STREQ(l["text"].GetString(), "Score 10");
}

TEST_F(TreeDumpTest, RegisteredDescribersAddFieldsForTheirNodes) {
    // The describer picks its node by name and returns an empty list for others, which must add no
    // key to the second child.
    desktop::addNodeDescriber([](const Node& n) {
        std::vector<std::pair<std::string, std::string>> out;
        if (n.getName() == "button") out.push_back({"text", "PLAY"});
        return out;
    });
    auto scene = Scene::create();
    auto button = Node::create();
    button->setName("button");
    scene->addChild(button);
    scene->addChild(Node::create());
    rapidjson::Document doc;
    doc.Parse(desktop::treeToJson(scene).c_str());
    EXPECT_STREQ(child(doc, 0)["text"].GetString(), "PLAY");
    EXPECT_FALSE(child(doc, 1).HasMember("text"));
    // A null node gives valid JSON, so a caller can still parse the result.
    EXPECT_EQ(desktop::treeToJson(nullptr), "null\n");
}
