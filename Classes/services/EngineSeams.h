// The engine services the board and its services stand on: sprites and the
// sprite-frame cache, the persistent key-value store, file lookups and audio.
// While one of those engine headers is not in the tree yet, a small stand-in
// with the same calls is used, so the game code never changes when it lands.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"

// ---- sprites ----
#if __has_include("engine/render/sprite.h")
#include "engine/render/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#define TARVOLIN_HAS_RENDER 1
#else
#define TARVOLIN_HAS_RENDER 0
namespace eng {
// Stand-in frame registry: only frame names and their sizes.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance() {
        static SpriteFrameCache c;
        return &c;
    }
    bool hasSpriteFrame(const std::string& n) const { return frames_.count(n) != 0; }
    void addFrameForTests(const std::string& n, const Size& s) { frames_[n] = s; }
    Size frameSize(const std::string& n) const {
        auto it = frames_.find(n);
        return it == frames_.end() ? Size() : it->second;
    }
    void removeSpriteFrames() { frames_.clear(); }

private:
    std::map<std::string, Size> frames_;
};
class Sprite : public Node {
public:
    const char* getTypeName() const override { return "Sprite"; }
    static RefPtr<Sprite> create() { return makeRef<Sprite>(); }
    static RefPtr<Sprite> create(const std::string& file) {
        auto s = makeRef<Sprite>();
        s->file_ = file;
        s->setContentSize(Size(56, 56));
        return s;
    }
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& name) {
        auto s = makeRef<Sprite>();
        if (!s->setSpriteFrame(name)) return nullptr;
        return s;
    }
    bool setSpriteFrame(const std::string& name) {
        if (!SpriteFrameCache::getInstance()->hasSpriteFrame(name)) return false;
        frame_ = name;
        file_.clear();
        setContentSize(SpriteFrameCache::getInstance()->frameSize(name));
        return true;
    }
    void setFileForStandIn(const std::string& f) {
        file_ = f;
        frame_.clear();
    }
    const std::string& getFrameName() const { return frame_; }
    const std::string& getFileName() const { return file_; }

private:
    std::string frame_, file_;
};
}  // namespace eng
#endif

#if __has_include("engine/render/draw_node.h")
#include "engine/render/draw_node.h"
#define TARVOLIN_HAS_DRAWNODE 1
#else
#define TARVOLIN_HAS_DRAWNODE 0
#endif

// ---- files and the key-value store ----
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"

// ---- audio ----
#if __has_include("engine/platform/audio_engine.h")
#include "engine/platform/audio_engine.h"
#define TARVOLIN_HAS_AUDIO 1
#else
#define TARVOLIN_HAS_AUDIO 0
namespace eng {
// Stand-in recording audio engine.
class AudioEngine {
public:
    static constexpr int INVALID_AUDIO_ID = -1;
    enum class AudioState { ERROR = -1, INITIALIZING, PLAYING, PAUSED };
    struct PlayRecord {
        int id;
        std::string file;
        bool loop;
        float volume;
    };
    static int play2d(const std::string& file, bool loop = false, float volume = 1.0f) {
        int id = st().next++;
        st().playing.insert(id);
        st().plays.push_back({id, file, loop, volume});
        return id;
    }
    static void stop(int id) {
        st().playing.erase(id);
        st().callbacks.erase(id);
    }
    static void stopAll() {
        st().playing.clear();
        st().callbacks.clear();
    }
    static void pauseAll() {}
    static void resumeAll() {}
    static void setVolume(int, float) {}
    static AudioState getState(int id) { return st().playing.count(id) ? AudioState::PLAYING : AudioState::ERROR; }
    static void setFinishCallback(int id, std::function<void(int, const std::string&)> cb) {
        st().callbacks[id] = std::move(cb);
    }
    static void preload(const std::string&) {}
    static void uncache(const std::string&) {}
    static void uncacheAll() {}
    static void end() {}
    static const std::vector<PlayRecord>& recordedPlays() { return st().plays; }
    static void clearRecord() { st().plays.clear(); }
    static void finishForTests(int id) {
        if (!st().playing.erase(id)) return;
        auto it = st().callbacks.find(id);
        if (it == st().callbacks.end()) return;
        auto cb = std::move(it->second);
        st().callbacks.erase(it);
        Director::getInstance()->runOnFrameThread([cb, id] { cb(id, ""); });
    }

private:
    struct State {
        int next = 1;
        std::set<int> playing;
        std::map<int, std::function<void(int, const std::string&)>> callbacks;
        std::vector<PlayRecord> plays;
    };
    static State& st() {
        static State s;
        return s;
    }
};
}  // namespace eng
#endif
