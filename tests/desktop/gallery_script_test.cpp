// The widget gallery in the desktop program's scripted headless mode: taps,
// typed text, a page swipe, a screenshot and a tree dump, as a person would
// check it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <rapidjson/document.h>

#include "support/read_file.h"
#include "engine/core/director.h"
#include "engine/ui/ui.h"
#include "platform/desktop/app/desktop_app.h"
#include "platform/desktop/app/tree_dump.h"
#include "support/gallery/gallery_app.h"

namespace {

using test_support::readFile;

// The first node of that name in the dumped tree; null when none.
const rapidjson::Value* findNode(const rapidjson::Value& n, const std::string& name) {
    if (n.HasMember("name") && n["name"].IsString() && name == n["name"].GetString()) return &n;
    if (n.HasMember("children") && n["children"].IsArray())
        for (const auto& c : n["children"].GetArray())
            if (const auto* f = findNode(c, name)) return f;
    return nullptr;
}

std::string field(const rapidjson::Value* n, const char* key) {
    if (!n || !n->HasMember(key)) return "<none>";
    const rapidjson::Value& v = (*n)[key];
    if (v.IsString()) return v.GetString();
    if (v.IsBool()) return v.GetBool() ? "true" : "false";
    if (v.IsInt()) return std::to_string(v.GetInt());
    return "<none>";
}

}  // namespace

TEST(GalleryScript, ScriptedRunTypesIntoTheFieldTurnsThePageAndSavesAShot) {
    eng::Director::getInstance()->reset();
    std::string out = std::string(TARVOLIN_BIN_DIR) + "/../ui_png/";
    std::filesystem::create_directories(out + "data");
    // Widgets tell the tree dump their texts and states.
    std::string script = out + "gallery.script";
    std::ofstream(script) << "# the widget gallery, played by hand\n"
                             "wait 0.2\n"
                             "tap 60 836\n"   // the empty check box
                             "tap 300 836\n"  // the empty text field
                             "text 42\n"
                             "key enter\n"
                             "drag 500 250 100 250 0.5\n"  // page 2 -> page 3
                             "wait 0.5\n"
                             "shot " +
                                 out +
                                 "ui_gallery_script.png\n"
                                 "tree " +
                                 out +
                                 "ui_gallery_tree.json\n"
                                 "quit\n";
    desktop::Options opt;
    opt.headless = true;
    opt.script = script;
    opt.dataDir = out + "data";
    ASSERT_EQ(desktop::runDesktop(opt, gallery::createGalleryApplication), 0);
    ASSERT_TRUE(std::filesystem::exists(out + "ui_gallery_script.png"));
    rapidjson::Document tree;
    tree.Parse(readFile(out + "ui_gallery_tree.json").c_str());
    ASSERT_TRUE(tree.IsObject());
    EXPECT_EQ(field(findNode(tree, "textfield"), "text"), "42");
    EXPECT_EQ(field(findNode(tree, "pageview"), "page"), "2");
    EXPECT_EQ(field(findNode(tree, "checkbox"), "selected"), "true");
    EXPECT_EQ(field(findNode(tree, "button"), "text"), "PLAY");
    eng::Director::getInstance()->reset();
}
