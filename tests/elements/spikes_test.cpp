// Spikes and sky walls: every death is counted and in the save file before anything plays out,
// the boss on a spike stops the character, and a sky wall suspends input instead of movement.
#include "elements/boss_event.h"
#include "elements_fixture.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "flow/io_helper.h"
#include "player/character_status.h"

namespace elements_test {
namespace {

// Reads the level's death count from the save file whenever something enters its spike, after
// the spike itself has handled the entry (it is added after the spike's component).
class DeathFileProbe : public Component, public TriggerHandler {
public:
  static inline std::vector<int> seen;
  static inline std::string file;
  static inline int record = 0;
  void onTriggerEnter(Collider&) override {
    if (auto levels = IOHelper::GetData(file)) seen.push_back((*levels)[record].death);
  }
};

class ElementsSpikeTest : public ElementsFixture {
protected:
  void SetUp() override {
    ElementsFixture::SetUp();
    Registry::instance().add<DeathFileProbe>("ElementsDeathFileProbe");
    DeathFileProbe::seen.clear();
  }
  /// How many of `lines` the log holds as whole lines.
  static int logLines(const LogCapture& log, std::initializer_list<std::string> lines) {
    int n = 0;
    for (const std::string& l : lines) n += ("\n" + log.text()).find("\n" + l + "\n") != std::string::npos;
    return n;
  }
};

TEST_F(ElementsSpikeTest, TwoSpikesInOneFrameCountTwoDeathsEachWrittenAtOnce) {
  load("spikes");
  DeathFileProbe::file = save().filename;
  DeathFileProbe::record = buildIndex - 3;
  for (const char* spike : {"Map/SpikeA", "Map/SpikeB"}) at(spike).addComponent<DeathFileProbe>();
  LogCapture log;
  placeAt(player(), Vec3(-1.0f, 0.98f, 0));  // inside both volumes
  step();
  EXPECT_EQ(DeathFileProbe::seen, (std::vector<int>{1, 2})) << "each entry rewrote the file with its own death";
  EXPECT_EQ(savedRecord().death, 2);
  EXPECT_EQ(logLines(log, {"1", "2"}), 2) << log.text();
  EXPECT_TRUE(CharacterStatus::hitSpike);
  EXPECT_FALSE(CharacterStatus::canMove);
  EXPECT_FALSE(CharacterStatus::avoidInput) << "a spike stops movement, not input";
}

TEST_F(ElementsSpikeTest, TheDeathIsInTheFileBeforeTheDeathAnimationPlays) {
  load("spikes");
  auto* animator = player().getComponent<Animator>();
  const std::string alive = animator->currentState();
  placeAt(player(), at("Map/SpikeA").transform.position() + Vec3(0, -0.02f, 0));
  step();
  EXPECT_EQ(savedRecord().death, 1);
  EXPECT_TRUE(animator->GetBool("Death"));
  EXPECT_EQ(animator->currentState(), alive) << "the death animation starts only in the next frame";
  step();
  EXPECT_EQ(animator->currentState(), "Death");
}

TEST_F(ElementsSpikeTest, TheBossOnASpikeDiesStopsTheCharacterAndCountsADeath) {
  load("spikes");
  Object* boss = world.find("Map")->findChild("Boss");
  boss->setActive(true);
  LogCapture log;
  int frames = 0;
  while (!BossEvent::bossDie && frames < 120) {
    step();
    ++frames;
  }
  ASSERT_TRUE(BossEvent::bossDie) << "the boss fell onto the spike";
  EXPECT_FALSE(CharacterStatus::canMove);
  EXPECT_FALSE(CharacterStatus::hitSpike) << "only the character's own touch sets hitSpike";
  EXPECT_EQ(savedRecord().death, 1);
  EXPECT_EQ(logLines(log, {"1"}), 1) << log.text();
  EXPECT_TRUE(boss->getComponent<Animator>()->GetBool("Death"));
  const float y = boss->transform.position().y;
  CharacterStatus::canMove = true;  // the boss's own step runs again: dead, it does not move
  step(10);
  EXPECT_EQ(boss->transform.position().y, y);
}

TEST_F(ElementsSpikeTest, ASkyWallKillsWhateverEntersBySuspendingInput) {
  load("spikes");
  placeAt(player(), at("Map/SkyWall").transform.position());
  step();
  EXPECT_TRUE(CharacterStatus::avoidInput);
  EXPECT_FALSE(CharacterStatus::canMove) << "the dead character stops where it died";
  EXPECT_TRUE(player().getComponent<Animator>()->GetBool("Death"));
  EXPECT_EQ(savedRecord().death, 1);
}

TEST_F(ElementsSpikeTest, ADeathOutsideTheLevelScenesChangesNoRecord) {
  load("spikes", 1);
  LogCapture log;
  placeAt(player(), at("Map/SpikeA").transform.position());
  step();
  EXPECT_TRUE(CharacterStatus::hitSpike);
  EXPECT_TRUE(log.contains("spike death in scene 1, which is not a level")) << log.text();
  for (const Level& l : savedFile()) EXPECT_EQ(l.death, 0);
}

}  // namespace
}  // namespace elements_test
