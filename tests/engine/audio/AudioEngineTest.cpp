/*
 * Checks the playing and paused states that the shared audio engine reports for music and effects,
 * along with its handling of missing files and its volume limits. The fixture writes a small file
 * for the tests to play and ends the engine after each of them.
 */
#include "engine/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The content is plain text, so these tests rely on the file being there and not on audio
        // that can be decoded.
        sound_ = ::testing::TempDir() + "sound.ogg";
        std::ofstream(sound_) << "not really a sound";
    }
    void TearDown() override { engine::AudioEngine::end(); }
    static engine::AudioEngine* audio() { return engine::AudioEngine::getInstance(); }
    std::string sound_;
};

TEST_F(AudioEngineTest, MusicPausesAndResumesOnlyWhenItWasPlaying) {
    audio()->pauseBackgroundMusic();
    audio()->resumeBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying()) << "resuming does not start music that never played";

    audio()->playBackgroundMusic(sound_, true);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    audio()->pauseBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    audio()->resumeBackgroundMusic();
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    audio()->stopBackgroundMusic();
    audio()->resumeBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying()) << "a stopped tune is not resumed";
}

TEST_F(AudioEngineTest, AMissingFileDoesNotPlay) {
    testing::internal::CaptureStderr();
    audio()->playBackgroundMusic(::testing::TempDir() + "missing.ogg");
    // Zero is the id for an effect that did not start, which is why the ids of playing effects are
    // checked against it.
    EXPECT_EQ(audio()->playEffect(::testing::TempDir() + "missing.wav"), 0u);
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_NE(logged.find("missing.ogg"), std::string::npos) << logged;
}

TEST_F(AudioEngineTest, EffectsPauseAndResumeOneByOneOrAllTogether) {
    const unsigned int first = audio()->playEffect(sound_);
    const unsigned int second = audio()->playEffect(sound_, true);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    audio()->pauseEffect(first);
    EXPECT_TRUE(audio()->isEffectPaused(first));
    audio()->pauseAllEffects();
    EXPECT_EQ(audio()->playingEffectCount(), 0u);
    // Resuming all effects also wakes the first one, although it had been paused by itself before
    // the others.
    audio()->resumeAllEffects();
    EXPECT_TRUE(audio()->isEffectPlaying(first) && audio()->isEffectPlaying(second));
    audio()->stopEffect(first);
    EXPECT_FALSE(audio()->isEffectPlaying(first));
    EXPECT_EQ(audio()->playingEffectCount(), 1u);

    // Volumes are held between 0 and 1: 3 becomes 1 and -1 becomes 0.
    audio()->setEffectsVolume(3.0f);
    EXPECT_EQ(audio()->getEffectsVolume(), 1.0f);
    audio()->setBackgroundMusicVolume(-1.0f);
    EXPECT_EQ(audio()->getBackgroundMusicVolume(), 0.0f);
}

}  // namespace
