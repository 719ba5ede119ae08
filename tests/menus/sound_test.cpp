// The sound manager on the recording audio backend: channels and volumes, music switches and
// fades on unscaled time, pause and resume, released channels, and the single-instance accessor.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "../support/fresh_game.h"
#include "engine/audio/audio_source.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/settings.h"
#include "engine/tween/tween.h"
#include "menus/data.h"
#include "menus/register_menus.h"
#include "menus/sound_list.h"
#include "menus/sound_manager.h"

using namespace engine;
using game::Data;
using game::SoundList;
using game::SoundManager;
using Voice = RecordingAudioBackend::Voice;

namespace {
namespace fs = std::filesystem;

// Drives the SoundManager inside a World while a recording backend keeps one Voice per started
// clip, with its volume, flags and start and end frames. A test makes requests, steps the world
// frame by frame, then compares the voices with the manager's four channel sources. The frame
// counts rest on 60 frames a second, so a 0.1 s fade takes 6 steps. Clips come from the test data
// folder, not from the shipped content.
class SoundTest : public qt_test::FreshGameTest {
protected:
  void SetUp() override {
    FreshGameTest::SetUp();
    qt_test::useContent(fs::path(QT_TEST_DATA_DIR) / "menus");
    world = std::make_unique<World>();
  }
  void TearDown() override {
    world.reset();  // destroys the manager, which marks the accessor as quitting
    // Taken out after the world, so the manager is destroyed while the recording backend is still
    // installed.
    AudioBackend::install(nullptr);
    FreshGameTest::TearDown();
  }
  // The manager, started by one frame.
  SoundManager& manager() {
    // Makes the manager if there is none yet. A repeated call gives the same one but still
    // advances the world by a frame.
    SoundManager* m = SoundManager::Instance();
    world->step();
    return *m;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world->step();
  }
  // The voices of one clip, in start order.
  std::vector<const Voice*> voicesOf(const std::string& clip) const {
    std::vector<const Voice*> r;
    for (const Voice& v : rec.voices())
      if (v.clip == clip) r.push_back(&v);
    // These point at the recorder's own entries, not copies, so a volume that changes in later
    // steps shows through them.
    return r;
  }
  const Voice* playingMusic() const {
    const Voice* found = nullptr;
    for (const Voice* v : rec.playing())
      if (!v->oneShot && v->resourceName.starts_with("Musics/")) {
        // EXPECT, since ASSERT cannot be used in a function that returns a value. With two voices
        // the failure is recorded and the later one returned.
        EXPECT_EQ(found, nullptr) << "one music voice at a time";
        found = v;
      }
    return found;
  }

  // Initialised with the fixture, before SetUp makes the world, so the recorder is in place before
  // any source exists.
  RecordingAudioBackend& rec = RecordingAudioBackend::installNew();
  std::unique_ptr<World> world;
};

}  // namespace

