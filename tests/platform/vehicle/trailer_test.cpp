// The trailer: coupling when the truck backs under it, following, the swing limit, uncoupling
// from code, no contact between a truck and the trailer it pulls, an uncoupled truck meeting
// the trailer's axles, and a folded pair at rest.
#include <algorithm>
#include <cmath>

#include "tests/platform/vehicle/vehicle_fixture.h"

namespace zb::test {
namespace {

// The shipped trailer standing 4 m behind the truck's fifth wheel, in line with the truck.
class TrailerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WorldOptions o;
    o.extra = "[[object]]\ninclude = \"parts/trailer\"\nname = \"Trailer\"\n" + placement + extra;
    ASSERT_TRUE(w.load(o));
    body = w.game.runtime->scene()->find("Trailer/Body");
    ASSERT_NE(body, nullptr);
    trailer = body->get<Trailer>();
    ASSERT_NE(trailer, nullptr);
  }
  // Backs the truck until it couples; false after 10 s.
  bool backUnder() {
    w.driver().next = VehicleInputs{};
    w.driver().next.brakeInput = 0.4f;  // auto-reverse: the brake pedal drives backwards
    for (int i = 0; i < 600 && !trailer->coupled(); ++i) w.frame();
    w.driver().next = VehicleInputs{};
    return trailer->coupled();
  }
  float hitchGap() { return (w.truck().hitchWorld() - trailer->kingpinWorld()).length(); }

  std::string placement = "position = [0, 0, -9.7]\n";
  std::string extra;
  VehicleWorld w;
  SceneObject* body = nullptr;
  Trailer* trailer = nullptr;
};

TEST_F(TrailerTest, StandsOnItsLegsUntilTheTruckBacksUnderThenCouplesAndWins) {
  Vec3 standing = body->worldPosition();
  w.seconds(1);
  EXPECT_FALSE(trailer->coupled());
  EXPECT_LT((body->worldPosition() - standing).length(), 0.02f) << "a standing trailer stays put";
  ASSERT_TRUE(backUnder());
  EXPECT_EQ(trailer->tractor(), &w.truck());
  EXPECT_EQ(w.truck().trailer(), trailer);
  EXPECT_LT(hitchGap(), 0.35f);
  // Backing under put the truck's body into the trailer's goal; nothing was a crash.
  auto& triggers = w.reporter().triggers;
  EXPECT_NE(std::find(triggers.begin(), triggers.end(), "WinPoint"), triggers.end());
  EXPECT_TRUE(w.reporter().contacts.empty()) << w.reporter().contacts.front();
}

TEST_F(TrailerTest, FollowsTheTruckAndStaysWithinTheSwingLimit) {
  ASSERT_TRUE(backUnder());
  w.seconds(1);
  float startZ = body->worldPosition().z;
  w.driver().next.throttleInput = 0.6f;
  w.seconds(6);
  EXPECT_GT(body->worldPosition().z - startZ, 10) << "pulled forwards";
  EXPECT_LT(hitchGap(), 0.05f) << "the kingpin stays in the fifth wheel";
  EXPECT_LT(trailer->swingAngle(), 3) << "straight ahead, straight behind";

  // Tight circles forwards, then backwards with full lock: the trailer folds up to the limit.
  float widest = 0;
  auto drive = [&](float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      w.frame();
      widest = std::max(widest, trailer->swingAngle());
    }
  };
  w.driver().next.steerInput = 1;
  drive(6);
  EXPECT_GT(widest, 10) << "the trailer swings out in a turn";
  w.driver().next = VehicleInputs{};
  w.driver().next.brakeInput = 1;
  drive(3);
  w.driver().next.brakeInput = 0.6f;
  w.driver().next.steerInput = -1;
  drive(10);
  EXPECT_TRUE(trailer->coupled());
  EXPECT_GT(widest, 40) << "reversing on full lock folds it";
  EXPECT_LT(widest, trailer->swingLimit + 3);
}

TEST_F(TrailerTest, UncouplesOnRequestAndStaysBehind) {
  ASSERT_TRUE(backUnder());
  w.seconds(1);
  EXPECT_TRUE(w.driver().coupled) << "the controller (and the truck's rumble) hears of the coupling";
  trailer->uncouple();
  EXPECT_FALSE(trailer->coupled());
  for (int i = 0; i < 3; ++i) w.frame();  // past the next physics step
  EXPECT_FALSE(w.driver().coupled);
  EXPECT_EQ(w.truck().trailer(), nullptr);
  w.seconds(1);
  EXPECT_FALSE(trailer->coupled()) << "the hitch still at the kingpin does not couple again at once";
  Vec3 left = body->worldPosition();
  w.driver().next.throttleInput = 0.6f;
  w.seconds(4);
  EXPECT_GT(w.position().z - left.z, 10) << "the truck drives off";
  EXPECT_LT((body->worldPosition() - left).length(), 0.3f) << "the trailer stays on its legs";
  EXPECT_FALSE(trailer->coupled());
}

