// AudioEngine: the id table shared by both back ends, the SDL2_mixer back end
// and the recording back end.
//
// Locking: the mixer calls channelDone on its own thread while it holds SDL's
// audio lock, and channelDone takes our mutex. So the frame thread never calls
// into SDL_mixer while it holds our mutex (that order would deadlock).
#include "engine/platform/audio_engine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/platform/file_utils.h"

namespace eng {
namespace {

using FinishCallback = std::function<void(int, const std::string&)>;

struct Sound {
    std::string file;      // as the caller named it
    std::string fullPath;  // resolved
    bool loop = false;
    float volume = 1;
    AudioEngine::AudioState state = AudioEngine::AudioState::PLAYING;
    int channel = -1;       // mixer channel; -1 for the recording back end
    bool finished = false;  // ended by itself, callback not yet delivered
    FinishCallback callback;
};

struct State {
    std::recursive_mutex mutex;
    bool open = false;
    AudioEngine::Backend wanted = AudioEngine::Backend::AUTO;
    AudioEngine::Backend active = AudioEngine::Backend::RECORDING;
    int nextId = 1;
    std::map<int, Sound> sounds;
    std::unordered_map<int, int> channelToId;
    std::unordered_map<std::string, Mix_Chunk*> chunks;  // mixer: decoded files
    std::set<std::string> known;                         // recording: files that passed the check
    std::vector<AudioEngine::PlayRecord> records;
    int channels = 0;
};

State& st() {
    static State* s = new State();  // never destroyed: the mixer thread may outlive statics
    return *s;
}

float clampVolume(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The recording back end plays nothing, so it can only tell a sound file by
// its first bytes: WAV, MP3 (ID3 tag or frame sync), OGG or FLAC.
bool looksLikeSound(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char h[12] = {};
    size_t n = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    if (n >= 12 && !std::memcmp(h, "RIFF", 4) && !std::memcmp(h + 8, "WAVE", 4)) return true;
    if (n >= 3 && !std::memcmp(h, "ID3", 3)) return true;
    if (n >= 2 && h[0] == 0xFF && (h[1] & 0xE0) == 0xE0 && (h[1] & 0x06) != 0) return true;
    if (n >= 4 && !std::memcmp(h, "OggS", 4)) return true;
    if (n >= 4 && !std::memcmp(h, "fLaC", 4)) return true;
    return false;
}

void deliverFinish(int id);

// Mixer thread (or inside Mix_HaltChannel on the frame thread): a channel
// stopped. Only channels still mapped to an id ended by themselves; stop()
// removes the mapping before halting.
void channelDone(int channel) {
    State& s = st();
    int id = -1;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        auto it = s.channelToId.find(channel);
        if (it == s.channelToId.end()) return;
        id = it->second;
        s.channelToId.erase(it);
        auto sit = s.sounds.find(id);
        if (sit == s.sounds.end()) return;
        sit->second.finished = true;
        sit->second.channel = -1;
    }
    Director::getInstance()->runOnFrameThread([id] { deliverFinish(id); });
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

bool openMixer() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logPrint(LogPriority::Warn, "AudioEngine", "no audio device (%s); sounds are recorded only", SDL_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logPrint(LogPriority::Warn, "AudioEngine", "mixer failed to open (%s); sounds are recorded only",
                 Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    st().channels = Mix_AllocateChannels(32);
    Mix_ChannelFinished(channelDone);
    return true;
}

// Opens the back end on first use.
void ensureOpen() {
    State& s = st();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (s.open) return;
    s.open = true;
    AudioEngine::Backend want = s.wanted;
    if (want == AudioEngine::Backend::AUTO) {
        const char* drv = std::getenv("SDL_AUDIODRIVER");
        want = (drv && std::strcmp(drv, "dummy") == 0) ? AudioEngine::Backend::RECORDING : AudioEngine::Backend::MIXER;
    }
    s.active = AudioEngine::Backend::RECORDING;
    if (want == AudioEngine::Backend::MIXER && openMixer()) s.active = AudioEngine::Backend::MIXER;
}

bool isMixer() { return st().active == AudioEngine::Backend::MIXER; }

// Decodes (mixer) or checks (recording) a resolved file; true when playable.
// Frame thread, without our mutex held.
bool loadFile(const std::string& fullPath, Mix_Chunk** chunkOut) {
    State& s = st();
    if (!isMixer()) {
        {
            std::lock_guard<std::recursive_mutex> lock(s.mutex);
            if (s.known.count(fullPath)) return true;
        }
        if (!looksLikeSound(fullPath)) return false;
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        s.known.insert(fullPath);
        return true;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        auto it = s.chunks.find(fullPath);
        if (it != s.chunks.end()) {
            if (chunkOut) *chunkOut = it->second;
            return true;
        }
    }
    Mix_Chunk* chunk = Mix_LoadWAV(fullPath.c_str());
    if (!chunk) return false;
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.chunks[fullPath] = chunk;
    if (chunkOut) *chunkOut = chunk;
    return true;
}

// Removes ids (without callbacks) and gives back the channels to halt.
std::vector<int> forgetLocked(const std::vector<int>& ids) {
    State& s = st();
    std::vector<int> halt;
    for (int id : ids) {
        auto it = s.sounds.find(id);
        if (it == s.sounds.end()) continue;
        if (it->second.channel >= 0) {
            s.channelToId.erase(it->second.channel);
            halt.push_back(it->second.channel);
        }
        s.sounds.erase(it);
    }
    return halt;
}

void haltChannels(const std::vector<int>& channels) {
    if (!isMixer()) return;
    for (int c : channels) Mix_HaltChannel(c);
}

}  // namespace

int AudioEngine::play2d(const std::string& file, bool loop, float volume) {
    ensureOpen();
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        logPrint(LogPriority::Warn, "AudioEngine", "sound %s not found", file.c_str());
        return INVALID_AUDIO_ID;
    }
    Mix_Chunk* chunk = nullptr;
    if (!loadFile(path, &chunk)) {
        logPrint(LogPriority::Warn, "AudioEngine", "sound %s cannot be decoded", file.c_str());
        return INVALID_AUDIO_ID;
    }
    volume = clampVolume(volume);
    State& s = st();
    int id;
    int channel = -1;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        id = s.nextId++;
        if (isMixer()) {
            // Our own choice of channel, mapped before playback starts, so a
            // very short sound cannot end before its id is known.
            for (int c = 0; c < s.channels; ++c) {
                if (!s.channelToId.count(c)) {
                    channel = c;
                    break;
                }
            }
        }
        Sound snd;
        snd.file = file;
        snd.fullPath = path;
        snd.loop = loop;
        snd.volume = volume;
        snd.channel = channel;
        s.sounds[id] = std::move(snd);
        if (channel >= 0) s.channelToId[channel] = id;
    }
    if (isMixer()) {
        if (channel < 0) {
            // All channels busy: grow the pool and try again.
            int grown = Mix_AllocateChannels(std::max(32, s.channels * 2));
            std::lock_guard<std::recursive_mutex> lock(s.mutex);
            s.channels = grown;
            for (int c = 0; c < s.channels && channel < 0; ++c) {
                if (!s.channelToId.count(c)) channel = c;
            }
            if (channel >= 0) {
                s.sounds[id].channel = channel;
                s.channelToId[channel] = id;
            }
        }
        bool ok = false;
        if (channel >= 0) {
            Mix_Volume(channel, static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f));
            ok = Mix_PlayChannel(channel, chunk, loop ? -1 : 0) >= 0;
        }
        if (!ok) {
            logPrint(LogPriority::Warn, "AudioEngine", "sound %s could not start (%s)", file.c_str(), Mix_GetError());
            std::lock_guard<std::recursive_mutex> lock(s.mutex);
            forgetLocked({id});
            return INVALID_AUDIO_ID;
        }
    }
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.records.push_back({id, file, loop, volume});
    return id;
}

