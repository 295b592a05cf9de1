// Touch phases frame by frame, the mouse as finger 0, and input scripts with their errors.
#include <gtest/gtest.h>

#include "platform/input/input_feeder.h"
#include "platform/input/input_script.h"
#include "tests/support/test_program.h"

using namespace zb;
using namespace zb::test;

// Drives input one frame at a time and checks what a game would see. Each advance call stands for
// one frame, so the order of the calls is the timeline, and an empty call lets a frame pass in
// which nothing was reported. The script tests need no tracker: they parse text and look events up
// by frame number. The last test joins the two through a running TestGame, where a component turns
// key events into touches before the frame's input state is built.
TEST(InputTracker, TouchPhasesFollowTheFrameRules) {
  InputTracker t(false);
  // Returns the phase as an int so that -1 can stand for a finger that is not in the list. A lost
  // touch then fails the comparison with a readable number.
  auto phaseOf = [&](int id) {
    for (const Touch& x : t.state().touches)
      if (x.fingerId == id) return static_cast<int>(x.phase);
    return -1;
  };
  t.advance({fingerDown(0, 10, 10)});
  EXPECT_EQ(phaseOf(0), static_cast<int>(TouchPhase::Began));
  // No event says that the finger is resting: a frame without one for finger 0 is what turns Began
  // into Stationary.
  t.advance({});
  EXPECT_EQ(phaseOf(0), static_cast<int>(TouchPhase::Stationary));
  t.advance({fingerMove(0, 20, 10), fingerDown(1, 50, 50)});
  EXPECT_EQ(phaseOf(0), static_cast<int>(TouchPhase::Moved));
  // The delta is measured from the last position: 20 - 10 across and 10 - 10 down. Using front()
  // also relies on finger 0, the older touch, staying ahead of finger 1.
  EXPECT_EQ(t.state().touches.front().deltaPosition, (Vec2{10, 0}));
  EXPECT_EQ(phaseOf(1), static_cast<int>(TouchPhase::Began));
  // Borrows the finger id and position of an up event and changes just the type, so the two
  // fingers differ in how they end and in nothing else.
  InputEvent cancel = fingerUp(1, 50, 50);
  cancel.type = InputEvent::FingerCancel;
  t.advance({fingerUp(0, 20, 10), cancel});
  EXPECT_EQ(phaseOf(0), static_cast<int>(TouchPhase::Ended));
  EXPECT_EQ(phaseOf(1), static_cast<int>(TouchPhase::Canceled));
  t.advance({});
  EXPECT_TRUE(t.state().touches.empty()) << "ended touches are gone on the next frame";
}

TEST(InputTracker, DownAndUpInOneFrameStillShowsTheBeganPhase) {
  InputTracker t(false);
  // The up is held over: Began shows in this frame, Ended in the next, and the touch is gone in
  // the third. Code that looks at the phase once a frame therefore misses neither end of a quick
  // tap.
  t.advance({fingerDown(3, 5, 5), fingerUp(3, 5, 5)});
  ASSERT_EQ(t.state().touches.size(), 1u);
  EXPECT_EQ(t.state().touches[0].phase, TouchPhase::Began);
  t.advance({});
  ASSERT_EQ(t.state().touches.size(), 1u);
  EXPECT_EQ(t.state().touches[0].phase, TouchPhase::Ended);
  t.advance({});
  EXPECT_TRUE(t.state().touches.empty());
}

TEST(InputTracker, CancellingEveryTouchEndsThemAllInOneFrameAndLetsGoOfMouseAndKeys) {
  // With true, the left mouse button shows up as a touch with finger id 0. That is why four
  // touches are counted below: fingers 1, 2 and 3, and the mouse.
  InputTracker t(true);
  InputEvent key;
  key.type = InputEvent::KeyDown;
  key.key = "Up";
  t.advance({fingerDown(1, 10, 10), fingerDown(2, 20, 20), mouseDown(5, 5), key});
  // Makes the touches differ in age. Finger 3 has shown Began for one frame when the cancel comes,
  // which is enough for it to go straight to Canceled with the others.
  t.advance({fingerDown(3, 30, 30)});
  InputEvent cancel;
  cancel.type = InputEvent::CancelTouches;
  t.advance({cancel});
  ASSERT_EQ(t.state().touches.size(), 4u);
  for (const Touch& x : t.state().touches) {
    SCOPED_TRACE(x.fingerId);
    EXPECT_EQ(x.phase, TouchPhase::Canceled);
  }
  EXPECT_FALSE(t.state().mouseHeld[0]);
  EXPECT_FALSE(t.state().mouseWentUp[0]) << "a button the system took is no click";
  EXPECT_FALSE(t.state().keyHeld("Up"));
  t.advance({});
  EXPECT_TRUE(t.state().touches.empty());

  // Down and cancel in one frame follow the same hold-over as down and up, but end in Canceled.
  // The count of one also shows that the four earlier touches have not come back.
  t.advance({fingerDown(4, 1, 1), cancel});
  ASSERT_EQ(t.state().touches.size(), 1u);
  EXPECT_EQ(t.state().touches[0].phase, TouchPhase::Began) << "a touch keeps Began for its first frame";
  t.advance({});
  ASSERT_EQ(t.state().touches.size(), 1u);
  EXPECT_EQ(t.state().touches[0].phase, TouchPhase::Canceled);
}