class TrailerContactTest : public TrailerTest {
 protected:
  TrailerContactTest() {
    extra = "[[object]]\nname = \"Crate\"\nposition = [30, 2.3, 0]\nscale = [2, 1, 2]\n"
            "[[object.component]]\ntype = \"BoxCollider\"\n";
  }
};

TEST_F(TrailerContactTest, TouchingTheCoupledTrailerIsNoContactButACrateIs) {
  ASSERT_TRUE(backUnder());
  w.seconds(0.5f);
  // Lift the truck into the trailer's deck: the two shapes overlap.
  Vec3 deck = body->worldPosition();
  w.body().setWorldPose({deck.x, deck.y - 0.6f, deck.z}, Quat());
  w.seconds(0.5f);
  auto& met = w.reporter().contacts;
  EXPECT_EQ(std::find(met.begin(), met.end(), "Body"), met.end()) << "the truck met its own trailer";
  trailer->uncouple();
  w.body().setWorldPose({30, 2.6f, 0}, Quat());
  w.seconds(0.3f);
  auto& contacts = w.reporter().contacts;
  EXPECT_NE(std::find(contacts.begin(), contacts.end(), "Crate"), contacts.end()) << "the reporter does hear crashes";
}

// A trailer standing the wrong way round behind the truck: backing up, the truck meets its
// axles and stops there instead of passing through.
class TrailerTurnedTest : public TrailerTest {
 protected:
  TrailerTurnedTest() { placement = "position = [0, 0, -15]\nrotation = [0, 180, 0]\n"; }
};

TEST_F(TrailerTurnedTest, AnUncoupledTruckMeetsTheAxlesAndStops) {
  w.driver().next.brakeInput = 0.6f;
  w.seconds(8);
  EXPECT_FALSE(trailer->coupled());
  auto& contacts = w.reporter().contacts;
  EXPECT_NE(std::find(contacts.begin(), contacts.end(), "Body"), contacts.end()) << "the trailer's body was met";
  // The rear tyres' back, on the truck's side, wherever the truck shoved the parked trailer to.
  float axlesEnd = body->worldPosition().z + 4.6f;
  EXPECT_GT(w.position().z - 3.2f, axlesEnd - 0.2f) << "the truck's back stays outside the trailer's axles";
  EXPECT_GT(body->worldPosition().z, -17) << "a parked trailer is not pushed far";
}

// Folded to an angle (up to its swing limit) and left alone, neither the truck nor the trailer
// moves.
class TrailerRestTest : public TrailerTest, public ::testing::WithParamInterface<float> {};

TEST_P(TrailerRestTest, AtRestAtAnySwingAngleNeitherMoves) {
  // The angle to fold to, degrees short of the swing limit.
  float wanted = trailer->swingLimit - GetParam();
  ASSERT_TRUE(backUnder());
  w.driver().next.throttleInput = 0.5f;
  w.seconds(3);
  w.driver().next = VehicleInputs{};
  w.driver().next.brakeInput = 1;
  w.seconds(3);
  w.driver().next.brakeInput = 0.6f;
  w.driver().next.steerInput = -1;
  for (int i = 0; i < 60 * 20 && trailer->swingAngle() < wanted; ++i) w.frame();
  ASSERT_GT(trailer->swingAngle(), wanted) << "folded";
  // Stop (the gas pedal brakes while reversing), let go, and let the pair settle.
  w.driver().next = VehicleInputs{};
  w.driver().next.throttleInput = 1;
  for (int i = 0; i < 60 * 5 && std::fabs(w.speed()) > 0.05f; ++i) w.frame();
  w.driver().next = VehicleInputs{};
  w.seconds(3);
  Vec3 truckAt = w.position(), trailerAt = body->worldPosition();
  w.seconds(10);
  EXPECT_LT((w.position() - truckAt).length(), 0.01f) << "at " << trailer->swingAngle() << " degrees";
  EXPECT_LT((body->worldPosition() - trailerAt).length(), 0.01f) << "at " << trailer->swingAngle() << " degrees";
  EXPECT_TRUE(trailer->coupled());
  EXPECT_LT(trailer->swingAngle(), trailer->swingLimit + 3) << "never folded past the limit";
}

INSTANTIATE_TEST_SUITE_P(ShortOfTheLimit, TrailerRestTest, ::testing::Values(35.0f, 15.0f, 3.0f));

}  // namespace
}  // namespace zb::test
