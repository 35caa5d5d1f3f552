// The SDL2_mixer back end: every file decoded into a memory chunk, one mixer
// channel per sound id (so MP3, OGG and WAV play side by side), the channel
// pool grown when all are busy.
//
// Locking: the mixer calls channelDone on its own thread while it holds SDL's
// audio lock, and channelDone takes this back end's mutex. So the frame thread
// never calls into SDL_mixer while it holds that mutex (that order would
// deadlock); it only looks up channels under it.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/platform/audio_backend.h"

namespace eng::audio_detail {
namespace {

class MixerBackend;
// The one open mixer, for channelDone. Set before the mixer may call it and
// cleared after Mix_ChannelFinished(nullptr), which waits for the audio lock.
std::atomic<MixerBackend*> g_open{nullptr};

void channelDone(int channel);

int mixVolume(float volume) {
    return static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f);
}

class MixerBackend : public AudioBackend {
public:
    MixerBackend() {
        channels_ = Mix_AllocateChannels(32);
        g_open = this;
        Mix_ChannelFinished(channelDone);
    }
    ~MixerBackend() override {
        Mix_ChannelFinished(nullptr);
        Mix_HaltChannel(-1);
        unloadAll();
        g_open = nullptr;
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    AudioEngine::Backend kind() const override { return AudioEngine::Backend::MIXER; }

    bool load(const std::string& fullPath) override { return chunkFor(fullPath) != nullptr; }

    void unload(const std::string& fullPath) override {
        Mix_Chunk* chunk = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = chunks_.find(fullPath);
            if (it == chunks_.end()) return;
            chunk = it->second;
            chunks_.erase(it);
        }
        Mix_FreeChunk(chunk);
    }

    void unloadAll() override {
        std::unordered_map<std::string, Mix_Chunk*> chunks;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            chunks.swap(chunks_);
        }
        for (auto& [path, chunk] : chunks) Mix_FreeChunk(chunk);
    }

    bool play(int id, const std::string& fullPath, bool loop, float volume) override {
        Mix_Chunk* chunk = chunkFor(fullPath);
        // Our own choice of channel, mapped before playback starts, so a very
        // short sound cannot end before its id is known.
        int channel = claimChannel(id);
        if (channel < 0) {
            // All channels busy: grow the pool and try again.
            int grown = Mix_AllocateChannels(std::max(32, channelCount() * 2));
            {
                std::lock_guard<std::mutex> lock(mutex_);
                channels_ = grown;
            }
            channel = claimChannel(id);
        }
        bool ok = false;
        if (chunk && channel >= 0) {
            Mix_Volume(channel, mixVolume(volume));
            ok = Mix_PlayChannel(channel, chunk, loop ? -1 : 0) >= 0;
        }
        if (!ok) {
            logPrint(LogPriority::Warn, "AudioEngine", "sound %s could not start (%s)", fullPath.c_str(),
                     Mix_GetError());
            release(id);
        }
        return ok;
    }

    void halt(int id) override {
        // Unmapped first: the halt's channelDone then reports nothing.
        int channel = release(id);
        if (channel >= 0) Mix_HaltChannel(channel);
    }
    void pause(int id) override {
        int channel = channelOf(id);
        if (channel >= 0) Mix_Pause(channel);
    }
    void resume(int id) override {
        int channel = channelOf(id);
        if (channel >= 0) Mix_Resume(channel);
    }
    void setVolume(int id, float volume) override {
        int channel = channelOf(id);
        if (channel >= 0) Mix_Volume(channel, mixVolume(volume));
    }

    // Mixer thread (or inside Mix_HaltChannel): a channel stopped. Only a
    // channel still mapped to an id ended by itself.
    void channelStopped(int channel) {
        int id = -1;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = channelToId_.find(channel);
            if (it == channelToId_.end()) return;
            id = it->second;
            channelToId_.erase(it);
            idToChannel_.erase(id);
        }
        soundEndedByItself(id);
    }

private:
    Mix_Chunk* chunkFor(const std::string& fullPath) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = chunks_.find(fullPath);
            if (it != chunks_.end()) return it->second;
        }
        Mix_Chunk* chunk = Mix_LoadWAV(fullPath.c_str());
        if (!chunk) return nullptr;
        std::lock_guard<std::mutex> lock(mutex_);
        auto [it, added] = chunks_.emplace(fullPath, chunk);
        if (!added) Mix_FreeChunk(chunk);  // decoded twice meanwhile: keep the first
        return it->second;
    }
    int claimChannel(int id) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int c = 0; c < channels_; ++c) {
            if (channelToId_.count(c)) continue;
            channelToId_[c] = id;
            idToChannel_[id] = c;
            return c;
        }
        return -1;
    }
    // Forgets the voice of an id; its channel, or -1.
    int release(int id) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = idToChannel_.find(id);
        if (it == idToChannel_.end()) return -1;
        int channel = it->second;
        idToChannel_.erase(it);
        channelToId_.erase(channel);
        return channel;
    }
    int channelOf(int id) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = idToChannel_.find(id);
        return it == idToChannel_.end() ? -1 : it->second;
    }
    int channelCount() {
        std::lock_guard<std::mutex> lock(mutex_);
        return channels_;
    }

    std::mutex mutex_;
    int channels_ = 0;
    std::unordered_map<int, int> channelToId_, idToChannel_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // decoded files
};

void channelDone(int channel) {
    if (MixerBackend* m = g_open.load()) m->channelStopped(channel);
}

}  // namespace

std::unique_ptr<AudioBackend> openMixerBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logPrint(LogPriority::Warn, "AudioEngine", "no audio device (%s); sounds are recorded only",
                 SDL_GetError());
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logPrint(LogPriority::Warn, "AudioEngine", "mixer failed to open (%s); sounds are recorded only",
                 Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<MixerBackend>();
}

}  // namespace eng::audio_detail
