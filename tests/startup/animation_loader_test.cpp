// Named frame animations: the shipped files load and play; a file's later
// animation of a name wins; a damaged file loads what it can.
#include <gtest/gtest.h>

#include <fstream>

#include "Lib/AnimationLoader.h"
#include "Lib/CFAnimation.h"
#include "engine/core/scene.h"
#include "engine/render/animation.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "startup_fixture.h"

namespace {

// Fixture for the loader tests: it sets the search path for the shipped sheets and runs a scene,
// because actions on sprites advance only while their scene is running.
class AnimationLoaderTest : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        // A skip in the base SetUp() leaves just that function, so this one has to check for it
        // and return by itself.
        if (IsSkipped()) return;
        // Lets the tests name the shipped files without a folder, as in "eff_bomb.xml".
        eng::FileUtils::getInstance()->setSearchPaths({"packer_plists"});
        scene_ = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene_);
    }
    // Writes an animation file into the test's own folder and returns its full path. The stream is
    // a temporary that closes at the end of its statement, so the text is completely on disk
    // before a loader opens it.
    std::string writeXml(const std::string& name, const std::string& text) {
        std::string path = (dir_ / name).string();
        std::ofstream(path) << text;
        return path;
    }
    eng::RefPtr<eng::Scene> scene_;
};

}  // namespace

