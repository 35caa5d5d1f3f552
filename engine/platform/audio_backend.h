// The seam between AudioEngine and the thing that makes sound. AudioEngine
// keeps the ids, their states, finish callbacks and the record of plays; a
// back end decodes files and drives one voice per id. Two back ends: SDL2_mixer
// (audio_mixer.cpp) and the recording one (audio_recording.cpp), which plays
// nothing. Internal to the engine's platform layer.
//
// Locking: a back end's methods run on the frame thread and are never called
// while AudioEngine holds its own lock; the mixer reports natural ends from
// its own thread through soundEndedByItself.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/audio_engine.h"

namespace eng::audio_detail {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual AudioEngine::Backend kind() const = 0;
    // Decodes or checks a resolved file, kept until it is unloaded; true when
    // it can be played.
    virtual bool load(const std::string& fullPath) = 0;
    virtual void unload(const std::string& fullPath) = 0;
    virtual void unloadAll() = 0;
    // Starts sound `id` from a loaded file; false when it cannot start.
    virtual bool play(int id, const std::string& fullPath, bool loop, float volume) = 0;
    // Ends a voice without a report of a natural end.
    virtual void halt(int id) = 0;
    virtual void pause(int id) = 0;
    virtual void resume(int id) = 0;
    virtual void setVolume(int id, float volume) = 0;
};

// SDL2_mixer on an audio device; null (with a log line) when none opens.
std::unique_ptr<AudioBackend> openMixerBackend();
std::unique_ptr<AudioBackend> makeRecordingBackend();

// A back end's report that sound `id` played to its end (any thread).
void soundEndedByItself(int id);

}  // namespace eng::audio_detail