TEST(InputTracker, LeftMouseButtonIsFingerZeroAndKeepsItsOwnFlags) {
  InputTracker t(true);
  t.advance({mouseDown(100, 200)});
  ASSERT_EQ(t.state().touches.size(), 1u);
  EXPECT_EQ(t.state().touches[0].fingerId, 0);
  EXPECT_EQ(t.state().touches[0].position, (Vec2{100, 200}));
  EXPECT_TRUE(t.state().mouseWentDown[0]);
  EXPECT_TRUE(t.state().mouseHeld[0]);
  // With the button held, a plain mouse move drags finger 0 from x 100 to 110, hence Moved. The
  // went-down flag lasts for the frame of the press alone.
  InputEvent move;
  move.type = InputEvent::MouseMove;
  move.position = {110, 200};
  t.advance({move});
  EXPECT_FALSE(t.state().mouseWentDown[0]);
  EXPECT_EQ(t.state().touches[0].phase, TouchPhase::Moved);
  t.advance({mouseUp(110, 200)});
  EXPECT_TRUE(t.state().mouseWentUp[0]);
  EXPECT_EQ(t.state().touches[0].phase, TouchPhase::Ended);
}

TEST(InputScript, ParsesEveryEventKindByFrame) {
  InputScript s;
  std::string err;
  // Frame numbers have gaps, columns may be padded with spaces, and a # after the arguments starts
  // a comment, except in a text event, which keeps it.
  ASSERT_TRUE(s.parse(R"(# a comment
30       down   0 400 200  # finger 0 begins
31       move   0 420 200
60       up     0 420 200
61       cancel 2 1 1
70       mouse  down 640 360
71       mouse  up   640 360 right
80       key    down Up
140      key    up   Up
150      text   Ali #1
160      resize 800 480
165      key    down Back
170      quit
200      app    background
201      app    foreground
202      app    lowmemory
203      sensor accel -1.5 9.6 0.25
204      stick  -0.75
)",
                      "drive.txt", &err))
      << err;
  ASSERT_EQ(s.eventsFor(30).size(), 1u);
  EXPECT_EQ(s.eventsFor(30)[0].type, InputEvent::FingerDown);
  EXPECT_EQ(s.eventsFor(30)[0].position, (Vec2{400, 200}));
  EXPECT_EQ(s.eventsFor(61)[0].type, InputEvent::FingerCancel);
  EXPECT_EQ(s.eventsFor(61)[0].finger, 2);
  // For a mouse event the finger field carries the button. Right is 1, in the same numbering that
  // makes left index 0 in the tracker's mouse flags.
  EXPECT_EQ(s.eventsFor(71)[0].finger, 1);
  EXPECT_EQ(s.eventsFor(80)[0].key, "Up");
  EXPECT_EQ(s.eventsFor(150)[0].text, "Ali #1");
  EXPECT_EQ(s.eventsFor(160)[0].width, 800);
  EXPECT_EQ(s.eventsFor(165)[0].key, "Back");
  EXPECT_EQ(s.eventsFor(170)[0].type, InputEvent::Quit);
  EXPECT_EQ(s.eventsFor(200)[0].type, InputEvent::AppBackground);
  EXPECT_EQ(s.eventsFor(201)[0].type, InputEvent::AppForeground);
  EXPECT_EQ(s.eventsFor(202)[0].type, InputEvent::AppLowMemory);
  ASSERT_EQ(s.eventsFor(203)[0].type, InputEvent::Accel);
  EXPECT_FLOAT_EQ(s.eventsFor(203)[0].accel.x, -1.5f);
  EXPECT_FLOAT_EQ(s.eventsFor(203)[0].accel.y, 9.6f);
  EXPECT_FLOAT_EQ(s.eventsFor(203)[0].accel.z, 0.25f);
  ASSERT_EQ(s.eventsFor(204)[0].type, InputEvent::Stick);
  EXPECT_FLOAT_EQ(s.eventsFor(204)[0].amount, -0.75f);
  // Frame 32 lies between the move on 31 and the up on 60. A frame the script does not mention
  // gives an empty list, not a repeat of the last event.
  EXPECT_TRUE(s.eventsFor(32).empty());
  EXPECT_EQ(s.lastFrame(), 204u);
}