TEST_F(AnimationLoaderTest, TheShippedFilesLoadTheirThreeAnimations) {
    auto* loader = AnimationLoader::getInstance();
    for (const char* f : {"eff_bomb.xml", "eff_nuclear.xml", "eff_gift_box.xml"}) loader->loadAnimations(f);
    for (const char* name : {"effectbomb", "effectnuclear", "effectgiftbox"}) {
        eng::Animation* a = eng::AnimationCache::getInstance()->getAnimation(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_GE(a->getFrames().size(), 4u) << name;
        // Loading also logs each name behind a fixed row of arrows; an index of 0 or more means
        // the line was found.
        EXPECT_GE(logIndex(std::string(">>>>>>>>>>>>>>>>>>>>>>> ") + name), 0) << name;
    }
    EXPECT_EQ(loader->pathToPlists["eff_bomb.xml"].size(), 1u);
    EXPECT_EQ(loader->pathToAnimationNames["eff_gift_box.xml"].count("effectgiftbox"), 1u);
    // An unknown name gives a null pointer from both getters, so callers have to check before they
    // run the result.
    EXPECT_EQ(loader->getAnimate("no_such_animation"), nullptr);
    EXPECT_EQ(loader->getSequence("no_such_animation"), nullptr);
}

TEST_F(AnimationLoaderTest, AnAnimatePlaysItsFramesOnTheExpectedFramesAndKeepsTheLast) {
    auto* loader = AnimationLoader::getInstance();
    loader->loadAnimations("eff_bomb.xml");
    const Anime& record = loader->nameToAnime["effectbomb"];
    ASSERT_EQ(record.spriteFrames.size(), 10u);
    ASSERT_FLOAT_EQ(record.delay, 0.05f);  // three frames of 1/60 s each
    auto sprite = eng::Sprite::create();
    scene_->addChild(sprite);
    auto animate = loader->getAnimate("effectbomb");
    ASSERT_NE(animate, nullptr);
    sprite->runAction(animate);
    auto* frames = eng::SpriteFrameCache::getInstance();
    // Compares the sprite's current frame with the cached frame that the record names at this
    // index, by pointer and not by picture.
    auto shows = [&](int index) { return sprite->getSpriteFrame() == frames->getSpriteFrameByName(record.spriteFrames[index]); };
    // Two frames are 0.033 s, still inside the first 0.05 s. The checks avoid frames 3 and 6,
    // where the time falls right on a change and rounding would decide.
    eng::Director::getInstance()->stepFrames(2);
    EXPECT_TRUE(shows(0));
    eng::Director::getInstance()->stepFrames(2);  // frame 4: 0.067 s
    EXPECT_TRUE(shows(1));
    eng::Director::getInstance()->stepFrames(3);  // frame 7: 0.117 s
    EXPECT_TRUE(shows(2));
    // 37 frames in all are 0.617 s, past the 10 x 0.05 = 0.5 s of the animation. The action has
    // ended and removed itself, and the last picture stays.
    eng::Director::getInstance()->stepFrames(30);
    EXPECT_TRUE(shows(9));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimationLoaderTest, TwoAnimationsOfOneNameKeepTheLaterAndFlipsAreExact) {
    auto* loader = AnimationLoader::getInstance();
    // Loaded for its sheet: the file written below names frames of eff_bomb but no plist of its
    // own.
    loader->loadAnimations("eff_bomb.xml");
    std::string path = writeXml("twice.xml", R"(<animations>
        <animation><name>twice</name><delay>0.1s</delay><flipX>True</flipX>
            <spriteFrame>eff_bomb_01.png</spriteFrame></animation>
        <animation><name>twice</name><delay>  0.2</delay><flipX>true</flipX><flipY>1</flipY>
            <spriteFrame>eff_bomb_02.png</spriteFrame><spriteFrame>eff_bomb_03.png</spriteFrame></animation>
        </animations>)");
    loader->loadAnimations(path);
    const Anime& a = loader->nameToAnime["twice"];
    // The later animation replaces the earlier one instead of adding to it: the delay is 0.2 and
    // not 0.1, and there are two frames, not three.
    EXPECT_FLOAT_EQ(a.delay, 0.2f);
    EXPECT_TRUE(a.flipX);
    // The text has to be exactly "true"; a 1 leaves the flip off.
    EXPECT_FALSE(a.flipY);
    EXPECT_EQ(a.spriteFrames.size(), 2u);
    ASSERT_NE(eng::AnimationCache::getInstance()->getAnimation("twice"), nullptr);
    EXPECT_EQ(eng::AnimationCache::getInstance()->getAnimation("twice")->getFrames().size(), 2u);
}

TEST_F(AnimationLoaderTest, ADamagedFileLoadsWhatItReadAndLogsNoCrash) {
    auto* loader = AnimationLoader::getInstance();
    loader->loadAnimations("eff_bomb.xml");
    // The first animation is never closed and the text breaks off inside a tag, so the parser has
    // to refuse the file after it has already read a name, a delay and a frame.
    std::string path = writeXml("broken.xml", R"(<animations>
        <animation><name>partial</name><delay>abc</delay>
            <spriteFrame>eff_bomb_01.png</spriteFrame>
        <animation><name>cut</name><spriteFrame>eff_bomb_04.png</spri)");
    // Cleared so that the refusal found below can only come from the damaged file.
    logs_.clear();
    loader->loadAnimations(path);
    // The refusal names the file it came from.
    int refusal = logIndex("xml file " + path + " refused at line ");
    // front() on an empty list is undefined, so the failure message falls back to an empty string.
    EXPECT_GE(refusal, 0) << (logs_.empty() ? std::string() : logs_.front());
    // Has to stop the test when the record is missing: the operator[] below would add an empty
    // one, and the delay check would then look at a record the loader never made.
    ASSERT_EQ(loader->nameToAnime.count("partial"), 1u);
    // "abc" has no leading number, so the delay is 0; the animation is still built from the one
    // frame read.
    EXPECT_FLOAT_EQ(loader->nameToAnime["partial"].delay, 0.0f);
    EXPECT_NE(eng::AnimationCache::getInstance()->getAnimation("partial"), nullptr);
    EXPECT_EQ(loader->pathToPlists.count(path), 1u);

    // A file that can't be found still gets its entry by path, with an empty set of names.
    loader->loadAnimations((dir_ / "missing.xml").string());
    EXPECT_EQ(loader->pathToPlists.count((dir_ / "missing.xml").string()), 1u);
    EXPECT_TRUE(loader->pathToAnimationNames[(dir_ / "missing.xml").string()].empty());
}

TEST_F(AnimationLoaderTest, FreeingAPathDropsItsAnimationsAndAnUnknownPathNothing) {
    auto* loader = AnimationLoader::getInstance();
    loader->loadAnimations("eff_nuclear.xml");
    size_t before = loader->nameToAnime.size();
    // Freeing a path that was never loaded must not disturb the records of other files.
    loader->freeAnimations("never_loaded.xml");
    EXPECT_EQ(loader->nameToAnime.size(), before);
    loader->freeAnimations("eff_nuclear.xml");
    // Freeing undoes the three traces of a load: the record, the cached animation and the entry of
    // the path.
    EXPECT_EQ(loader->nameToAnime.count("effectnuclear"), 0u);
    EXPECT_EQ(eng::AnimationCache::getInstance()->getAnimation("effectnuclear"), nullptr);
    EXPECT_EQ(loader->pathToPlists.count("eff_nuclear.xml"), 0u);
}

TEST_F(AnimationLoaderTest, ALoopingAnimatedSpritePlaysAgainAndRestartsFromTheFirstFrame) {
    auto* loader = AnimationLoader::getInstance();
    loader->loadAnimations("eff_gift_box.xml");
    auto anim = CFAnimation::create("", "effectgiftbox", true);
    ASSERT_NE(anim, nullptr);
    scene_->addChild(anim);
    const Anime& record = loader->nameToAnime["effectgiftbox"];
    auto* first = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(record.spriteFrames.front());
    // Three full rounds and a little more. An animation that plays once would have finished by now
    // and have no running action left.
    eng::Director::getInstance()->stepSeconds(record.delay * record.spriteFrames.size() * 3 + 0.01);
    EXPECT_EQ(anim->getNumberOfRunningActions(), 1u);  // still looping
    anim->restart();
    eng::Director::getInstance()->stepFrames(1);
    EXPECT_EQ(anim->getSpriteFrame(), first);
    anim->stop();
    EXPECT_EQ(anim->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimationLoaderTest, SheetsLoadedTogetherGiveTheSameFramesAndReportAMissingOne) {
    auto* frames = eng::SpriteFrameCache::getInstance();
    // Empties the cache, so that the frames found below come from the calls in this test.
    frames->removeSpriteFrames();
    // One missing sheet makes the result false but doesn't stop the rest: the frame checked next
    // is there although the call reported a failure.
    EXPECT_FALSE(frames->addSpriteFramesWithFiles({"tarvolin_0.plist", "no_such_sheet.plist", "update_new.plist"}));
    EXPECT_TRUE(frames->hasSpriteFrame("tile_0.png"));
    EXPECT_TRUE(frames->addSpriteFramesWithFiles({"block_classic_new_2.plist", "tarvolin_1.plist"}));
    eng::SpriteFrame* f = frames->getSpriteFrameByName("eff_bomb_01.png");
    ASSERT_NE(f, nullptr);
    EXPECT_GT(f->getTexture()->getPixelsWide(), 0);
}

// Reads as far as the text is a plain decimal number: "1e-1x" gives 0.1, and "2e" gives 2 because
// the exponent has no digits. "nan", "inf" and "0x10", which strtof would accept, give 0, so a bad
// file can't bring in an endless delay.
TEST_F(AnimationLoaderTest, ADelayIsTheLeadingDecimalNumberAndAnythingElseGivesZero) {
    struct Case {
        const char* text;
        float delay;
    };
    auto* loader = AnimationLoader::getInstance();
    int n = 0;
    for (Case c : {Case{"0.25", 0.25f}, Case{"  0.5s", 0.5f}, Case{".5", 0.5f}, Case{"-0.5", -0.5f},
                   Case{"1e-1x", 0.1f}, Case{"2e", 2.0f}, Case{"abc", 0.0f}, Case{"nan", 0.0f},
                   Case{"inf", 0.0f}, Case{"infinity", 0.0f}, Case{"0x10", 0.0f}, Case{"", 0.0f}}) {
        // A new name for each case keeps a record from an earlier round from answering for this
        // one.
        std::string name = "delay" + std::to_string(n++);
        std::string path = writeXml(name + ".xml", "<animations><animation><name>" + name + "</name><delay>" +
                                                       c.text + "</delay></animation></animations>");
        loader->loadAnimations(path);
        ASSERT_EQ(loader->nameToAnime.count(name), 1u) << c.text;
        EXPECT_FLOAT_EQ(loader->nameToAnime[name].delay, c.delay) << c.text;
    }
}

TEST_F(AnimationLoaderTest, AnElementsTextIsReadWholeAcrossCharacterReferencesAndLineBreaks) {
    auto* loader = AnimationLoader::getInstance();
    // XML parsers may hand over an element's text in several pieces, split at references and line
    // breaks. The loader has to join them: "fx", "-" and "one" make one name, and "tr", "u" and
    // "e" make "true".
    std::string path = writeXml("refs.xml", "<animations><animation><name>fx&#45;one</name>"
                                            "<spriteFrame>a&amp;b.png</spriteFrame>"
                                            "<spriteFrame>two\nlines.png</spriteFrame>"
                                            "<flipX>tr&#117;e</flipX></animation></animations>");
    loader->loadAnimations(path);
    ASSERT_EQ(loader->nameToAnime.count("fx-one"), 1u);
    const Anime& a = loader->nameToAnime["fx-one"];
    // The record keeps frame names as written, line break included, although this file names no
    // sheet that could hold them.
    EXPECT_EQ(a.spriteFrames, (std::vector<std::string>{"a&b.png", "two\nlines.png"}));
    EXPECT_TRUE(a.flipX);
    EXPECT_EQ(loader->pathToAnimationNames[path], (std::set<std::string>{"fx-one"}));
}

// An element's text ends at its first child: neither "inner" nor "dropped" becomes part of the
// name.
TEST_F(AnimationLoaderTest, TextAfterAChildElementIsNotPartOfTheParentsText) {
    auto* loader = AnimationLoader::getInstance();
    std::string path = writeXml("child.xml", "<animations><animation><name>kept<b>inner</b>dropped</name>"
                                             "</animation></animations>");
    loader->loadAnimations(path);
    EXPECT_EQ(loader->nameToAnime.count("kept"), 1u);
}

TEST_F(AnimationLoaderTest, ASheetInASubFolderIsLoadedBesideTheAnimationFileAndFreedWithIt) {
    namespace fs = std::filesystem;
    auto* frames = eng::SpriteFrameCache::getInstance();
    // The frame checked below also belongs to a shipped sheet, so the cache has to be empty first.
    frames->removeSpriteFrames();
    fs::path assets(TARVOLIN_TEST_ASSET_DIR);
    fs::create_directories(dir_ / "sub");
    // The plist gets a new name, so that it can't be found through the search path; only the
    // folder beside the animation file has it. The picture keeps its own name.
    fs::copy_file(assets / "packer_plists" / "update_new.plist", dir_ / "sub" / "only_here.plist");
    fs::copy_file(assets / "packer_plists" / "update_new.png", dir_ / "sub" / "update_new.png");
    // The plist path is relative to the folder of flipped.xml, which makes it
    // dir_/sub/only_here.plist.
    std::string path = writeXml("flipped.xml", R"(<animations><plist>sub/only_here.plist</plist>
        <animation><name>flipped</name><delay>0.1</delay><flipX>true</flipX><flipY>false</flipY>
        <spriteFrame>btngreen.png</spriteFrame></animation></animations>)");
    auto* loader = AnimationLoader::getInstance();
    loader->loadAnimations(path);
    ASSERT_TRUE(frames->hasSpriteFrame("btngreen.png"));
    ASSERT_NE(eng::AnimationCache::getInstance()->getAnimation("flipped"), nullptr);

    auto anim = CFAnimation::create("", "flipped", false);
    scene_->addChild(anim);
    eng::Director::getInstance()->stepFrames(2);
    // The flips are set on the sprite that plays the animation; the frame it shows is still the
    // unchanged one from the cache.
    EXPECT_TRUE(anim->isFlippedX());
    EXPECT_FALSE(anim->isFlippedY());
    EXPECT_EQ(anim->getSpriteFrame(), frames->getSpriteFrameByName("btngreen.png"));

    loader->freeAnimations(path);
    // Freeing the path also takes the sheet's frames out of the cache, so sprites must not ask for
    // them by name afterwards.
    EXPECT_FALSE(frames->hasSpriteFrame("btngreen.png"));
    EXPECT_EQ(loader->getSequence("flipped"), nullptr);
}