TEST_F(SoundTest, ChannelsPlayAtTheStoredVolumesOrTheDefaults) {
  struct Case {
    std::optional<float> effect, music;  // stored volumes; nullopt: none stored
    float effectChannel, musicChannel, ambienceChannel;
  };
  // The ambience channel gets a quarter of the music volume: 0.8 gives 0.2 and 0.4 gives 0.1.
  const Case cases[] = {
      {std::nullopt, std::nullopt, 1.0f, 0.8f, 0.2f},
      {0.5f, 0.4f, 0.5f, 0.4f, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect ? "stored volumes" : "defaults");
    // Clears both keys so that an empty optional really means that nothing is stored.
    Settings::shared().deleteKey("VolumeEffect");
    Settings::shared().deleteKey("VolumeMusic");
    if (c.effect) Data::VolumeEffect(*c.effect);
    if (c.music) Data::VolumeMusic(*c.music);
    world.reset();
    world = std::make_unique<World>();
    // Destroying a manager marks the accessor as quitting. Without this reset the second row would
    // get null from Instance() and manager() would dereference it.
    SoundManager::resetClassState();
    rec.clear();
    SoundManager& m = manager();
    EXPECT_FLOAT_EQ(m.activeEffect->volume, c.effectChannel);
    EXPECT_FLOAT_EQ(m.activeBGM->volume, c.musicChannel);
    EXPECT_FLOAT_EQ(m.activeAmbient->volume, c.ambienceChannel);
    EXPECT_FLOAT_EQ(m.activeEffectLoop->volume, 1.0f);

    m.PlayBGM(SoundList::music_main, true);
    m.PlayAmbience(SoundList::ambience_rain, true);
    m.PlayEffectLoop(SoundList::sound_button);
    m.PlayEffect(SoundList::sound_game_star1);
    m.PlayEffect(SoundList::sound_game_star1);
    world->step();
    // at(0) throws if the clip never started, which makes the plain [0] on the next line valid.
    EXPECT_FLOAT_EQ(voicesOf("NewBGM").at(0)->volume, c.musicChannel);
    EXPECT_TRUE(voicesOf("NewBGM")[0]->loop);
    EXPECT_FLOAT_EQ(voicesOf("rain").at(0)->volume, c.ambienceChannel);
    EXPECT_FLOAT_EQ(voicesOf("ButtonSound").at(0)->volume, 1.0f);
    EXPECT_TRUE(voicesOf("ButtonSound")[0]->loop);
    const auto stars = voicesOf("Star 1");
    ASSERT_EQ(stars.size(), 2u);
    EXPECT_TRUE(stars[0]->playing() && stars[1]->playing()) << "one-shots overlap";
    EXPECT_FLOAT_EQ(stars[1]->volume, c.effectChannel);
    EXPECT_EQ(m.activeEffect->clip, nullptr) << "a one-shot leaves the channel's clip alone";
  }

  // A changed volume reaches its channel only when applied; the ambience and loop stay.
  SoundManager& m = *SoundManager::Instance();
  Data::VolumeMusic(0.6f);
  Data::VolumeEffect(0.3f);
  m.SetBgmVolume();
  m.SetEffectVolume();
  EXPECT_FLOAT_EQ(m.activeBGM->volume, 0.6f);
  // Still a quarter of the earlier 0.4; following the new 0.6 would give 0.15.
  EXPECT_FLOAT_EQ(m.activeAmbient->volume, 0.1f);
  EXPECT_FLOAT_EQ(m.activeEffect->volume, 0.3f);
  EXPECT_FLOAT_EQ(m.activeEffectLoop->volume, 1.0f);
}

TEST_F(SoundTest, MissingClipsPlayNothingAndLeaveTheChannelEmptyForTheNextRequest) {
  SoundManager& m = manager();
  LogCapture log;
  m.PlayEffect("Nothing");
  m.PlayEffect("Broken");
  m.PlayEffectLoop("Nothing");
  m.PlayBGM("Nothing", true);
  steps(10);
  EXPECT_TRUE(rec.voices().empty());
  EXPECT_EQ(m.activeBGM->clip, nullptr);
  EXPECT_EQ(Tween::countOf(m.object()), 0) << "no fade for an empty channel";
  m.PlayBGM(SoundList::music_main, false);
  // One frame is enough because the channel is empty: there is no old music to fade out first.
  world->step();
  ASSERT_NE(playingMusic(), nullptr);
  EXPECT_EQ(playingMusic()->clip, "NewBGM");
}

TEST_F(SoundTest, PlayBgmKeepsTheSameMusicAndSwitchesAfterAShortFadeOnUnscaledTime) {
  SoundManager& m = manager();
  m.PlayBGM(SoundList::music_main, true);
  steps(30);
  // Only the loop flag differs from the first request, and that alone does not start a new voice.
  m.PlayBGM(SoundList::music_main, false);
  steps(30);
  EXPECT_EQ(voicesOf("NewBGM").size(), 1u) << "the same name does not restart";
  EXPECT_FLOAT_EQ(voicesOf("NewBGM")[0]->volume, 0.8f);
  EXPECT_EQ(Tween::countOf(m.object()), 0);

  Time::setTimeScale(0);
  const int64_t asked = Time::frameCount();
  m.PlayBGM(SoundList::ambience_rain, false);
  steps(3);
  // Three of the six fade frames have passed: 0.8 * (1 - 3/6) = 0.4.
  EXPECT_NEAR(voicesOf("NewBGM")[0]->volume, 0.4f, 1e-5f) << "a linear fade, halfway";
  steps(3);
  const Voice* old = voicesOf("NewBGM")[0];
  EXPECT_EQ(old->endFrame, asked + 6) << "0.1 s although the time scale is 0";
  ASSERT_EQ(voicesOf("rain").size(), 1u);
  const Voice* now = voicesOf("rain")[0];
  // The new clip starts on the very frame the old one ends, with no gap or overlap.
  EXPECT_EQ(now->startFrame, asked + 6);
  EXPECT_FLOAT_EQ(now->startVolume, 0.8f) << "at full music volume, no fade-in";
  EXPECT_FALSE(now->loop) << "with the new loop flag";
  Time::setTimeScale(1);
}