TEST(InputScript, MalformedLinesAreRefusedWithTheirLineNumber) {
  // Each message is a fragment, since the file and line prefix is checked apart. The numeric cases
  // cover values that read as numbers but are still refused: nan, inf, an acceleration of 1e9, a
  // stick at 1.5 and a width of 0.
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"x down 0 1 1", "frame must be a whole number"},
      {"-3 down 0 1 1", "frame must be a whole number"},
      {"10", "missing event"},
      {"10 jump 1 2", "unknown event 'jump'"},
      {"10 down 0 1", "takes a finger id and x y"},
      {"10 down a 1 1", "finger id must be"},
      {"10 move 0 1 y", "bad position"},
      {"10 mouse press 1 1", "down, up or move"},
      {"10 mouse down 1 1 thumb", "left, right or middle"},
      {"10 key down Hyperspace", "unknown key name 'Hyperspace'"},
      {"10 key down F13", "unknown key name 'F13'"},
      {"10 key down F1000000000000000", "unknown key name 'F1000000000000000'"},
      {"10 key tap Up", "down or up"},
      {"10 resize 0 480", "width and a height"},
      {"10 text", "needs something to type"},
      {"10 down 0 nan 1", "bad position"},
      {"10 app sleep", "background, foreground or lowmemory, not 'sleep'"},
      {"10 app", "app takes background"},
      {"10 app background now", "app takes background"},
      {"10 sensor", "sensor takes accel and x y z"},
      {"10 sensor gyro 0 0 0", "unknown sensor 'gyro'"},
      {"10 sensor accel 0 9.81", "sensor accel takes x y z"},
      {"10 sensor accel 0 9.81 0 1", "sensor accel takes x y z"},
      {"10 sensor accel 0 up 0", "bad acceleration 'up'"},
      {"10 sensor accel 0 inf 0", "bad acceleration 'inf'"},
      {"10 sensor accel 0 1e9 0", "bad acceleration '1e9'"},
      {"10 stick", "stick takes a lean"},
      {"10 stick 1.5", "stick takes a lean"},
      {"10 stick left", "stick takes a lean"},
      {"10 stick nan", "stick takes a lean"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    InputScript s;
    // An event added by hand before parsing must still be there after the script is refused.
    s.add(5, fingerDown(0, 1, 1));
    std::string err;
    std::string text = std::string("# header\n1 down 0 1 1\n") + c.line + "\n";
    EXPECT_FALSE(s.parse(text, "bad.txt", &err));
    EXPECT_EQ(err.rfind("bad.txt:3: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(s.eventsFor(5).size(), 1u) << "a refused script keeps nothing of itself";
  }
}

namespace {
// Holds a finger on (10, 20) while the Space key is held, as the desktop keys do on pedals.
class SpaceFinger : public Component, public InputFeeder {
  ZB_COMPONENT(SpaceFinger)
 public:
  // Adds touches beside the key events and leaves those in the list. It works from the press and
  // release events alone and does not need the previous state.
  void feedInput(const InputState& previous, std::vector<InputEvent>& events) override {
    const size_t raw = events.size();  // what is added below is not read again
    // Goes by index because push_back may move the vector's storage, which would break an
    // iterator. For one Space press raw is 1: element 0 is read, and the touch lands unread at
    // element 1.
    for (size_t i = 0; i < raw; ++i) {
      // The down and the up must share one finger id, or the touch would never end. 100 keeps it
      // apart from finger 0, which the mouse uses.
      if (events[i].type == InputEvent::KeyDown && events[i].key == "Space") events.push_back(fingerDown(100, 10, 20));
      if (events[i].type == InputEvent::KeyUp && events[i].key == "Space") events.push_back(fingerUp(100, 10, 20));
    }
  }
};
}  // namespace

TEST(InputFeeder, KeysBecomeTouchesInTheSameFrame) {
  TestGame g;
  g.registry.add<SpaceFinger>();
  g.writeScene("s", "[[object]]\nname = \"F\"\n[[object.component]]\ntype = \"SpaceFinger\"\n");
  ASSERT_TRUE(g.load("s"));
  // Components start on the first frame after a load, so one passes before the key is pressed.
  g.frame();
  InputEvent down;
  down.type = InputEvent::KeyDown;
  down.key = "Space";
  g.frame({down});
  ASSERT_EQ(g.runtime->input().touches.size(), 1u);
  EXPECT_EQ(g.runtime->input().touches[0].fingerId, 100);
  EXPECT_EQ(g.runtime->input().touches[0].phase, TouchPhase::Began);
  // This frame has no key event, so the feeder adds nothing. The touch stays down because no up
  // has come.
  g.frame();
  EXPECT_EQ(g.runtime->input().touches[0].phase, TouchPhase::Stationary);
  InputEvent up = down;
  up.type = InputEvent::KeyUp;
  g.frame({up});
  EXPECT_EQ(g.runtime->input().touches[0].phase, TouchPhase::Ended);
}
