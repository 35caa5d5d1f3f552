// Pictures are saved like every other file: the new PNG is complete in a
// temporary file before it replaces the old one, so a process killed while
// it saves a screenshot leaves the old picture or the new one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/render_fixture.h"

using namespace eng;
using render_test::scratchDir;

namespace {

class PngSaveTest : public render_test::RenderTest {
protected:
    void TearDown() override {
        FileUtils::setWriteHookForTests(nullptr);
        RenderTest::TearDown();
    }
};

// The size of the PNG at path, 0 x 0 when it does not load.
std::pair<int, int> pictureSize(const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return {0, 0};
    std::pair<int, int> size{s->w, s->h};
    SDL_FreeSurface(s);
    return size;
}

}  // namespace

TEST_F(PngSaveTest, FramesAndRenderTexturesReplaceTheirPictureAtomically) {
    FileUtils::getInstance()->setWritablePath(scratchDir());
    auto rt = RenderTexture::create(40, 30);
    ASSERT_TRUE(rt);
    struct Saver {
        const char* what;
        std::string path;
        std::function<bool()> save;
        std::pair<int, int> size;
    } savers[] = {
        {"frame",
         scratchDir() + "frame.png",
         [&] { return renderer->saveToPNG(scratchDir() + "frame.png"); },
         {640, 1136}},
        {"render texture", scratchDir() + "rt.png", [&] { return rt->saveToFile("rt.png"); }, {40, 30}},
    };
    for (const Saver& saver : savers) {
        SCOPED_TRACE(saver.what);
        FileUtils::getInstance()->writeStringToFile("the old picture", saver.path);
        std::vector<std::string> replaced;
        FileUtils::setWriteHookForTests([&](const std::string& temp, const std::string& target) {
            replaced.push_back(target);
            // At the last moment before the rename: the new picture is whole
            // beside the target, and the target is still the old file.
            EXPECT_EQ(pictureSize(temp), saver.size);
            EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(target), "the old picture");
        });
        ASSERT_TRUE(saver.save());
        FileUtils::setWriteHookForTests(nullptr);
        EXPECT_EQ(replaced, std::vector<std::string>{saver.path});
        EXPECT_EQ(pictureSize(saver.path), saver.size);
    }
}

TEST_F(PngSaveTest, AFailedPictureWriteIsReportedAndRemembered) {
    std::string path = scratchDir() + "no/such/folder/shot.png";
    FileUtils::getInstance()->clearFailedWrites();
    EXPECT_FALSE(renderer->saveToPNG(path));
    auto failed = FileUtils::getInstance()->getFailedWrites();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].path, path);
    FileUtils::getInstance()->clearFailedWrites();
}