TEST_F(SoundTest, OfTwoQuickSwitchesTheOneWhoseFadeEndsLastStays) {
  SoundManager& m = manager();
  m.PlayBGM(SoundList::music_main, true);
  steps(10);
  m.PlayBGM(SoundList::ambience_rain, true);
  steps(2);
  m.PlayBGM(SoundList::ambience_lightning, true);
  // Counted from the first request, its fade ends at frame 6 and starts the rain. The second
  // request came at frame 2, so its fade ends at frame 8 and replaces the rain. Ten more steps
  // reach frame 12, past both.
  steps(10);
  ASSERT_EQ(voicesOf("rain").size(), 1u) << "the first fade completes and plays its clip";
  EXPECT_FALSE(voicesOf("rain")[0]->playing());
  const Voice* music = playingMusic();
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->clip, "lightling");
  EXPECT_FLOAT_EQ(music->volume, 0.8f);
  EXPECT_EQ(m.activeBGM->clip->name, "lightling");
}

TEST_F(SoundTest, PausedMusicRestartsWithAFadeInOnlyOnceItHasFadedOut) {
  SoundManager& m = manager();
  m.PlayBGM(SoundList::music_main, true);
  steps(60);
  m.PauseBGM();
  steps(20);  // 1/3 s: still above 0
  EXPECT_GT(m.activeBGM->volume, 0.0f);
  // The source is still fading towards its pause, so this request is ignored and the fade runs on.
  // By frame 40 the volume is 0 and the voice is paused.
  m.PlayBGM(SoundList::music_main, true);
  steps(20);
  ASSERT_EQ(voicesOf("NewBGM").size(), 1u) << "within 0.5 s the request does nothing";
  EXPECT_TRUE(voicesOf("NewBGM")[0]->paused);
  EXPECT_FALSE(m.activeBGM->isPlaying());
  EXPECT_FLOAT_EQ(m.activeBGM->volume, 0.0f);

  const int64_t asked = Time::frameCount();
  m.PlayBGM(SoundList::music_main, true);
  // Read before any step: the restart happens inside the PlayBGM call itself.
  const auto voices = voicesOf("NewBGM");
  ASSERT_EQ(voices.size(), 2u);
  EXPECT_FALSE(voices[0]->playing());
  EXPECT_EQ(voices[1]->startFrame, asked) << "restarted from its beginning";
  EXPECT_FALSE(voices[1]->paused);
  steps(30);
  // 30 of 60 frames: 0.8 * 30/60 = 0.4.
  EXPECT_NEAR(voices[1]->volume, 0.4f, 1e-5f) << "halfway through a 1 s fade-in";
  steps(30);
  EXPECT_FLOAT_EQ(voices[1]->volume, 0.8f);
}

