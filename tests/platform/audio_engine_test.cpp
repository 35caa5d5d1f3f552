// AudioEngine: ids, states, and finish callbacks that arrive once, on the
// frame thread, only after a natural end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/director.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/file_utils.h"

using namespace eng;

namespace {

// A mono 16-bit PCM WAV of the given length.
void writeWav(const std::string& path, int samples) {
    // Both helpers write the value's bytes as they lie in memory. WAV fields are little-endian, so
    // this needs a little-endian host.
    auto put32 = [](std::ofstream& f, uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [](std::ofstream& f, uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream f(path, std::ios::binary);
    uint32_t data = static_cast<uint32_t>(samples) * 2;
    f.write("RIFF", 4);
    // The RIFF size counts what follows its own field: 36 bytes of headers plus the samples. For
    // 2205 samples that is 36 + 4410 = 4446.
    put32(f, 36 + data);
    f.write("WAVEfmt ", 8);
    // The 16-byte format block: PCM, one channel, 22050 samples a second, 44100 bytes a second, 2
    // bytes per sample frame, 16 bits. The byte rate and the frame size must agree with the other
    // fields.
    put32(f, 16);
    put16(f, 1);
    put16(f, 1);
    put32(f, 22050);
    put32(f, 22050 * 2);
    put16(f, 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, data);
    // A sawtooth that repeats every 50 samples, which is 441 Hz. Its peak of 49 * 400 = 19600 fits
    // a signed 16-bit sample.
    for (int k = 0; k < samples; ++k) put16(f, static_cast<uint16_t>((k % 50) * 400));
}

// Gives each test a temporary asset folder with one playable and one undecodable sound, and the
// recording back end, under which a test reports the end of a sound itself. Callbacks collect in
// finishes, and step marks the time during which they may arrive.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        char tmpl[] = "/tmp/tarvolin-au-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        FileUtils::getInstance()->resetForTests();
        FileUtils::getInstance()->setAssetRoot(dir);
        // With this search path "click.wav" finds sound/click.wav, so tests can name the same file
        // with or without its folder.
        FileUtils::getInstance()->setSearchPaths({"sound"});
        // The folder has to exist before the sounds are written, because an output stream does not
        // create directories.
        FileUtils::getInstance()->createDirectory(dir + "/sound");
        // 2205 samples at 22050 a second last 0.1 s, which keeps the test that plays in real time
        // short.
        writeWav(dir + "/sound/click.wav", 2205);
        std::ofstream(dir + "/sound/broken.mp3") << "this is not a sound";
        AudioEngine::setBackend(AudioEngine::Backend::RECORDING);
        AudioEngine::clearRecord();
        frameThread = std::this_thread::get_id();
    }
    void TearDown() override {
        // The back end is process-wide, so the choice a test made is undone here rather than left
        // for the next one.
        AudioEngine::setBackend(AudioEngine::Backend::AUTO);
        AudioEngine::clearRecord();
        FileUtils::getInstance()->resetForTests();
        std::string cmd = "rm -rf '" + dir + "'";
        (void)std::system(cmd.c_str());
        Director::getInstance()->reset();
    }

    struct Finish {
        int id;
        std::string file;
        bool onFrameThread;
    };
    void watch(int id) {
        AudioEngine::setFinishCallback(id, [this](int fid, const std::string& file) {
            // The thread alone is not enough: a callback run straight from stop or finishForTests
            // on the test's thread would match it too. The inFrame flag narrows it to calls made
            // while frames are stepped.
            finishes.push_back({fid, file, std::this_thread::get_id() == frameThread && inFrame});
        });
    }
    void step(int n = 1) {
        inFrame = true;
        Director::getInstance()->stepFrames(n);
        inFrame = false;
    }

    std::string dir;
    std::thread::id frameThread;
    bool inFrame = false;
    std::vector<Finish> finishes;
};

}  // namespace

TEST_F(AudioEngineTest, FinishCallbackArrivesOnceOnTheFrameThreadAfterANaturalEnd) {
    int id = AudioEngine::play2d("click.wav");
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::getState(id), AudioEngine::AudioState::PLAYING);
    watch(id);

    // The end is reported from another thread, as the mixer does.
    std::thread([id] { AudioEngine::finishForTests(id); }).join();
    EXPECT_TRUE(finishes.empty());  // not delivered inside the report
    // The id stops being valid as soon as the end is reported, one step before its callback runs.
    // ERROR is the state given for an id that is no longer playing.
    EXPECT_EQ(AudioEngine::getState(id), AudioEngine::AudioState::ERROR);

    step();
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(finishes[0].id, id);
    EXPECT_EQ(finishes[0].file, "click.wav");
    EXPECT_TRUE(finishes[0].onFrameThread);

    // A second report for an id that has already ended must be ignored. The three frames give a
    // wrongly queued callback time to show up.
    AudioEngine::finishForTests(id);
    step(3);
    EXPECT_EQ(finishes.size(), 1u);
}

TEST_F(AudioEngineTest, StoppingNeverCallsTheFinishCallback) {
    int a = AudioEngine::play2d("click.wav");
    int b = AudioEngine::play2d("click.wav", true, 0.5f);
    int c = AudioEngine::play2d("click.wav");
    watch(a);
    watch(b);
    watch(c);
    AudioEngine::stop(a);
    EXPECT_TRUE(finishes.empty());
    // An end already reported but not yet delivered is cancelled by stop.
    AudioEngine::finishForTests(b);
    AudioEngine::stop(b);
    // Only the third sound is still playing here, so this covers stopAll next to the two single
    // stops.
    AudioEngine::stopAll();
    step(5);
    EXPECT_TRUE(finishes.empty());
    for (int id : {a, b, c}) EXPECT_EQ(AudioEngine::getState(id), AudioEngine::AudioState::ERROR);
}

