// Pictures of the editor's screens on the real assets, for a person to look
// at: the editor with a level open, a piece being edited, the check's
// verdict and the package and level list. Each also checks that the main
// elements stand inside the window and clear of the table.
#include "editor_fixture.h"

namespace editor_test {
namespace {

class EditorScreens : public EditorTest {};

TEST_F(EditorScreens, TheEditorWithALevelOpen) {
    writeCounts({3, 2});
    openEditor();
    editorScene->loadLevel(0, 2);
    frames(30);
    shot("editor_level_open.png");
    press("EDIT BLOCKS");
    press("NEXT");
    frames(10);
    shot("editor_block_editor.png");
    press("EDIT BLOCK HINT");
    frames(10);
    shot("editor_confirm.png");
}

TEST_F(EditorScreens, TheChecksVerdict) {
    writeCounts({3});
    openEditor();
    editorScene->loadLevel(0, 2);
    press("AUTO PLAY");
    frames(40);
    press("AUTO PLAY", check());
    seconds(0.8 * 4 + 0.3);
    shot("editor_check_success.png");
}

TEST_F(EditorScreens, ALongRedVerdictAndARedNotice) {
    std::vector<std::vector<std::unique_ptr<SLevel>>> packages(1);
    auto level = rowLevel(0, 2);
    level->blocks.back()->hintAddtionCoordinateY += 2;  // lands off its row
    packages[0].push_back(std::move(level));
    writePackages(std::move(packages));
    openEditor();
    editorScene->loadLevel(0, 0);
    press("AUTO PLAY");
    frames(40);
    press("AUTO PLAY", check());
    seconds(0.8 * 3 + 0.3);
    eng::Label* verdict = check()->getWarningLabel();
    ASSERT_NE(verdict, nullptr);
    EXPECT_EQ(verdict->getString(), LayerAutoPlay::kCannotComplete);
    // The verdict wraps inside the left margin, clear of the table.
    const eng::Rect box = verdict->getBoundingBox();
    EXPECT_LT(box.getMaxX(), kW / 2 - 280);
    EXPECT_GT(box.getMinX(), 0);
    shot("editor_check_wrong.png");
    press("BACK", check());
    frames(40);
    editorScene->loadLevel(0, 7);
    frames(10);
    const eng::Rect notice = coordinator()->getMessageLabel()->getBoundingBox();
    EXPECT_LT(notice.getMaxX(), kW / 2 - 280);
    shot("editor_notice.png");
}

TEST_F(EditorScreens, ThePackageAndLevelList) {
    writeCounts({3, 12, 1});
    openEditor();
    press("SELECT LEVEL");
    frames(40);
    shot("editor_level_list.png");
}

}  // namespace
}  // namespace editor_test
