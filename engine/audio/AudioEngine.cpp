/*
 * Tracks the play state of one music track and of many effects. A play request must first pass
 * canPlay, which looks the file up; the remaining calls move existing state between playing and
 * paused, or drop it. Music keeps its path after a stop, so it can be started again, while an
 * effect is just an entry in effects_, and its absence from that map means stopped. Callers hold
 * effects by the id that playEffect returns.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {
// Out-of-range values are pulled to the nearer end: 1.7 gives 1 and -0.2 gives 0. With this
// argument order NaN also ends as 0, because its comparison with 0 is false.
float clampVolume(float volume) {
    return std::min(1.0f, std::max(0.0f, volume));
}
}  // namespace

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine* instance = new AudioEngine();
    return instance;
}

// Clears play state only: the volumes, the last music path and the effect id counter carry over to
// later use.
void AudioEngine::end() {
    AudioEngine* audio = getInstance();
    audio->stopBackgroundMusic();
    audio->stopAllEffects();
}

bool AudioEngine::canPlay(const std::string& path) const {
    FileUtils* files = FileUtils::getInstance();
    if (!path.empty() && files->isFileExist(files->fullPathForFilename(path))) return true;
    log(LogSeverity::Error, "Sound file not found: %s", path.c_str());
    return false;
}

void AudioEngine::preloadBackgroundMusic(const std::string& path) {
    canPlay(path);
}

// A missing file leaves the current track and its state as they were. Otherwise the new path
// replaces the old one, even while that is paused.
void AudioEngine::playBackgroundMusic(const std::string& path, bool /*loop*/) {
    if (!canPlay(path)) return;
    musicPath_ = path;
    musicState_ = State::Playing;
}

void AudioEngine::stopBackgroundMusic() {
    musicState_ = State::Stopped;
}

void AudioEngine::pauseBackgroundMusic() {
    if (musicState_ == State::Playing) musicState_ = State::Paused;
}

void AudioEngine::resumeBackgroundMusic() {
    if (musicState_ == State::Paused) musicState_ = State::Playing;
}

// Starts the remembered track again after a stop. Playing or paused music keeps its state, and
// without an earlier successful play there is nothing to start.
void AudioEngine::rewindBackgroundMusic() {
    if (musicState_ == State::Stopped && !musicPath_.empty()) musicState_ = State::Playing;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
}

unsigned int AudioEngine::playEffect(const std::string& path, bool /*loop*/) {
    if (!canPlay(path)) return 0;
    // Taken only after the file check, so a failed request uses up no id. The counter starts at 1,
    // which leaves 0 free to mean failure.
    const unsigned int id = nextEffectId_++;
    effects_[id] = State::Playing;
    return id;
}

void AudioEngine::pauseEffect(unsigned int effectId) {
    const auto it = effects_.find(effectId);
    if (it != effects_.end() && it->second == State::Playing) it->second = State::Paused;
}

void AudioEngine::resumeEffect(unsigned int effectId) {
    const auto it = effects_.find(effectId);
    if (it != effects_.end() && it->second == State::Paused) it->second = State::Playing;
}

void AudioEngine::stopEffect(unsigned int effectId) {
    effects_.erase(effectId);
}

void AudioEngine::pauseAllEffects() {
    for (auto& effect : effects_) {
        if (effect.second == State::Playing) effect.second = State::Paused;
    }
}

// Also wakes effects that were paused one by one through pauseEffect, since the map does not
// record which call paused them.
void AudioEngine::resumeAllEffects() {
    for (auto& effect : effects_) {
        if (effect.second == State::Paused) effect.second = State::Playing;
    }
}

void AudioEngine::stopAllEffects() {
    effects_.clear();
}

bool AudioEngine::isEffectPlaying(unsigned int effectId) const {
    const auto it = effects_.find(effectId);
    return it != effects_.end() && it->second == State::Playing;
}

bool AudioEngine::isEffectPaused(unsigned int effectId) const {
    const auto it = effects_.find(effectId);
    return it != effects_.end() && it->second == State::Paused;
}

std::size_t AudioEngine::playingEffectCount() const {
    return static_cast<std::size_t>(
        std::count_if(effects_.begin(), effects_.end(), [](const auto& e) { return e.second == State::Playing; }));
}

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
}

}  // namespace engine
