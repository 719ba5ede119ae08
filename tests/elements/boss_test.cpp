// The boss level: the boss's fall and ground reach, its death animation's fail menu, the boss
// portal's timeline in the final level and the portal ignoring a boss after the character died.
#include "elements/boss_event.h"
#include "elements/boss_portal.h"
#include "elements/star_event.h"
#include "elements_fixture.h"
#include "engine/anim/animator.h"
#include "engine/ui/canvas.h"
#include "player/character_movement.h"
#include "player/character_status.h"
#include "player/death_event.h"

namespace elements_test {
namespace {

class ElementsBossTest : public ElementsFixture {
protected:
  Object& boss() { return at("Map/Boss"); }
  // The tests read 1 as a menu shown and 0 as a menu hidden.
  float alpha(const char* menu) { return get<CanvasGroup>(menu).alpha; }
  /// Steps until the boss has entered the portal (the character's input is then blocked).
  void fallIntoPortal() {
    // Ends early on entry and gives up after 240 steps, 4 s at 60 steps a second. The flag must be
    // false beforehand, or no step is made.
    for (int i = 0; i < 240 && !CharacterStatus::avoidInput; ++i) step();
    ASSERT_TRUE(CharacterStatus::avoidInput) << "the boss reached the portal";
  }
};

TEST_F(ElementsBossTest, TheBossFallsUnlessGroundLiesWithin053BelowIt) {
  load("boss");
  struct Case {
    float gap;  // from the floor's top to the boss's position
    bool onGround;
  };
  for (const Case& c : {Case{0.47f, true}, Case{0.53f, true}, Case{0.56f, false}, Case{4.0f, false}}) {
    SCOPED_TRACE(c.gap);
    BossEvent& b = get<BossEvent>("Map/Boss");
    // The floor's top is at y 0.5, so a gap of 0.53 puts the boss at y 1.03.
    placeAt(boss(), Vec3(-1.5f, 0.5f + c.gap, 0));
    // Both values outlast a case: a falling boss leaves a downward movement and a cleared
    // canRotate, which would spoil the next case's checks.
    b.moveDirection = Vec3(0.0f);
    CharacterMovement::canRotate = true;
    step();
    EXPECT_EQ(b.onGround, c.onGround);
    if (!c.onGround) {
      EXPECT_FALSE(CharacterMovement::canRotate) << "a falling boss holds the level still";
      // One step from zero movement: 8 / 60, about 0.133 downwards.
      EXPECT_NEAR(b.moveDirection.y, -8.0f / 60, 1e-5f);
      EXPECT_LT(boss().transform.position().y, 0.5f + c.gap);
    }
  }
  // The last case left the boss falling, and y 3 is 2.5 above the floor, well out of ground reach.
  // Only the stopped character can keep its height exactly the same.
  CharacterStatus::canMove = false;  // a stopped character holds the boss too
  placeAt(boss(), Vec3(-1.5f, 3, 0));
  step(5);
  EXPECT_EQ(boss().transform.position().y, 3.0f);
}

TEST_F(ElementsBossTest, TheBossesDeathAnimationEndsByShowingTheFailMenu) {
  load("boss");
  boss().getComponent<Animator>()->SetBool("Death", true);
  // Still hidden after 30 steps (0.5 s) and shown by step 65 (about 1.08 s), so the menu must
  // appear between the two.
  step(30);
  EXPECT_EQ(alpha("FailMenu"), 0.0f);
  step(35);
  EXPECT_EQ(alpha("FailMenu"), 1.0f);
}

TEST_F(ElementsBossTest, InTheFinalLevelThePortalSavesAtOnceHidesTheBossAt2sAndShowsTheMenuAt95s) {
  load("boss", BossPortal::kFinalLevelScene);
  fallIntoPortal();
  EXPECT_FALSE(CharacterStatus::canMove);
  EXPECT_EQ(savedRecord().star, 1) << "saved in the frame of entry";
  Object& ending = at("Ending");
  EXPECT_TRUE(ending.getComponent<Animator>()->GetBool("play")) << "the cutscene started";
  EXPECT_EQ(alpha("SuccessMenu"), 0.0f);
  ObjectRef bossRef = boss().ref();
  Object& portal = at("Map/BossPortal");

  // Frames count from 1 after the entry, so 0 means "not seen yet". An event that never comes
  // leaves 0 and fails the timing checks below, after at most 600 frames (10 s).
  int hiddenAt = 0, shownAt = 0;
  for (int frame = 1; frame <= 600 && !shownAt; ++frame) {
    step();
    if (!hiddenAt && !bossRef->activeSelf()) {
      hiddenAt = frame;
      // Checked in the very frame the boss is first seen hidden, so the gate and glow must vanish
      // no later than the boss.
      EXPECT_FALSE(portal.findChild("Gate")->activeSelf());
      EXPECT_FALSE(portal.findChild("Glow")->activeSelf());
    }
    if (alpha("SuccessMenu") == 1.0f) shownAt = frame;
  }
  EXPECT_NEAR(hiddenAt, 120, 1) << "2 s";
  EXPECT_NEAR(shownAt, 570, 1) << "9.5 s";
  EXPECT_TRUE(get<Animator>("SuccessMenu").IsInState("SucceedStar0")) << "with its stars";
  EXPECT_FALSE(ending.activeSelf()) << "the 9.5 s cutscene is over";
}

TEST_F(ElementsBossTest, InOtherLevelsTheSuccessMenuShowsAtOnce) {
  load("boss");
  // Three stars are collected against a record of 2: the menu is expected in the state for the
  // earlier 2, while the saved record rises to 3.
  StarEvent::starCollected = 3;
  save().levels[7].star = 2;
  fallIntoPortal();
  EXPECT_EQ(alpha("SuccessMenu"), 1.0f);
  EXPECT_TRUE(get<Animator>("SuccessMenu").IsInState("SucceedStar2"));
  EXPECT_FALSE(get<Animator>("Ending").GetBool("play"));
  EXPECT_EQ(savedRecord().star, 3);
  // 150 steps are 2.5 s, past the 2 s at which the final level hides the boss; here it must stay.
  step(150);
  EXPECT_TRUE(boss().activeSelf());
}

TEST_F(ElementsBossTest, ABossArrivingAfterTheCharacterDiedIsIgnored) {
  load("boss", BossPortal::kFinalLevelScene);
  DeathEvent::deadDead = true;
  // A copy of all the saved levels, so that a write to any of them shows up in the comparison at
  // the end.
  const std::vector<Level> before = savedFile();
  step(120);
  // The reverse of what an accepted entry leaves behind: input not blocked and the character still
  // able to move.
  EXPECT_FALSE(CharacterStatus::avoidInput);
  EXPECT_TRUE(CharacterStatus::canMove);
  EXPECT_EQ(alpha("SuccessMenu"), 0.0f);
  EXPECT_FALSE(get<Animator>("Ending").GetBool("play"));
  EXPECT_EQ(savedFile(), before);
}

}  // namespace
}  // namespace elements_test
