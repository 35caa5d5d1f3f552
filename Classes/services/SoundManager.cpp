/*
 * Plays the title track and the sound effects through the audio engine, subject to two switches
 * that the constructor reads from UserDefaultEnc. Effects go through playSoundEffect, which
 * records each id in playingEffects until the finish callback or stopAllSoundEffect removes it.
 * The music has its own id outside that set, with -1 for none. The setters change the switch and
 * the cached setting but stop no sound, and a caller that wants the setting kept on the device
 * still has to store it through UserDefaultEnc.
 */
#include "services/SoundManager.h"

#include <cstdlib>

#include "services/EngineSeams.h"
#include "services/UserDefaultEnc.h"

namespace {
const char kMusicFile[] = "sound/bgm_title.mp3";

// The slot is a reference to the pointer, so getInstance, resetForTests and the finish callback
// share one variable. The callback reads it directly because getInstance would create a service
// where none exists.
SoundManager*& instanceSlot() {
    static SoundManager* instance = nullptr;
    return instance;
}

// A stored switch is on when its leading decimal digits give a value other
// than 0; text that is not a number counts as off.
bool switchFromText(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10) != 0;
}
}  // namespace

SoundManager* SoundManager::getInstance() {
    SoundManager*& slot = instanceSlot();
    if (!slot) slot = new SoundManager();
    return slot;
}

void SoundManager::resetForTests() {
    // Deleting the object stops no sound; an effect started before the reset may still finish
    // afterwards.
    delete instanceSlot();
    instanceSlot() = nullptr;
}

SoundManager::SoundManager() {
    auto* store = UserDefaultEnc::getInstance();
    // The default "1" turns a switch on when the store has no value, or an empty one, for its key.
    canPlayBackgroundMusic = switchFromText(store->getStringForKey("key_music", "1"));
    canPlaySoundEffect = switchFromText(store->getStringForKey("key_sound", "1"));
}

void SoundManager::setCanPlayBackgroundMusic(bool on) {
    canPlayBackgroundMusic = on;
    UserDefaultEnc::getInstance()->setBoolForKey("key_music", on);
}

void SoundManager::setCanPlaySoundEffect(bool on) {
    canPlaySoundEffect = on;
    UserDefaultEnc::getInstance()->setBoolForKey("key_sound", on);
}

int SoundManager::playBackgroundMusic() {
    if (!canPlayBackgroundMusic) return -1;
    // A remembered id does not prove that the track is still running, so the engine is asked. For
    // a track in another state, such as paused, the old id is stopped first and the music starts
    // from the beginning under a new id.
    if (backgroundMusicId != -1 &&
        eng::AudioEngine::getState(backgroundMusicId) == eng::AudioEngine::AudioState::PLAYING)
        return backgroundMusicId;
    if (backgroundMusicId != -1) eng::AudioEngine::stop(backgroundMusicId);
    backgroundMusicId = eng::AudioEngine::play2d(kMusicFile, true, 1.0f);
    return backgroundMusicId;
}

void SoundManager::stopBackgroundMusic() {
    if (backgroundMusicId == -1) return;
    eng::AudioEngine::stop(backgroundMusicId);
    backgroundMusicId = -1;
}

int SoundManager::playSoundEffect(const std::string& file, bool loop, float volume) {
    if (!canPlaySoundEffect) return -1;
    int id = eng::AudioEngine::play2d(file, loop, volume);
    if (id == eng::AudioEngine::INVALID_AUDIO_ID) return -1;
    playingEffects.insert(id);
    // The lambda captures no object pointer: it looks the instance up when the sound ends, so
    // after a reset it meets null or the new service, where erasing an unknown id does nothing.
    eng::AudioEngine::setFinishCallback(id, [](int finished, const std::string&) {
        // The service is never destroyed in the game; tests may rebuild it.
        if (SoundManager* self = instanceSlot()) self->playingEffects.erase(finished);
    });
    return id;
}

// This and the wrappers below drop the id, so a caller that passes loop = true has to end the
// sound through stopAllSoundEffect or find its id in getPlayingEffects.
void SoundManager::playSoundEffectBtnClick(bool loop, float volume) {
    playSoundEffect("sound/buttonclick.mp3", loop, volume);
}
void SoundManager::playSoundEffectGameOver(bool loop, float volume) {
    playSoundEffect("sound/gameover.mp3", loop, volume);
}
void SoundManager::playSoundEffectHighScore(bool loop, float volume) {
    playSoundEffect("sound/highscore.mp3", loop, volume);
}
void SoundManager::playSoundEffectPlaceBlock(bool loop, float volume) {
    playSoundEffect("sound/tile_place2.mp3", loop, volume);
}
void SoundManager::playSoundEffectTouchedBlock(bool loop, float volume) {
    playSoundEffect("sound/tile_pop.mp3", loop, volume);
}
void SoundManager::playSoundEffectReturnBlock(bool loop, float volume) {
    playSoundEffect("sound/tile_wind.mp3", loop, volume);
}
void SoundManager::playSoundEffectClearRows(bool loop, float volume) {
    playSoundEffect("sound/filled_row.mp3", loop, volume);
}
void SoundManager::playSoundEffectClaimGift(bool loop, float volume) {
    playSoundEffect("sound/clam_gift.mp3", loop, volume);
}
void SoundManager::playSoundEffectLevelComplete(bool loop, float volume) {
    playSoundEffect("sound/level_completed_02.mp3", loop, volume);
}
void SoundManager::playSoundEffectLevelFail(bool loop, float volume) {
    playSoundEffect("sound/level_fail.mp3", loop, volume);
}
void SoundManager::playSoundEffectBlast(bool loop, float volume) {
    playSoundEffect("sound/blast.mp3", loop, volume);
}
void SoundManager::playSoundEffectBigBlast(bool loop, float volume) {
    playSoundEffect("sound/blast_large.mp3", loop, volume);
}
void SoundManager::playSoundEffectBombDrop(bool loop, float volume) {
    playSoundEffect("sound/bomb_drop.mp3", loop, volume);
}
void SoundManager::playSoundEffectMoneyCollect(bool loop, float volume) {
    playSoundEffect("sound/coincollect.mp3", loop, volume);
}

// Does not look at the switch, so effects started before it was turned off are stopped too. The
// music plays on, as its id is not in the set.
void SoundManager::stopAllSoundEffect() {
    for (int id : playingEffects) eng::AudioEngine::stop(id);
    playingEffects.clear();
}

void SoundManager::stopAll() {
    stopBackgroundMusic();
    stopAllSoundEffect();
}

// Leaves backgroundMusicId as it is; if the music is stopped this way, the state check in
// playBackgroundMusic notices it.
void SoundManager::stopSound(int audioId) {
    eng::AudioEngine::stop(audioId);
}

void SoundManager::setVolume(int audioId, float volume) {
    eng::AudioEngine::setVolume(audioId, volume);
}

void SoundManager::preload(const std::string& file, std::function<void(bool)> done) {
    if (done)
        eng::AudioEngine::preload(file, std::move(done));
    else
        eng::AudioEngine::preload(file);
}

void SoundManager::uncache(const std::string& file) {
    eng::AudioEngine::uncache(file);
}

void SoundManager::uncacheAll() {
    eng::AudioEngine::uncacheAll();
}