void AudioEngine::stop(int id) {
    std::vector<int> halt;
    {
        std::lock_guard<std::recursive_mutex> lock(st().mutex);
        halt = forgetLocked({id});
    }
    haltChannels(halt);
}

void AudioEngine::stopAll() {
    std::vector<int> halt;
    {
        std::lock_guard<std::recursive_mutex> lock(st().mutex);
        std::vector<int> ids;
        for (auto& [id, snd] : st().sounds) ids.push_back(id);
        halt = forgetLocked(ids);
    }
    haltChannels(halt);
}

void AudioEngine::pause(int id) {
    int channel = -1;
    {
        std::lock_guard<std::recursive_mutex> lock(st().mutex);
        auto it = st().sounds.find(id);
        if (it == st().sounds.end() || it->second.finished) return;
        it->second.state = AudioState::PAUSED;
        channel = it->second.channel;
    }
    if (isMixer() && channel >= 0) Mix_Pause(channel);
}

void AudioEngine::resume(int id) {
    int channel = -1;
    {
        std::lock_guard<std::recursive_mutex> lock(st().mutex);
        auto it = st().sounds.find(id);
        if (it == st().sounds.end() || it->second.finished) return;
        it->second.state = AudioState::PLAYING;
        channel = it->second.channel;
    }
    if (isMixer() && channel >= 0) Mix_Resume(channel);
}

