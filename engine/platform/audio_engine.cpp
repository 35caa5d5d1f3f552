// AudioEngine: the id table both back ends share (states, volumes, finish
// callbacks, the record of plays) and the choice of back end. The back ends
// themselves are in audio_mixer.cpp and audio_recording.cpp.
//
// Locking: the table's mutex is never held while a back end is called (the
// mixer's thread reports ends through soundEndedByItself, which takes it).
#include "engine/platform/audio_engine.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/platform/audio_backend.h"
#include "engine/platform/file_utils.h"

namespace eng {

using audio_detail::AudioBackend;

namespace {

using FinishCallback = std::function<void(int, const std::string&)>;

struct Sound {
    std::string file;      // as the caller named it
    std::string fullPath;  // resolved
    bool loop = false;
    float volume = 1;
    AudioEngine::AudioState state = AudioEngine::AudioState::PLAYING;
    bool finished = false;  // ended by itself, callback not yet delivered
    FinishCallback callback;
};

struct State {
    std::recursive_mutex mutex;
    AudioEngine::Backend wanted = AudioEngine::Backend::AUTO;
    std::unique_ptr<AudioBackend> backend;  // null until first use
    int nextId = 1;
    std::map<int, Sound> sounds;
    std::vector<AudioEngine::PlayRecord> records;
};

State& st() {
    static State* s = new State();  // never destroyed: the mixer thread may outlive statics
    return *s;
}

float clampVolume(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The back end, opened on first use. AUTO records when SDL's audio driver is
// "dummy" and when the mixer cannot open a device.
AudioBackend& backend() {
    State& s = st();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!s.backend) {
        AudioEngine::Backend want = s.wanted;
        if (want == AudioEngine::Backend::AUTO) {
            const char* drv = std::getenv("SDL_AUDIODRIVER");
            want = (drv && std::strcmp(drv, "dummy") == 0) ? AudioEngine::Backend::RECORDING
                                                           : AudioEngine::Backend::MIXER;
        }
        if (want == AudioEngine::Backend::MIXER) s.backend = audio_detail::openMixerBackend();
        if (!s.backend) s.backend = audio_detail::makeRecordingBackend();
    }
    return *s.backend;
}

// The back end if one is open (nothing to tell a closed one).
AudioBackend* openedBackend() {
    std::lock_guard<std::recursive_mutex> lock(st().mutex);
    return st().backend.get();
}

// Frame thread: hands a finished sound's callback over, once.
void deliverFinish(int id) {
    State& s = st();
    FinishCallback cb;
    std::string file;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        auto it = s.sounds.find(id);
        if (it == s.sounds.end() || !it->second.finished) return;
        cb = std::move(it->second.callback);
        file = it->second.file;
        s.sounds.erase(it);
    }
    if (cb) cb(id, file);
}

// Removes ids without callbacks and stops their voices.
void forget(const std::vector<int>& ids) {
    State& s = st();
    std::vector<int> gone;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        for (int id : ids)
            if (s.sounds.erase(id)) gone.push_back(id);
    }
    if (AudioBackend* b = openedBackend())
        for (int id : gone) b->halt(id);
}

std::vector<int> allIds() {
    std::lock_guard<std::recursive_mutex> lock(st().mutex);
    std::vector<int> ids;
    for (auto& [id, snd] : st().sounds) ids.push_back(id);
    return ids;
}

// Sets a sound's state; false for an unknown or finished id.
bool setState(int id, AudioEngine::AudioState state) {
    std::lock_guard<std::recursive_mutex> lock(st().mutex);
    auto it = st().sounds.find(id);
    if (it == st().sounds.end() || it->second.finished) return false;
    it->second.state = state;
    return true;
}

// Moves every running sound in state `from` to `to`; the ids it changed.
std::vector<int> switchAll(AudioEngine::AudioState from, AudioEngine::AudioState to) {
    std::lock_guard<std::recursive_mutex> lock(st().mutex);
    std::vector<int> ids;
    for (auto& [id, snd] : st().sounds) {
        if (snd.finished || snd.state != from) continue;
        snd.state = to;
        ids.push_back(id);
    }
    return ids;
}

}  // namespace

namespace audio_detail {

void soundEndedByItself(int id) {
    {
        std::lock_guard<std::recursive_mutex> lock(st().mutex);
        auto it = st().sounds.find(id);
        if (it == st().sounds.end()) return;
        it->second.finished = true;
    }
    Director::getInstance()->runOnFrameThread([id] { deliverFinish(id); });
}

}  // namespace audio_detail

