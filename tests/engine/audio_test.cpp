// Audio clips from the resource store and audio sources on the recording backend.
#include <gtest/gtest.h>

#include "../support/fresh_game.h"
#include "engine/audio/audio_source.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/engine_types.h"

using namespace engine;

namespace {

// Fixture that plays sound into a recording backend, so tests can read which voices started, at
// what volume and in which frames. The backend is installed while the members are constructed,
// before the world, and removed in TearDown, while the world still exists.
class AudioTest : public qt_test::FreshEngineTest {
protected:
  void SetUp() override {
    FreshEngineTest::SetUp();
    registerAudioTypes();
    qt_test::useContent(QT_TEST_DATA_DIR);
  }
  void TearDown() override {
    AudioBackend::install(nullptr);
    FreshEngineTest::TearDown();
  }
  AudioSource& source(const std::string& name) {
    Object& o = world.createObject(name);
    auto* s = o.addComponent<AudioSource>();
    // Turned off before the first step, so that the voices recorded are those a test starts
    // itself.
    s->playOnAwake = false;
    return *s;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.step();
  }
  RecordingAudioBackend& rec = RecordingAudioBackend::installNew();
  World world;
};

}  // namespace

TEST_F(AudioTest, ClipsKnowTheirFormatAndLengthFromTheHeader) {
  struct Case {
    const char* name;
    AudioFormat format;
    int channels, rate;
    float length;
  };
  const Case cases[] = {
      {"Sounds/Beep", AudioFormat::Wav, 1, 8000, 0.5f},
      {"Musics/Loop", AudioFormat::OggVorbis, 2, 44100, 2.0f},
      {"Musics/Voice", AudioFormat::OggOpus, 1, 48000, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioClipPtr clip = AudioClip::load(c.name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->resourceName, c.name);
    EXPECT_EQ(clip->format, c.format);
    EXPECT_EQ(clip->channels, c.channels);
    EXPECT_EQ(clip->sampleRate, c.rate);
    EXPECT_NEAR(clip->length, c.length, 1e-6f);
  }
  // The name is the last part of the path, while resourceName keeps the whole.
  EXPECT_EQ(AudioClip::load("Musics/Loop")->name, "Loop");
}

TEST_F(AudioTest, MissingOrNonAudioNamesGiveNoClipAndAWarning) {
  struct Case {
    const char* name;
    const char* warning;
  };
  // The third name leads by way of ".." to a controller of the animator tests, and must be refused
  // as if nothing were there.
  const Case cases[] = {
      {"Sounds/Nothing", "Audio clip \"Sounds/Nothing\": no "},
      {"Sounds/NotAudio", "NotAudio.ogg: it is not a sound file"},
      {"../anim/flow", "Audio clip \"../anim/flow\": no "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_EQ(AudioClip::load(c.name), nullptr);
    EXPECT_TRUE(log.contains(c.warning)) << log.text();
  }
  AudioSource& s = source("Sfx");
  s.PlayOneShot(AudioClip::load("Sounds/Nothing"));
  s.clip = AudioClip::load("Sounds/NotAudio");
  s.Play();
  EXPECT_TRUE(rec.voices().empty()) << "no clip plays nothing";
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapOnOneSourceAndEachEndsAfterItsLength) {
  AudioSource& s = source("Sfx");
  const AudioClipPtr beep = AudioClip::load("Sounds/Beep");  // 0.5 s: 30 frames
  s.volume = 0.8f;
  s.PlayOneShot(beep);
  steps(10);
  // The scale multiplies the source's volume: 0.8 * 0.5 = 0.4.
  s.PlayOneShot(beep, 0.5f);
  ASSERT_EQ(rec.playing().size(), 2u);
  EXPECT_EQ(s.clip, nullptr) << "a one-shot leaves the source's clip alone";
  // A reference into the recording, so end frames written by later steps are seen through it.
  const auto& v = rec.voices();
  EXPECT_EQ(v[0].clip, "Beep");
  EXPECT_EQ(v[0].sourcePath, "Sfx");
  EXPECT_TRUE(v[0].oneShot && v[1].oneShot);
  EXPECT_EQ(v[0].startFrame, 0);
  EXPECT_EQ(v[1].startFrame, 10);
  EXPECT_FLOAT_EQ(v[0].volume, 0.8f);
  EXPECT_FLOAT_EQ(v[1].volume, 0.4f);

  steps(20);
  // The first voice began at frame 0 and lasts 30 frames. The second, begun at 10, ends at 10 + 30
  // = 40, and the source counts as playing until then.
  EXPECT_EQ(v[0].endFrame, 30);
  EXPECT_TRUE(v[1].playing());
  EXPECT_TRUE(s.isPlaying());
  steps(10);
  EXPECT_EQ(v[1].endFrame, 40);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, TheSourceClipPlaysOnUnscaledTimePausesAndFollowsItsFields) {
  AudioSource& s = source("Music");
  s.clip = AudioClip::load("Sounds/Beep");
  s.playOnAwake = true;
  Time::setTimeScale(0);
  world.step();  // frame 1: the source starts and plays its clip
  ASSERT_EQ(rec.voices().size(), 1u);
  const auto& main = rec.voices()[0];
  EXPECT_EQ(main.startFrame, 1);
  EXPECT_FALSE(main.oneShot);

  steps(10);
  s.Pause();
  steps(20);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(main.playing() && main.paused);
  s.UnPause();
  s.volume = 0.25f;
  // The voice starts in frame 1; 10 steps lead to 11, 20 paused ones to 31 and these 19 to 50. One
  // more makes 30 frames played, so it ends in 51.
  steps(19);  // 10 + 19 frames played
  EXPECT_TRUE(s.isPlaying());
  EXPECT_FLOAT_EQ(main.volume, 0.25f) << "a changed volume reaches the voice within the frame";
  world.step();
  EXPECT_EQ(main.endFrame, 51) << "0.5 s of play, the time scale and the pause notwithstanding";

  // Play replaces the clip's voice and leaves a one-shot alone; a muted source plays silently.
  s.loop = true;
  s.Play();
  s.PlayOneShot(s.clip);
  s.Play();
  const auto& v = rec.voices();
  // Voice 0 is the finished first one. Play made 1, PlayOneShot made 2, and the second Play made 3
  // and ended 1.
  ASSERT_EQ(v.size(), 4u);
  EXPECT_FALSE(v[1].playing());
  EXPECT_TRUE(v[2].playing() && v[3].playing());
  s.mute = true;
  steps(60);
  EXPECT_TRUE(v[3].playing()) << "a looping clip goes on past its length";
  EXPECT_FLOAT_EQ(v[3].volume, 0.0f);
  // 60 frames are two lengths of the beep, so the one-shot is over already and Stop has just the
  // looping voice to end.
  s.Stop();
  EXPECT_TRUE(rec.playing().empty());
}
