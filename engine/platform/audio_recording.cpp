// The recording back end: plays nothing. It can only tell a sound file by its
// first bytes (WAV, MP3 with an ID3 tag or a frame sync, OGG, FLAC); sounds
// end when a test says so (AudioEngine::finishForTests).
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "engine/platform/audio_backend.h"

namespace eng::audio_detail {
namespace {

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

class RecordingBackend : public AudioBackend {
public:
    AudioEngine::Backend kind() const override { return AudioEngine::Backend::RECORDING; }
    bool load(const std::string& fullPath) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (known_.count(fullPath)) return true;
        }
        if (!looksLikeSound(fullPath)) return false;
        std::lock_guard<std::mutex> lock(mutex_);
        known_.insert(fullPath);
        return true;
    }
    void unload(const std::string& fullPath) override {
        std::lock_guard<std::mutex> lock(mutex_);
        known_.erase(fullPath);
    }
    void unloadAll() override {
        std::lock_guard<std::mutex> lock(mutex_);
        known_.clear();
    }
    bool play(int, const std::string&, bool, float) override { return true; }
    void halt(int) override {}
    void pause(int) override {}
    void resume(int) override {}
    void setVolume(int, float) override {}

private:
    std::mutex mutex_;
    std::set<std::string> known_;  // files that passed the check
};

}  // namespace

std::unique_ptr<AudioBackend> makeRecordingBackend() {
    return std::make_unique<RecordingBackend>();
}

}  // namespace eng::audio_detail