TEST_F(SoundTest, StoppedChannelsAreReleasedAndServeTheNextRequestWithANewSource) {
  SoundManager& m = manager();
  m.StopAmbience();
  m.StopBGM();
  m.PauseBGM();
  m.ResumeBGM();
  EXPECT_EQ(Tween::countOf(m.object()), 0) << "nothing was played: nothing happens";
  // Longer than the 1 s stop fade, so a release started by mistake would have emptied the channels
  // by now.
  steps(70);
  ASSERT_TRUE(m.activeAmbient && m.activeBGM);

  m.PlayBGM(SoundList::music_main, true);
  m.PlayAmbience(SoundList::ambience_rain, true);
  steps(5);
  m.StopBGM();
  m.StopAmbience();
  steps(30);
  // Halfway through the 1 s fade-out: 0.8 * (1 - 30/60) = 0.4.
  EXPECT_NEAR(m.activeBGM->volume, 0.4f, 1e-5f);
  // Makes 61 frames in total, one past the end of the fade.
  steps(31);
  EXPECT_FALSE(m.activeBGM) << "the music's source is released";
  EXPECT_FALSE(m.activeAmbient);
  EXPECT_TRUE(rec.playing().empty());

  // Requests on the released channels neither fail nor disturb the others.
  m.PauseBGM();
  m.ResumeBGM();
  m.StopBGM();
  m.ResumeAmbience();
  m.StopAmbience();
  m.PlayEffect(SoundList::sound_button);
  m.PlayBGM(SoundList::music_main, false);
  m.PlayAmbience(SoundList::ambience_rain, false);
  world->step();
  ASSERT_TRUE(m.activeBGM && m.activeAmbient);
  // Two surviving effect channels plus two new sources; the released ones do not pile up on the
  // object.
  EXPECT_EQ(m.object().getComponents<AudioSource>().size(), 4u);
  // back() picks the newest voice, as the one from before the stop is still in the record.
  EXPECT_FLOAT_EQ(voicesOf("NewBGM").back()->volume, 0.8f);
  EXPECT_TRUE(voicesOf("NewBGM").back()->playing());
  EXPECT_FLOAT_EQ(voicesOf("rain").back()->volume, 0.2f);
  EXPECT_TRUE(voicesOf("ButtonSound").back()->playing());
}

TEST_F(SoundTest, TheAccessorMakesOneManagerThatOutlivesSceneLoadsAndRefusesAfterDestruction) {
  // This loader reports success and builds nothing, so whatever is found after the load has
  // survived it.
  world->setSceneLoader([](int, int) { return true; });
  SoundManager* m = SoundManager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->object().name, "(Singleton) SoundManager");
  EXPECT_EQ(m->object().getComponents<AudioSource>().size(), 4u) << "the channels exist before the first frame";
  m->PlayBGM(SoundList::music_main, true);
  world->step();
  ASSERT_EQ(voicesOf("NewBGM").size(), 1u) << "the first caller plays at once, and the start does not replay it";
  // Frame 0, since PlayBGM was called before the first step.
  EXPECT_EQ(voicesOf("NewBGM")[0]->startFrame, 0);
  ASSERT_TRUE(world->loadSceneNow(0));
  world->step();
  EXPECT_TRUE(voicesOf("NewBGM")[0]->playing()) << "the music goes on across the load";
  EXPECT_EQ(SoundManager::Instance(), m);
  EXPECT_EQ(world->findObjectsOfType<SoundManager>().size(), 1u);

  LogCapture log;
  world->destroy(m->object());
  // Lets the destruction finish before the accessor is asked again.
  world->step();
  EXPECT_EQ(SoundManager::Instance(), nullptr);
  EXPECT_EQ(log.text(),
            "warning: [Singleton] Instance 'SoundManager' already destroyed on application quit. Won't create again - "
            "returning null.\n");
  EXPECT_EQ(world->findObjectsOfType<SoundManager>().size(), 0u) << "nothing is made again";
}

TEST_F(SoundTest, TwoManagersGiveTheErrorLineAndTheFirstOneIsUsed) {
  // Both are added by hand, bypassing the accessor, which would otherwise have returned the first
  // instead of making a second.
  SoundManager* first = world->createObject("First").addComponent<SoundManager>();
  world->createObject("Second").addComponent<SoundManager>();
  LogCapture log;
  EXPECT_EQ(SoundManager::Instance(), first);
  EXPECT_EQ(log.text(),
            "error: [Singleton] Something went really wrong  - there should never be more than 1 singleton! "
            "Reopenning the scene might fix it.\n");
  EXPECT_EQ(world->findObjectsOfType<SoundManager>().size(), 2u) << "nothing is made";
}