TEST_F(AudioEngineTest, MissingOrUndecodableFilesGiveNoId) {
    EXPECT_EQ(AudioEngine::play2d("none.mp3"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::play2d("broken.mp3"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::play2d(""), AudioEngine::INVALID_AUDIO_ID);
    // A play that fails leaves no entry, so the record lists only sounds that got an id.
    EXPECT_TRUE(AudioEngine::recordedPlays().empty());
    // Starting from true means the false below can only come from the callback. It is read without
    // stepping a frame, so preload must call back before it returns in both cases.
    bool preloaded = true;
    AudioEngine::preload("broken.mp3", [&](bool ok) { preloaded = ok; });
    EXPECT_FALSE(preloaded);
    AudioEngine::preload("click.wav", [&](bool ok) { preloaded = ok; });
    EXPECT_TRUE(preloaded);
}

TEST_F(AudioEngineTest, PauseResumeVolumeAndTheRecordFollowEachId) {
    int music = AudioEngine::play2d("click.wav", true, 1.0f);
    int fx = AudioEngine::play2d("sound/click.wav", false, 2.0f);
    ASSERT_NE(music, fx);
    AudioEngine::pause(fx);
    // One sound is already paused on its own. pauseAll must leave it paused, and resumeAll then
    // resumes it along with the other.
    AudioEngine::pauseAll();
    EXPECT_EQ(AudioEngine::getState(music), AudioEngine::AudioState::PAUSED);
    EXPECT_EQ(AudioEngine::getState(fx), AudioEngine::AudioState::PAUSED);
    AudioEngine::resumeAll();
    EXPECT_EQ(AudioEngine::getState(music), AudioEngine::AudioState::PLAYING);
    EXPECT_EQ(AudioEngine::getState(fx), AudioEngine::AudioState::PLAYING);
    AudioEngine::setVolume(music, 0.25f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(music), 0.25f);

    const auto& rec = AudioEngine::recordedPlays();
    // Entries stand in the order of the plays and keep the file name as it was passed, folder
    // included.
    ASSERT_EQ(rec.size(), 2u);
    EXPECT_EQ(rec[0].id, music);
    EXPECT_TRUE(rec[0].loop);
    EXPECT_EQ(rec[1].file, "sound/click.wav");
    EXPECT_FLOAT_EQ(rec[1].volume, 1.0f);  // clamped

    // Both sounds end although one was played as "sound/click.wav", so uncache matches the file
    // and not the spelling of its name.
    AudioEngine::uncache("click.wav");
    EXPECT_EQ(AudioEngine::getState(music), AudioEngine::AudioState::ERROR);
    EXPECT_EQ(AudioEngine::getState(fx), AudioEngine::AudioState::ERROR);
}

TEST_F(AudioEngineTest, MixerBackEndReportsARealEndOnTheFrameThread) {
    // SDL reads this variable when its audio starts, so it must be set before the mixer back end
    // is chosen.
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // a device that plays in real time, silently
    AudioEngine::setBackend(AudioEngine::Backend::MIXER);
    // Where no mixer can be opened the back end in use is a different one, and the test is skipped
    // instead of failing.
    if (AudioEngine::getBackend() != AudioEngine::Backend::MIXER) GTEST_SKIP() << "no SDL audio driver here";
    EXPECT_EQ(AudioEngine::play2d("broken.mp3"), AudioEngine::INVALID_AUDIO_ID);
    std::vector<std::string> files{"click.wav"};
    // 8820 bytes are 4410 samples of 2 bytes, or 0.2 s at 22.05 kHz. If lame is missing or fails,
    // only the WAV is tried.
    std::string mp3 = dir + "/sound/tone.mp3";
    // An MP3 made with lame (when it is installed): 0.2 s of silence.
    if (std::system(("command -v lame >/dev/null && head -c 8820 /dev/zero | lame --quiet -r -s 22.05 -m m "
                     "--bitwidth 16 --little-endian - '" + mp3 + "' 2>/dev/null").c_str()) == 0)
        files.push_back("tone.mp3");
    for (const auto& f : files) {
        SCOPED_TRACE(f);
        // Cleared for each file, so that the count of one below belongs to this sound alone.
        finishes.clear();
        int id = AudioEngine::play2d(f);
        ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
        watch(id);
        // The dummy driver plays in real time: wait for the end, frame by frame.
        for (int k = 0; k < 400 && finishes.empty(); ++k) {
            // The sleep lets the device play on, and the step delivers the end once it is
            // reported. 400 rounds of 10 ms allow at least 4 s for sounds of 0.1 and 0.2 s.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            step();
        }
        ASSERT_EQ(finishes.size(), 1u);
        EXPECT_EQ(finishes[0].id, id);
        EXPECT_TRUE(finishes[0].onFrameThread);
    }
    int looped = AudioEngine::play2d("click.wav", true);
    watch(looped);
    AudioEngine::stop(looped);
    step(2);
    // The one entry is left from the last file of the loop above.
    EXPECT_EQ(finishes.size(), 1u);  // nothing from stop
}
