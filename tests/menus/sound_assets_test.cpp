// The shipped sound clips: every sound name, every audio source clip of the content and every
// ambience a level names loads from the game's own content folder as Ogg Vorbis, effects short
// and mono, loops long enough.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/file_text.h"
#include "../support/fresh_game.h"
#include "engine/audio/audio_clip.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "levels/level_file.h"
#include "menus/data.h"
#include "menus/sound_list.h"

using namespace engine;
using game::Data;
using game::SoundList;

namespace {
namespace fs = std::filesystem;

// Loads the game's own sound clips through AudioClip::load and checks format and length, so a
// misspelt or wrongly encoded clip fails here. The names come from three places, one per test: a
// fixed table of SoundList names, the audio sources in prefab and scene JSON, and the ambience of
// the levels. The two tests that scan folders first require a non-empty result, since a loop over
// nothing would pass. Log capture starts just before the loading loop, so the final empty-log
// check covers the loads alone.
class SoundAssetsTest : public qt_test::FreshEngineTest {};

// Collects the "clip" of every object of type "AudioSource" anywhere in a JSON document.
void audioSourceClips(const nlohmann::json& j, const fs::path& file, std::vector<std::pair<std::string, std::string>>& out) {
  if (j.is_object()) {
    if (j.value("type", "") == "AudioSource" && j.contains("clip") && j["clip"].is_string())
      out.emplace_back(j["clip"].get<std::string>(), file.string());
    // Recurses into a matched AudioSource too, so sources nested at any depth are found.
    // Duplicates stay in the list: a clip named by two files is loaded twice, each time traced to
    // its file.
    for (const auto& [key, value] : j.items()) audioSourceClips(value, file, out);
  } else if (j.is_array()) {
    for (const auto& value : j) audioSourceClips(value, file, out);
  }
}

}  // namespace

TEST_F(SoundAssetsTest, EverySoundNameLoadsFromItsFolder) {
  enum class Kind { Effect, Music, Ambience };
  struct Case {
    const std::string& name;
    Kind kind;
  };
  const Case cases[] = {
      {SoundList::sound_button, Kind::Effect},
      {SoundList::sound_move, Kind::Effect},
      {SoundList::sound_game_star1, Kind::Effect},
      {SoundList::sound_game_star2, Kind::Effect},
      {SoundList::sound_game_star3, Kind::Effect},
      {SoundList::sound_game_jump, Kind::Effect},
      {SoundList::sound_game_death, Kind::Effect},
      {SoundList::sound_game_sandbrick, Kind::Effect},
      {SoundList::sound_game_rotate, Kind::Effect},
      {SoundList::sound_game_switch, Kind::Effect},
      {SoundList::music_main, Kind::Music},
      {SoundList::ambience_rain, Kind::Ambience},
      {SoundList::ambience_lightning, Kind::Ambience},
  };
  LogCapture log;
  for (const Case& c : cases) {
    // Music and ambience share one folder. The parentheses matter: without them the name would be
    // appended to the music path only, and effects would ask for the bare sound folder.
    const std::string resource = (c.kind == Kind::Effect ? Data::path_sound : Data::path_music) + c.name;
    SCOPED_TRACE(resource);
    AudioClipPtr clip = AudioClip::load(resource);
    // Has to be an ASSERT, because the checks below dereference the clip.
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, c.name);
    EXPECT_EQ(clip->format, AudioFormat::OggVorbis);
    EXPECT_EQ(clip->sampleRate, 44100);
    // Only effects must be mono; for the other two kinds the channel count is left open.
    switch (c.kind) {
      case Kind::Effect:
        EXPECT_EQ(clip->channels, 1);
        EXPECT_GT(clip->length, 0.03f);
        EXPECT_LE(clip->length, 1.0f);
        break;
      case Kind::Music:
        EXPECT_GE(clip->length, 30.0f);
        EXPECT_LE(clip->length, 60.0f);
        break;
      case Kind::Ambience:
        EXPECT_GE(clip->length, 8.0f);
        EXPECT_LE(clip->length, 60.0f);
        break;
    }
  }
  // A clip that loads but logs a message on the way still fails.
  EXPECT_EQ(log.text(), "");
}

TEST_F(SoundAssetsTest, EveryAudioSourceClipOfTheContentLoads) {
  std::vector<std::pair<std::string, std::string>> clips;  // resource name, file naming it
  for (const char* folder : {"prefabs", "scenes"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(QT_CONTENT_DIR) / folder)) {
      if (entry.path().extension() != ".json") continue;
      // With exceptions switched off, malformed JSON comes back as a discarded value, which the
      // next line reports with the file's path.
      const nlohmann::json j = nlohmann::json::parse(qt_test::fileText(entry.path()), nullptr, false, /*ignore_comments=*/true);
      ASSERT_FALSE(j.is_discarded()) << entry.path();
      audioSourceClips(j, entry.path(), clips);
    }
  }
  ASSERT_FALSE(clips.empty()) << "the player and the wind switch carry audio sources";
  LogCapture log;
  for (const auto& [resource, file] : clips) {
    SCOPED_TRACE(file + ": " + resource);
    // The clip string is used as it stands, so the content must write the folder into it, unlike
    // the SoundList names.
    AudioClipPtr clip = AudioClip::load(resource);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->format, AudioFormat::OggVorbis);
    EXPECT_GT(clip->length, 0.0f);
  }
  EXPECT_EQ(log.text(), "");
}

TEST_F(SoundAssetsTest, EveryAmbienceThatALevelNamesLoadsAsALoop) {
  std::map<std::string, std::string> ambiences;  // name -> the first level that names it
  for (const auto& e : fs::directory_iterator(fs::path(QT_CONTENT_DIR) / "levels")) {
    if (e.path().extension() != ".lvl") continue;
    const game::LevelParse parsed = game::loadLevelFile(e.path());
    // Levels that do not parse or name no ambience are passed over. emplace keeps the first file
    // for a name, so each ambience loads once.
    if (parsed.ok() && !parsed.level.ambience.empty()) ambiences.emplace(parsed.level.ambience, e.path().filename().string());
  }
  ASSERT_FALSE(ambiences.empty()) << "the levels name their ambience";
  LogCapture log;
  for (const auto& [name, file] : ambiences) {
    SCOPED_TRACE(file + ": ambience " + name);
    AudioClipPtr clip = AudioClip::load(Data::path_music + name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->format, AudioFormat::OggVorbis);
    // The same lower bound as for ambience in the name table, but with no upper one.
    EXPECT_GE(clip->length, 8.0f);
  }
  EXPECT_EQ(log.text(), "");
}
