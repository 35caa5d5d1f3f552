// The sound service: the music and effect switches, the music id, and the set
// of effects still playing.
#include <gtest/gtest.h>

#include "board/test_support.h"

namespace {

// Fixture for the sound tests. It adds two short readers to the engine fixture: one for the sound
// service, one for the number of play calls the audio engine has recorded.
class SoundTest : public testsupport::EngineTest {
protected:
    // Asks for the instance on each call instead of keeping a pointer, because some tests throw
    // the manager away with resetForTests() halfway through and must then talk to the new one.
    SoundManager* sound() { return SoundManager::getInstance(); }
    // Counts starts, not sounds that are running now: a track that was stopped still counts, so
    // stopping and starting the music again gives 2.
    size_t plays() { return eng::AudioEngine::recordedPlays().size(); }
};

TEST_F(SoundTest, OnTheFirstStartBothSwitchesAreOn) {
    EXPECT_TRUE(sound()->getCanPlayBackgroundMusic());
    EXPECT_TRUE(sound()->getCanPlaySoundEffect());
}

// A switch is on when the digits at the start of its text make a number other than 0. "10x" reads
// as 10 and is on; "0x1" stops at the x after 0 and is off; "abc" has no digits and is off.
TEST_F(SoundTest, StoredSwitchesAreReadAsLeadingDigits) {
    struct Case {
        const char* text;
        bool on;
    } cases[] = {{"0", false}, {"1", true}, {"2", true}, {"abc", false}, {"10x", true}, {"0x1", false}};
    for (const auto& c : cases) {
        UserDefaultEnc::getInstance()->setStringForKey("key_music", c.text);
        UserDefaultEnc::getInstance()->setStringForKey("key_sound", c.text);
        // The reset comes after both strings are stored, so the next sound() call has to take its
        // switches from them.
        SoundManager::resetForTests();
        EXPECT_EQ(sound()->getCanPlayBackgroundMusic(), c.on) << c.text;
        EXPECT_EQ(sound()->getCanPlaySoundEffect(), c.on) << c.text;
    }
}

TEST_F(SoundTest, SwitchesAreKeptInTheCacheOnly) {
    sound()->setCanPlayBackgroundMusic(false);
    sound()->setCanPlaySoundEffect(false);
    EXPECT_EQ(UserDefaultEnc::getInstance()->getStringForKey("key_music"), "0");
    EXPECT_EQ(UserDefaultEnc::getInstance()->getStringForKey("key_sound"), "0");
    // The setter changes the cached value without writing through to UserDefault, so the plain
    // store doesn't know the key yet.
    EXPECT_FALSE(eng::UserDefault::getInstance()->hasKey("key_music"));
    // A new manager still finds the switch off, which shows that the cached string outlives the
    // manager that set it.
    SoundManager::resetForTests();
    EXPECT_FALSE(sound()->getCanPlayBackgroundMusic());
}

TEST_F(SoundTest, MusicIsKeptWhilePlayingAndNotRestarted) {
    int id = sound()->playBackgroundMusic();
    ASSERT_NE(id, -1);
    // While a track is running, a second call hands back its id and makes no engine call, so the
    // record stays at one play.
    EXPECT_EQ(sound()->playBackgroundMusic(), id);
    ASSERT_EQ(plays(), 1u);
    EXPECT_EQ(eng::AudioEngine::recordedPlays()[0].file, "sound/bgm_title.mp3");
    EXPECT_TRUE(eng::AudioEngine::recordedPlays()[0].loop);
    EXPECT_EQ(sound()->getBackgroundMusicId(), id);
}

TEST_F(SoundTest, MusicOffPlaysNothingAndLeavesARunningTrackAlone) {
    int id = sound()->playBackgroundMusic();
    sound()->setCanPlayBackgroundMusic(false);
    // With the switch off, the call returns -1 even though a track is running, so -1 means
    // "nothing was started" and not "nothing is playing".
    EXPECT_EQ(sound()->playBackgroundMusic(), -1);
    EXPECT_EQ(plays(), 1u);
    // Turning the switch off doesn't stop the music by itself; the caller has to call
    // stopBackgroundMusic() as well.
    EXPECT_EQ(eng::AudioEngine::getState(id), eng::AudioEngine::AudioState::PLAYING);
    // The toggle stops the track, then switching on starts it again.
    sound()->stopBackgroundMusic();
    // The track was stopped first. If it were still running, the next play call would return the
    // old id and the count would stay at 1.
    sound()->setCanPlayBackgroundMusic(true);
    EXPECT_NE(sound()->playBackgroundMusic(), -1);
    EXPECT_EQ(plays(), 2u);
}

TEST_F(SoundTest, EffectsOffMeanNoPlayCallsAtAll) {
    sound()->setCanPlaySoundEffect(false);
    sound()->playSoundEffectBtnClick();
    sound()->playSoundEffectGameOver();
    sound()->playSoundEffectPlaceBlock();
    sound()->playSoundEffectClearRows();
    // The general call is refused in the same way as the named ones: it returns -1, reaches no
    // engine play and adds nothing to the playing set.
    EXPECT_EQ(sound()->playSoundEffect("sound/blast.mp3", false, 1.0f), -1);
    EXPECT_EQ(plays(), 0u);
    EXPECT_TRUE(sound()->getPlayingEffects().empty());
}

TEST_F(SoundTest, EveryEffectPlaysItsOwnFileOnce) {
    using Fn = void (SoundManager::*)(bool, float);
    // The named effects share one signature, loop flag then volume, so a table of member pointers
    // can drive them through the same checks.
    std::pair<Fn, const char*> effects[] = {
        {&SoundManager::playSoundEffectBtnClick, "sound/buttonclick.mp3"},
        {&SoundManager::playSoundEffectGameOver, "sound/gameover.mp3"},
        {&SoundManager::playSoundEffectHighScore, "sound/highscore.mp3"},
        {&SoundManager::playSoundEffectPlaceBlock, "sound/tile_place2.mp3"},
        {&SoundManager::playSoundEffectTouchedBlock, "sound/tile_pop.mp3"},
        {&SoundManager::playSoundEffectReturnBlock, "sound/tile_wind.mp3"},
        {&SoundManager::playSoundEffectClearRows, "sound/filled_row.mp3"},
        {&SoundManager::playSoundEffectClaimGift, "sound/clam_gift.mp3"},
        {&SoundManager::playSoundEffectLevelComplete, "sound/level_completed_02.mp3"},
        {&SoundManager::playSoundEffectLevelFail, "sound/level_fail.mp3"},
        {&SoundManager::playSoundEffectBlast, "sound/blast.mp3"},
        {&SoundManager::playSoundEffectBigBlast, "sound/blast_large.mp3"},
        {&SoundManager::playSoundEffectBombDrop, "sound/bomb_drop.mp3"},
        {&SoundManager::playSoundEffectMoneyCollect, "sound/coincollect.mp3"},
    };
    for (auto [fn, file] : effects) {
        // Emptied for each effect, so that entry 0 and the count of 1 belong to the effect just
        // played.
        eng::AudioEngine::clearRecord();
        (sound()->*fn)(false, 1.0f);
        ASSERT_EQ(plays(), 1u) << file;
        EXPECT_EQ(eng::AudioEngine::recordedPlays()[0].file, file);
        EXPECT_FALSE(eng::AudioEngine::recordedPlays()[0].loop);
        EXPECT_EQ(eng::AudioEngine::recordedPlays()[0].volume, 1.0f);
    }
    // Clearing the record doesn't touch the playing set: none of the 14 effects has ended, so
    // their ids are all still there.
    EXPECT_EQ(sound()->getPlayingEffects().size(), 14u);
}

TEST_F(SoundTest, AnEffectThatEndsByItselfLeavesThePlayingSet) {
    int a = sound()->playSoundEffect("sound/tile_pop.mp3", false, 1.0f);
    int b = sound()->playSoundEffect("sound/tile_wind.mp3", false, 1.0f);
    ASSERT_EQ(sound()->getPlayingEffects().size(), 2u);
    eng::AudioEngine::finishForTests(a);
    // One frame is run between the end of the effect and the check, which leaves room for the
    // removal to happen on that frame.
    step(1);
    EXPECT_EQ(sound()->getPlayingEffects(), std::set<int>{b});
    // Stopping all later touches only the one still playing.
    sound()->stopAllSoundEffect();
    EXPECT_TRUE(sound()->getPlayingEffects().empty());
    EXPECT_NE(eng::AudioEngine::getState(b), eng::AudioEngine::AudioState::PLAYING);
}

TEST_F(SoundTest, TheSoundToggleStopsEveryEffectStillPlaying) {
    // Looped, so it can't end by itself and only the stop call can explain the changed state.
    int a = sound()->playSoundEffect("sound/blast.mp3", true, 1.0f);
    sound()->setCanPlaySoundEffect(false);
    // The switch is already off here: stopping must work regardless of it, or a looped effect
    // would go on after the toggle.
    sound()->stopAllSoundEffect();
    EXPECT_NE(eng::AudioEngine::getState(a), eng::AudioEngine::AudioState::PLAYING);
    // The music has its own switch, so it starts although effects are off, and stopAll() then has
    // to reach it too.
    int music = sound()->playBackgroundMusic();
    sound()->stopAll();
    EXPECT_NE(eng::AudioEngine::getState(music), eng::AudioEngine::AudioState::PLAYING);
}

}  // namespace