int AudioEngine::play2d(const std::string& file, bool loop, float volume) {
    AudioBackend& b = backend();
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        logPrint(LogPriority::Warn, "AudioEngine", "sound %s not found", file.c_str());
        return INVALID_AUDIO_ID;
    }
    if (!b.load(path)) {
        logPrint(LogPriority::Warn, "AudioEngine", "sound %s cannot be decoded", file.c_str());
        return INVALID_AUDIO_ID;
    }
    volume = clampVolume(volume);
    State& s = st();
    int id;
    {
        // The id is known before the voice starts, so a very short sound
        // cannot end before its id is in the table.
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        id = s.nextId++;
        Sound snd;
        snd.file = file;
        snd.fullPath = path;
        snd.loop = loop;
        snd.volume = volume;
        s.sounds[id] = std::move(snd);
    }
    if (!b.play(id, path, loop, volume)) {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        s.sounds.erase(id);
        return INVALID_AUDIO_ID;
    }
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.records.push_back({id, file, loop, volume});
    return id;
}

void AudioEngine::stop(int id) {
    forget({id});
}

void AudioEngine::stopAll() {
    forget(allIds());
}

void AudioEngine::pause(int id) {
    if (setState(id, AudioState::PAUSED)) backend().pause(id);
}

void AudioEngine::resume(int id) {
    if (setState(id, AudioState::PLAYING)) backend().resume(id);
}

void AudioEngine::pauseAll() {
    for (int id : switchAll(AudioState::PLAYING, AudioState::PAUSED)) backend().pause(id);
}

void AudioEngine::resumeAll() {
    for (int id : switchAll(AudioState::PAUSED, AudioState::PLAYING)) backend().resume(id);
}

void AudioEngine::setVolume(int id, float volume) {
    volume = clampVolume(volume);
    {
        std::lock_guard<std::recursive_mutex> lock(st().mutex);
        auto it = st().sounds.find(id);
        if (it == st().sounds.end()) return;
        it->second.volume = volume;
    }
    backend().setVolume(id, volume);
}

float AudioEngine::getVolume(int id) {
    std::lock_guard<std::recursive_mutex> lock(st().mutex);
    auto it = st().sounds.find(id);
    return it == st().sounds.end() ? 0.0f : it->second.volume;
}

bool AudioEngine::isLoop(int id) {
    std::lock_guard<std::recursive_mutex> lock(st().mutex);
    auto it = st().sounds.find(id);
    return it != st().sounds.end() && it->second.loop;
}

AudioEngine::AudioState AudioEngine::getState(int id) {
    std::lock_guard<std::recursive_mutex> lock(st().mutex);
    auto it = st().sounds.find(id);
    if (it == st().sounds.end() || it->second.finished) return AudioState::ERROR;
    return it->second.state;
}

void AudioEngine::setFinishCallback(int id, std::function<void(int, const std::string&)> callback) {
    std::lock_guard<std::recursive_mutex> lock(st().mutex);
    auto it = st().sounds.find(id);
    if (it != st().sounds.end()) it->second.callback = std::move(callback);
}

void AudioEngine::preload(const std::string& file) { preload(file, nullptr); }

void AudioEngine::preload(const std::string& file, std::function<void(bool)> callback) {
    AudioBackend& b = backend();
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    bool ok = !path.empty() && b.load(path);
    if (!ok) logPrint(LogPriority::Warn, "AudioEngine", "preload of %s failed", file.c_str());
    if (callback) callback(ok);
}

void AudioEngine::uncache(const std::string& file) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) path = file;
    std::vector<int> ids;
    {
        std::lock_guard<std::recursive_mutex> lock(st().mutex);
        for (auto& [id, snd] : st().sounds)
            if (snd.fullPath == path) ids.push_back(id);
    }
    forget(ids);
    if (AudioBackend* b = openedBackend()) b->unload(path);
}

void AudioEngine::uncacheAll() {
    stopAll();
    if (AudioBackend* b = openedBackend()) b->unloadAll();
}

void AudioEngine::end() {
    State& s = st();
    if (!openedBackend()) return;
    uncacheAll();
    std::unique_ptr<AudioBackend> closing;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        closing = std::move(s.backend);
    }
    closing.reset();  // closes the device, outside the lock
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.sounds.clear();
}

void AudioEngine::setBackend(Backend backend) {
    end();
    std::lock_guard<std::recursive_mutex> lock(st().mutex);
    st().wanted = backend;
}

AudioEngine::Backend AudioEngine::getBackend() {
    return backend().kind();
}

const std::vector<AudioEngine::PlayRecord>& AudioEngine::recordedPlays() { return st().records; }

void AudioEngine::clearRecord() {
    std::lock_guard<std::recursive_mutex> lock(st().mutex);
    st().records.clear();
}

void AudioEngine::finishForTests(int id) {
    {
        std::lock_guard<std::recursive_mutex> lock(st().mutex);
        auto it = st().sounds.find(id);
        if (it == st().sounds.end() || it->second.finished) return;
        it->second.finished = true;
    }
    // The voice goes first, so the back end does not report this end again.
    backend().halt(id);
    Director::getInstance()->runOnFrameThread([id] { deliverFinish(id); });
}

}  // namespace eng
