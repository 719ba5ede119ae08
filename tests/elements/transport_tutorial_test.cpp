// Teleporters between map sections and the step-by-step tutorial.
#include "elements/transport.h"
#include "elements/tutor_level.h"
#include "elements_fixture.h"
#include "player/gravity_ctrl.h"

namespace elements_test {
namespace {

// Sends the character through a pair of teleporters and through a tutorial, checking after single
// frames what was moved, shown or switched. A teleporter is armed while its collider is enabled:
// using Map/T1 turns it off and arms Map2/Back, where the character lands. Transport::transported
// stays set until the character leaves the arrival's volume, which prevents an immediate return.
// The tutorial tests follow tutorProgress and the visibility of hints, steps and stars.
class ElementsTransportTest : public ElementsFixture {
protected:
  bool armed(const std::string& path) { return at(path).getComponent<Collider>()->enabled(); }
};

TEST_F(ElementsTransportTest, ATeleportMovesTheCharacterMapCameraAndHelperAndBlocksUntilALeave) {
  load("transport");
  Object& camera = at("Main Camera");
  const Quat cameraTurn = camera.transform.rotation();
  EXPECT_FALSE(armed("Map2/Back"));

  placeAt(player(), at("Map/T1").transform.position());
  step();
  Object& section = at("Map2");
  EXPECT_EQ(player().parent(), &section);
  EXPECT_EQ(player().transform.position(), at("Map2/Back").transform.position());
  EXPECT_EQ(GravityCtrl::currentMap.get(), &section);
  EXPECT_EQ(at("RotationHelper").transform.position(), Vec3(30, 2, 0));
  // The camera takes the helper's x and y but stays at z = -10, also after the way back, where it
  // stands at (0, 0, -10).
  EXPECT_EQ(camera.transform.position(), Vec3(30, 2, -10));
  EXPECT_EQ(camera.transform.rotation(), cameraTurn) << "the camera keeps its own turn";
  EXPECT_FALSE(armed("Map/T1")) << "used once";
  EXPECT_TRUE(armed("Map2/Back")) << "the arrival is armed";
  EXPECT_TRUE(Transport::transported);

  // The character stands inside an armed teleporter for ten frames; a return in one of them would
  // change currentMap.
  step(10);
  EXPECT_EQ(GravityCtrl::currentMap.get(), &section) << "arriving inside the way back does not send it back";
  EXPECT_EQ(player().parent(), &section);

  // Only a leave clears transported, so this move must come before the second entry into Map2/Back
  // for the way back to work.
  placeAt(player(), Vec3(29.5f, 2.98f, 0));  // out of the arrival's volume
  step();
  EXPECT_FALSE(Transport::transported);
  placeAt(player(), at("Map2/Back").transform.position());
  step();
  EXPECT_EQ(GravityCtrl::currentMap.get(), &at("Map"));
  EXPECT_EQ(player().transform.position(), at("Map/Home").transform.position());
  EXPECT_EQ(camera.transform.position(), Vec3(0, 0, -10));
  EXPECT_FALSE(armed("Map2/Back"));
  EXPECT_FALSE(armed("Map/T1")) << "a used teleporter stays off";
}

class ElementsTutorialTest : public ElementsFixture {
protected:
  // A hidden object counts as not found by its path, so null here means hidden, and the test below
  // fetches hidden objects through findChild of their parent.
  bool shown(const std::string& path) { return world.find(path) != nullptr; }
  TutorLevel& tutor() { return get<TutorLevel>("Tutorial"); }
};

TEST_F(ElementsTutorialTest, AOneStepTutorialShowsItsStepThenHidesOnlyTheHint) {
  load("tutorial");
  step();
  EXPECT_EQ(tutor().tutorProgress, 0) << "the start trigger shows step 0";
  EXPECT_TRUE(shown("Hints/Hint0"));
  EXPECT_TRUE(shown("Map/Step0"));
  EXPECT_FALSE(shown("Map/Star0")) << "step 0's star is not revealed";

  placeAt(player(), at("Map/Step0").transform.position() + Vec3(0, -0.02f, 0));
  step();
  EXPECT_EQ(tutor().tutorProgress, 1);
  EXPECT_FALSE(shown("Hints/Hint0"));
  EXPECT_TRUE(shown("Map/Step0")) << "the last step's object stays";

  // Each pass leaves the object and enters it again, adding one: 1 + 2 = 3. The progress may thus
  // run past the end of the one-entry list without changing what is shown.
  for (int i = 0; i < 2; ++i) {
    placeAt(player(), Vec3(-1.5f, 0.98f, 0));
    step();
    placeAt(player(), at("Map/Step0").transform.position() + Vec3(0, -0.02f, 0));
    step();
  }
  EXPECT_EQ(tutor().tutorProgress, 3) << "entering the last object again only counts";
  EXPECT_TRUE(shown("Map/Step0"));
  EXPECT_FALSE(shown("Hints/Hint0"));
}

TEST_F(ElementsTutorialTest, EachLaterStepReplacesTheLastAndRevealsItsStar) {
  load("tutorial");
  step();
  // The scene's list holds one step, so a second is added here, given as hint, object and star, to
  // have something that follows step 0.
  tutor().tutors.push_back(Tutor{world.find("Hints")->findChild("Hint1")->ref(),
                                 world.find("Map")->findChild("Step1")->ref(),
                                 world.find("Map")->findChild("Star1")->ref()});
  // Progress goes from 0 to 1, and as an entry 1 now exists, step 0's hint and object are both
  // hidden; without a next entry only the hint would go.
  tutor().TutorContinue();
  EXPECT_FALSE(shown("Hints/Hint0"));
  EXPECT_FALSE(shown("Map/Step0"));
  EXPECT_TRUE(shown("Hints/Hint1"));
  EXPECT_TRUE(shown("Map/Step1"));
  EXPECT_TRUE(shown("Map/Star1"));
}

}  // namespace
}  // namespace elements_test
