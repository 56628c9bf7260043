#pragma once

#include <map>
#include <string>

namespace engine {

// Background music and sound effects. This desktop build has no sound output, so the engine
// keeps only the playing state that the program's pause and resume depend on: what plays, what
// is paused, and the volumes. A file that cannot be found is logged and does not play.
class AudioEngine {
public:
    static AudioEngine* getInstance();
    // Stops everything; the engine may be used again afterwards.
    static void end();

    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop = false);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const { return musicState_ == State::Playing; }
    const std::string& getBackgroundMusicPath() const { return musicPath_; }
    float getBackgroundMusicVolume() const { return musicVolume_; }
    void setBackgroundMusicVolume(float volume);

    // 0 when the file cannot be found; ids are never reused.
    unsigned int playEffect(const std::string& path, bool loop = false);
    void pauseEffect(unsigned int effectId);
    void resumeEffect(unsigned int effectId);
    void stopEffect(unsigned int effectId);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    bool isEffectPlaying(unsigned int effectId) const;
    bool isEffectPaused(unsigned int effectId) const;
    std::size_t playingEffectCount() const;
    float getEffectsVolume() const { return effectsVolume_; }
    void setEffectsVolume(float volume);

private:
    enum class State { Stopped, Playing, Paused };
    AudioEngine() = default;
    bool canPlay(const std::string& path) const;

    State musicState_ = State::Stopped;
    std::string musicPath_;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    // Looping effects stay until stopped; a one-shot effect has no length here, so it too is
    // tracked until it is stopped or everything ends.
    std::map<unsigned int, State> effects_;
    unsigned int nextEffectId_ = 1;
};

}  // namespace engine
