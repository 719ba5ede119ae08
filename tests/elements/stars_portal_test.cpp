// Stars and the exit portal: the counter, the sounds in the order of collection, the grey stars
// of the boss, the first level's late stars, and the best result kept in the save file.
#include <filesystem>

#include "elements/star_event.h"
#include "elements_fixture.h"
#include "engine/anim/animator.h"
#include "engine/anim/renderers.h"
#include "engine/ui/canvas.h"
#include "player/character_status.h"

namespace elements_test {
namespace {

// Puts the character into stars and the exit portal, then checks the shared counter, the sounds,
// the success menu and the save record. Each touch moves the character to an object's position and
// runs one frame, so the entry has been handled when the expectations are read.
// StarEvent::starCollected starts at 1, so it reads one more than the stars taken. The portal
// writes that number to the level's record if it is higher than the one already there.
class ElementsStarTest : public ElementsFixture {
protected:
  /// Puts the character into the star (or portal) at `path` for one frame.
  void touch(const std::string& path) {
    placeAt(player(), at(path).transform.position());
    step();
  }
  float menuAlpha() { return get<CanvasGroup>("SuccessMenu").alpha; }
};

TEST_F(ElementsStarTest, ThePortalKeepsTheBestResultAndRewritesTheFileOnEveryEntry) {
  struct Case {
    const char* what;
    int recordBefore;
    int starsTaken;
    int recordAfter;
  };
  // recordAfter is the larger of recordBefore and 1 + starsTaken: a record of 3 against one star
  // gives max(3, 2) = 3, and a record of 2 against three stars gives max(2, 4) = 4.
  const Case cases[] = {
      {"reached with no star: completed, 1", 0, 0, 1},
      {"a replay with fewer stars keeps the record", 3, 1, 3},
      {"a replay with more stars raises it", 2, 3, 4},
      {"the same result leaves it", 2, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load("stars");
    save().levels[7].star = c.recordBefore;
    for (int i = 1; i <= c.starsTaken; ++i) touch("Map/Star" + std::to_string(i));
    EXPECT_EQ(StarEvent::starCollected, 1 + c.starsTaken);
    EXPECT_EQ(menuAlpha(), 0.0f);
    touch("Map/Portal");
    EXPECT_FALSE(CharacterStatus::canMove) << "the character stops at the portal";
    EXPECT_FALSE(CharacterStatus::avoidInput);
    EXPECT_EQ(menuAlpha(), 1.0f) << "the success menu shows";
    EXPECT_EQ(save().levels[7].star, c.recordAfter);
    EXPECT_EQ(savedRecord().star, c.recordAfter);
  }

  // Every entry rewrites the file, also when the record did not change.
  std::filesystem::remove(dir / "data" / "GameData.sav");
  // The character still stands in the portal from the last case, so it must leave first, or the
  // next touch would be no new entry. With the file removed, the 2 read below can only come from
  // that entry's write.
  placeAt(player(), Vec3(-3.5f, 0.98f, 0));
  step(2);
  touch("Map/Portal");
  EXPECT_EQ(savedRecord().star, 2);
}

TEST_F(ElementsStarTest, StarsCountAndSoundInTheOrderTakenAndAFourthOnePlaysNothing) {
  load("stars");
  EXPECT_EQ(StarEvent::starCollected, 1);
  // The reference is taken while the star exists, because the end of its animation removes it and
  // the path would then find nothing.
  ObjectRef third = at("Map/Star3").ref();
  for (const char* star : {"Map/Star3", "Map/Star1", "Map/Star4", "Map/Star2"}) touch(star);
  EXPECT_EQ(StarEvent::starCollected, 5);
  EXPECT_EQ(effects(), (std::vector<std::string>{"Star 1", "Star 2", "Star 3"}))
      << "the first star taken plays \"Star 1\" whichever it is; the fourth plays nothing";

  ASSERT_TRUE(third);
  EXPECT_FALSE(third->getComponent<BoxCollider>()->enabled()) << "a star is taken once";
  EXPECT_TRUE(third->getComponent<Animator>()->IsInState("StarCollected"));
  step(30);
  EXPECT_FALSE(third) << "the end of StarCollected removed the star";
}

TEST_F(ElementsStarTest, AStarTheBossTouchedTurnsGreyAndIgnoresTheCharacter) {
  load("stars");
  Object& boss = world.createObject("Boss");
  boss.tag = "Boss";
  world.beginBuild();
  boss.addComponent<CharacterController>();
  world.endBuild();
  world.activateNew(boss);
  placeAt(boss, at("Map/Star1").transform.position());
  step();
  Object& star = at("Map/Star1");
  const std::vector<SpriteRenderer*> sprites = star.getComponentsInChildren<SpriteRenderer>();
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites[0]->sprite, star.getComponent<StarEvent>()->greyStar1);
  EXPECT_EQ(sprites[1]->sprite, star.getComponent<StarEvent>()->greyStar2);
  EXPECT_EQ(StarEvent::starCollected, 1);

  // The boss is moved away first, so that the character's touch is tested alone.
  placeAt(boss, Vec3(10, 10, 0));
  touch("Map/Star1");
  EXPECT_EQ(StarEvent::starCollected, 1) << "a grey star cannot be collected";
  EXPECT_TRUE(effects().empty());
  // In the test above, 30 frames are enough for a collected star to disappear, so a star still
  // there after the same wait was not collected.
  step(30);
  EXPECT_NE(world.find("Map/Star1"), nullptr) << "it stays, grey";
}

TEST_F(ElementsStarTest, OnlyTheFirstLevelsSceneKeepsTheCountWhenAStarStartsLate) {
  struct Case {
    int buildIndex;
    int counterAfterLateStart;
  };
  for (const Case& c : {Case{3, 2}, Case{4, 1}, Case{10, 1}}) {
    SCOPED_TRACE(testing::Message() << "build index " << c.buildIndex);
    // A star starting under build index 3 does not reset the counter, so a value left by an
    // earlier test would survive the load.
    StarEvent::starCollected = 1;  // as at any level start
    load("stars", c.buildIndex);
    touch("Map/Star1");
    ASSERT_EQ(StarEvent::starCollected, 2);
    // The late star is switched on after the count has reached 2: its start leaves 2 under index 3
    // and sets 1 under indices 4 and 10.
    world.find("Map")->findChild("LateStar")->setActive(true);
    step();
    EXPECT_EQ(StarEvent::starCollected, c.counterAfterLateStart);
  }
}

}  // namespace
}  // namespace elements_test
