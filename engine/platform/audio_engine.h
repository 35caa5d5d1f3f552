// The audio engine: sounds played by id, paused and resumed together, with a
// callback when a sound ends by itself.
//
// Two back ends behind audio_backend.h: SDL2_mixer on the desktop (WAV, MP3,
// OGG decoded into memory chunks, one channel per id; audio_mixer.cpp), and a
// recording back end that plays nothing and tells sound files by their header
// (audio_recording.cpp); both keep the list of what was played, which tests
// query, and tests end sounds by hand. The recording back end is used when
// SDL's audio driver is "dummy", when the mixer cannot open a device, or when
// chosen with setBackend.
//
// Finish callbacks fire once per id, only when the sound ends by itself, and
// always on the frame thread (handed over with Director::runOnFrameThread,
// never from inside stop or from the mixer's thread). Stopping an id or
// uncaching its file cancels a callback that has not been delivered yet.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {

class AudioEngine {
public:
    static constexpr int INVALID_AUDIO_ID = -1;
    enum class AudioState { ERROR = -1, INITIALIZING, PLAYING, PAUSED };
    enum class Backend { AUTO, MIXER, RECORDING };

    // Starts a sound found through FileUtils. The id, or -1 when the file is
    // missing or cannot be decoded. Volume is clamped to 0..1.
    static int play2d(const std::string& file, bool loop = false, float volume = 1.0f);
    static void stop(int id);
    static void stopAll();
    static void pause(int id);
    static void resume(int id);
    static void pauseAll();
    static void resumeAll();
    static void setVolume(int id, float volume);
    static float getVolume(int id);
    static bool isLoop(int id);
    // PLAYING or PAUSED for a running id; ERROR for an unknown, stopped or
    // finished one.
    static AudioState getState(int id);
    static void setFinishCallback(int id, std::function<void(int id, const std::string& file)> callback);

    // Decodes a file ahead of its first play. The callback (when given) hears
    // whether the file can be played; it runs before preload returns.
    static void preload(const std::string& file);
    static void preload(const std::string& file, std::function<void(bool ok)> callback);
    // Drops a decoded file; its running sounds stop (without callbacks).
    static void uncache(const std::string& file);
    static void uncacheAll();
    // Stops everything and closes the device; the next call opens it again.
    static void end();

    // Chooses the back end (closing the current one). AUTO: as described above.
    static void setBackend(Backend backend);
    // The back end in use (opening one when none is open yet).
    static Backend getBackend();

    // Every successful play since the last clearRecord (both back ends).
    struct PlayRecord {
        int id;
        std::string file;
        bool loop;
        float volume;
    };
    static const std::vector<PlayRecord>& recordedPlays();
    static void clearRecord();
    // Ends a sound as if it had played to its end: it stops, and its finish
    // callback arrives through runOnFrameThread. Safe from any thread.
    static void finishForTests(int id);
};

}  // namespace eng