void AudioEngine::pauseAll() {
    std::vector<int> channels;
    {
        std::lock_guard<std::recursive_mutex> lock(st().mutex);
        for (auto& [id, snd] : st().sounds) {
            if (snd.finished || snd.state != AudioState::PLAYING) continue;
            snd.state = AudioState::PAUSED;
            if (snd.channel >= 0) channels.push_back(snd.channel);
        }
    }
    if (isMixer())
        for (int c : channels) Mix_Pause(c);
}

void AudioEngine::resumeAll() {
    std::vector<int> channels;
    {
        std::lock_guard<std::recursive_mutex> lock(st().mutex);
        for (auto& [id, snd] : st().sounds) {
            if (snd.finished || snd.state != AudioState::PAUSED) continue;
            snd.state = AudioState::PLAYING;
            if (snd.channel >= 0) channels.push_back(snd.channel);
        }
    }
    if (isMixer())
        for (int c : channels) Mix_Resume(c);
}

void AudioEngine::setVolume(int id, float volume) {
    volume = clampVolume(volume);
    int channel = -1;
    {
        std::lock_guard<std::recursive_mutex> lock(st().mutex);
        auto it = st().sounds.find(id);
        if (it == st().sounds.end()) return;
        it->second.volume = volume;
        channel = it->second.channel;
    }
    if (isMixer() && channel >= 0) Mix_Volume(channel, static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f));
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
    ensureOpen();
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    bool ok = !path.empty() && loadFile(path, nullptr);
    if (!ok) logPrint(LogPriority::Warn, "AudioEngine", "preload of %s failed", file.c_str());
    if (callback) callback(ok);
}

void AudioEngine::uncache(const std::string& file) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) path = file;
    std::vector<int> halt;
    Mix_Chunk* chunk = nullptr;
    {
        State& s = st();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        std::vector<int> ids;
        for (auto& [id, snd] : s.sounds)
            if (snd.fullPath == path) ids.push_back(id);
        halt = forgetLocked(ids);
        s.known.erase(path);
        auto it = s.chunks.find(path);
        if (it != s.chunks.end()) {
            chunk = it->second;
            s.chunks.erase(it);
        }
    }
    haltChannels(halt);
    if (chunk) Mix_FreeChunk(chunk);
}

void AudioEngine::uncacheAll() {
    stopAll();
    std::vector<Mix_Chunk*> chunks;
    {
        State& s = st();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        for (auto& [p, c] : s.chunks) chunks.push_back(c);
        s.chunks.clear();
        s.known.clear();
    }
    for (auto* c : chunks) Mix_FreeChunk(c);
}

void AudioEngine::end() {
    State& s = st();
    bool wasMixer;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        if (!s.open) return;
        wasMixer = isMixer();
    }
    uncacheAll();
    if (wasMixer) {
        Mix_ChannelFinished(nullptr);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.sounds.clear();
    s.channelToId.clear();
    s.channels = 0;
    s.open = false;
    s.active = Backend::RECORDING;
}

void AudioEngine::setBackend(Backend backend) {
    end();
    std::lock_guard<std::recursive_mutex> lock(st().mutex);
    st().wanted = backend;
}

AudioEngine::Backend AudioEngine::getBackend() {
    ensureOpen();
    return st().active;
}

const std::vector<AudioEngine::PlayRecord>& AudioEngine::recordedPlays() { return st().records; }

void AudioEngine::clearRecord() {
    std::lock_guard<std::recursive_mutex> lock(st().mutex);
    st().records.clear();
}

void AudioEngine::finishForTests(int id) {
    State& s = st();
    int channel = -1;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        auto it = s.sounds.find(id);
        if (it == s.sounds.end() || it->second.finished) return;
        it->second.finished = true;
        channel = it->second.channel;
        if (channel >= 0) s.channelToId.erase(channel);
        it->second.channel = -1;
    }
    if (channel >= 0 && isMixer()) Mix_HaltChannel(channel);
    Director::getInstance()->runOnFrameThread([id] { deliverFinish(id); });
}

}  // namespace eng
