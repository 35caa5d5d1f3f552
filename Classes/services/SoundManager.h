// Music and sound effects of the game through the engine's audio engine, with
// the two player switches kept in the settings store ("key_music",
// "key_sound"). One instance, created on first use. Frame thread only; effect
// finish callbacks arrive on the frame thread too.
#pragma once

#include <functional>
#include <set>
#include <string>

class SoundManager {
public:
    static SoundManager* getInstance();

    bool getCanPlayBackgroundMusic() const { return canPlayBackgroundMusic; }
    void setCanPlayBackgroundMusic(bool on);
    bool getCanPlaySoundEffect() const { return canPlaySoundEffect; }
    void setCanPlaySoundEffect(bool on);

    // The title music id; the running track is not restarted. -1 when music
    // is off or the file cannot play.
    int playBackgroundMusic();
    void stopBackgroundMusic();
    // The effect's id, or -1 when effects are off or the file cannot play.
    int playSoundEffect(const std::string& file, bool loop, float volume);

    void playSoundEffectBtnClick(bool loop = false, float volume = 1.0f);
    void playSoundEffectGameOver(bool loop = false, float volume = 1.0f);
    void playSoundEffectHighScore(bool loop = false, float volume = 1.0f);
    void playSoundEffectPlaceBlock(bool loop = false, float volume = 1.0f);
    void playSoundEffectTouchedBlock(bool loop = false, float volume = 1.0f);
    void playSoundEffectReturnBlock(bool loop = false, float volume = 1.0f);
    void playSoundEffectClearRows(bool loop = false, float volume = 1.0f);
    void playSoundEffectClaimGift(bool loop = false, float volume = 1.0f);
    void playSoundEffectLevelComplete(bool loop = false, float volume = 1.0f);
    void playSoundEffectLevelFail(bool loop = false, float volume = 1.0f);
    void playSoundEffectBlast(bool loop = false, float volume = 1.0f);
    void playSoundEffectBigBlast(bool loop = false, float volume = 1.0f);
    void playSoundEffectBombDrop(bool loop = false, float volume = 1.0f);
    void playSoundEffectMoneyCollect(bool loop = false, float volume = 1.0f);

    void stopAllSoundEffect();
    void stopAll();
    void stopSound(int audioId);
    void setVolume(int audioId, float volume);
    void preload(const std::string& file, std::function<void(bool)> done = nullptr);
    void uncache(const std::string& file);
    void uncacheAll();

    int getBackgroundMusicId() const { return backgroundMusicId; }
    const std::set<int>& getPlayingEffects() const { return playingEffects; }

    // Builds the service anew from the settings store, as a new process
    // would (tests).
    static void resetForTests();

private:
    SoundManager();

    int backgroundMusicId = -1;
    std::set<int> playingEffects;
    bool canPlayBackgroundMusic = true;
    bool canPlaySoundEffect = true;
};
