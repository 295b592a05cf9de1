// SDL events to the game's raw events: origin, buttons, fingers, keys and text.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/window/sdl_app_events.h"
#include "platform/window/sdl_input_mapper.h"

namespace zb {
namespace {

// Feeds hand-built SDL events to SdlInputMapper and mapAppEvent, and plain values to keyNameFor
// and stickDeflection, then compares the events, names and numbers that come out. Small helpers
// fill a zeroed SDL_Event with just the fields a case needs, so no window or device is opened. map
// appends to the caller's vector, and the mapper remembers fingers, held keys and sticks between
// calls, so the order of events within a test matters. Positions depend on setSizes, which the
// tests that check them call first.
SDL_Event mouseButton(bool down, int x, int y, Uint8 button, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.x = x;
  e.button.y = y;
  e.button.button = button;
  e.button.which = which;
  return e;
}

// x and y are fractions of the window from 0 to 1, with y = 0 at the top, as SDL reports touches.
// The default touch id is an ordinary device; passing SDL_MOUSE_TOUCHID instead marks the finger
// as one SDL made from the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// With the scancode left unknown, the game name has to come from the keycode alone. A non-zero
// repeat marks the extra key-downs that SDL sends while a key is held.
SDL_Event key(bool down, SDL_Keycode k, SDL_Scancode sc = SDL_SCANCODE_UNKNOWN, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = k;
  e.key.keysym.scancode = sc;
  e.key.repeat = repeat;
  return e;
}

// The game numbers the buttons left 0, right 1, middle 2, while SDL counts left, middle, right.
// SDL's y runs down from the top, so a row becomes height - 1 - y: row 20 of 240 gives 219, and
// row 239 gives 0.
TEST(SdlInputMapper, MouseButtonsMapToZeroOneTwoWithTheOriginBottomLeft) {
  SdlInputMapper m;
  m.setSizes(320, 240, 320, 240);
  std::vector<InputEvent> out;
  m.map(mouseButton(true, 10, 20, SDL_BUTTON_LEFT), out);
  m.map(mouseButton(false, 0, 239, SDL_BUTTON_RIGHT), out);
  m.map(mouseButton(true, 5, 5, SDL_BUTTON_MIDDLE), out);
  m.map(mouseButton(true, 5, 5, SDL_BUTTON_X1), out);  // not a game button
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].type, InputEvent::MouseDown);
  EXPECT_EQ(out[0].finger, 0);
  EXPECT_EQ(out[0].position, (Vec2{10, 219}));
  EXPECT_EQ(out[1].type, InputEvent::MouseUp);
  EXPECT_EQ(out[1].finger, 1);
  EXPECT_EQ(out[1].position, (Vec2{0, 0})) << "the bottom row is y = 0";
  EXPECT_EQ(out[2].finger, 2);
}

// The drawable has twice the window's points each way. The point is scaled first and flipped
// after: y 40 becomes 80, and 480 - 1 - 80 = 399. Flipping in window points first would give (240
// - 1 - 40) * 2 = 398, one pixel off.
TEST(SdlInputMapper, HighDpiWindowPointsBecomeDrawablePixels) {
  SdlInputMapper m;
  m.setSizes(320, 240, 640, 480);
  std::vector<InputEvent> out;
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 100;
  e.motion.y = 40;
  m.map(e, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, InputEvent::MouseMove);
  EXPECT_EQ(out[0].position, (Vec2{200, 399}));
}

// SDL can report one touch both as a finger and as a mouse click, and the reverse. Taking both
// would give the game two presses for one, so the copy, marked by its device id, is dropped and
// takes up no finger id either.
TEST(SdlInputMapper, EventsSdlSynthesisedFromTheOtherDeviceAreIgnored) {
  SdlInputMapper m;
  std::vector<InputEvent> out;
  m.map(mouseButton(true, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), out);
  m.map(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID), out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(m.fingersDown(), 0u);
}

// SDL's finger ids can be any large number, so the mapper hands out the lowest free small one.
// Here 9001 gets 0 and 42 gets 1; when 9001 lifts, 0 is free again and goes to 77, while 42 keeps
// its 1.
TEST(SdlInputMapper, FingersGetSmallIdsThatStayWhileHeldAndAreReused) {
  SdlInputMapper m;
  m.setSizes(200, 100, 200, 100);
  std::vector<InputEvent> out;
  m.map(finger(SDL_FINGERDOWN, 9001, 0.25f, 0.0f), out);  // top edge
  m.map(finger(SDL_FINGERDOWN, 42, 0.5f, 1.0f), out);     // bottom edge
  m.map(finger(SDL_FINGERMOTION, 9001, 0.3f, 0.5f), out);
  m.map(finger(SDL_FINGERUP, 9001, 0.3f, 0.5f), out);
  m.map(finger(SDL_FINGERDOWN, 77, 0.1f, 0.1f), out);     // takes the freed id 0
  m.map(finger(SDL_FINGERMOTION, 555, 0.1f, 0.1f), out);  // never went down: ignored
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0].type, InputEvent::FingerDown);
  EXPECT_EQ(out[0].finger, 0);
  // x is 0.25 * 200 = 50. The top edge would flip to 100, one past the last row, so it is held to
  // 99; the middle, 0.5, still gives exactly 50 below.
  EXPECT_EQ(out[0].position, (Vec2{50, 99}));
  EXPECT_EQ(out[1].finger, 1);
  EXPECT_EQ(out[1].position, (Vec2{100, 0}));
  EXPECT_EQ(out[2].type, InputEvent::FingerMove);
  EXPECT_EQ(out[2].finger, 0);
  EXPECT_FLOAT_EQ(out[2].position.x, 60);
  EXPECT_FLOAT_EQ(out[2].position.y, 50);
  EXPECT_EQ(out[3].type, InputEvent::FingerUp);
  EXPECT_EQ(out[3].finger, 0);
  EXPECT_EQ(out[4].finger, 0);
  // Fingers 42 and 77 are still held; the motion of 555, which was ignored, added none.
  EXPECT_EQ(m.fingersDown(), 2u);
  // The system took the fingers (the app left): their later ups are none of the game's.
  m.forgetFingers();
  // Clears what the earlier events left in the vector, so that the check below sees only the late
  // up of finger 42.
  out.clear();
  m.map(finger(SDL_FINGERUP, 42, 0.5f, 1.0f), out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(m.fingersDown(), 0u);
}

// mapAppEvent answers two things apart: its return value says whether the event was one of its
// own, and the vector holds what the game should hear. "Will enter foreground" is taken but tells
// the game nothing, as the app is in front only at the "did enter" event. A window event counts
// only when it carries the given window's id.
TEST(SdlAppEvents, ThePhonesLifecycleAndTheWindowsMinimiseAndFocusTakeOnePath) {
  auto app = [](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
  };
  auto window = [](SDL_WindowEventID id, Uint32 windowId = 3) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    e.window.windowID = windowId;
    return e;
  };
  const Uint32 kOurs = 3;
  // Stands for "no event expected"; the type field is a plain int so that it can hold this as well
  // as an InputEvent type.
  const int kNone = -1;
  struct Case {
    const char* what;
    SDL_Event event;
    bool mapped;
    int type;
  } cases[] = {
      {"will enter background", app(SDL_APP_WILLENTERBACKGROUND), true, InputEvent::AppBackground},
      {"did enter background", app(SDL_APP_DIDENTERBACKGROUND), true, InputEvent::AppBackground},
      {"will enter foreground", app(SDL_APP_WILLENTERFOREGROUND), true, kNone},
      {"did enter foreground", app(SDL_APP_DIDENTERFOREGROUND), true, InputEvent::AppForeground},
      {"low memory", app(SDL_APP_LOWMEMORY), true, InputEvent::AppLowMemory},
      {"terminating", app(SDL_APP_TERMINATING), true, InputEvent::Quit},
      {"minimised", window(SDL_WINDOWEVENT_MINIMIZED), true, InputEvent::AppBackground},
      {"focus lost", window(SDL_WINDOWEVENT_FOCUS_LOST), true, InputEvent::AppBackground},
      {"restored", window(SDL_WINDOWEVENT_RESTORED), true, InputEvent::AppForeground},
      {"focus gained", window(SDL_WINDOWEVENT_FOCUS_GAINED), true, InputEvent::AppForeground},
      {"another window minimised", window(SDL_WINDOWEVENT_MINIMIZED, kOurs + 1), false, kNone},
      {"moved", window(SDL_WINDOWEVENT_MOVED), false, kNone},
      {"a key", key(true, SDLK_UP), false, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh vector for each case keeps the size check below to the events of that case alone.
    std::vector<InputEvent> out;
    EXPECT_EQ(mapAppEvent(c.event, kOurs, out), c.mapped);
    if (c.type == kNone) {
      EXPECT_TRUE(out.empty());
    } else {
      ASSERT_EQ(out.size(), 1u);
      EXPECT_EQ(out[0].type, c.type);
    }
  }
}

// Four events go in and two come out: the repeat would otherwise look like a second press with no
// release between, and Print Screen has no game name.
TEST(SdlInputMapper, KeysMapToTheGameNamesRepeatsAndUnknownKeysAreDropped) {
  SdlInputMapper m;
  std::vector<InputEvent> out;
  m.map(key(true, SDLK_UP), out);
  m.map(key(true, SDLK_UP, SDL_SCANCODE_UP, 1), out);  // held down: a repeat
  m.map(key(false, SDLK_UP), out);
  m.map(key(true, SDLK_PRINTSCREEN), out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].type, InputEvent::KeyDown);
  EXPECT_EQ(out[0].key, "Up");
  EXPECT_EQ(out[1].type, InputEvent::KeyUp);
}

// Checks two tables against each other: the names keyNameFor gives and those the input layer
// accepts. A name missing from the second would reach the game as a key nothing could be bound to.
// Two keys may share a name, as Return and the keypad's Enter do.
TEST(SdlInputMapper, EveryMappedKeyNameIsOneTheInputLayerKnows) {
  struct Case {
    SDL_Keycode k;
    SDL_Scancode sc;
    const char* name;
  };
  const Case cases[] = {{SDLK_a, SDL_SCANCODE_A, "A"},      {SDLK_z, SDL_SCANCODE_Z, "Z"},
                        {SDLK_0, SDL_SCANCODE_0, "0"},      {SDLK_9, SDL_SCANCODE_9, "9"},
                        {SDLK_F1, SDL_SCANCODE_F1, "F1"},   {SDLK_F12, SDL_SCANCODE_F12, "F12"},
                        {SDLK_SPACE, SDL_SCANCODE_SPACE, "Space"}, {SDLK_RETURN, SDL_SCANCODE_RETURN, "Return"},
                        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, "Return"}, {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, "Escape"},
                        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, "Backspace"}, {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, "PageDown"},
                        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, "LShift"}, {SDLK_RALT, SDL_SCANCODE_RALT, "RAlt"},
                        {SDLK_SLASH, SDL_SCANCODE_SLASH, "Slash"}, {SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, "Back"},
                        // A Cyrillic layout: the key where A sits types "ф" and is still "A".
                        {0x0444, SDL_SCANCODE_A, "A"}};
  for (const Case& c : cases) {
    std::string name = keyNameFor(c.k, c.sc);
    EXPECT_EQ(name, c.name);
    EXPECT_TRUE(isKnownKeyName(name)) << name;
  }
  // An empty name means the game has no use for the key.
  EXPECT_EQ(keyNameFor(SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON), "");
}

// map returns true for an event it takes as input and false for one it leaves to others, and on
// false it adds nothing: the vector still holds one event after the window event.
TEST(SdlInputMapper, TypedTextPassesThroughAndWindowEventsAreNotInput) {
  SdlInputMapper m;
  std::vector<InputEvent> out;
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The text is a fixed array inside the event, so the copy is bounded by its size and ends with a
  // null. The letter takes two bytes in UTF-8, which shows that text is not handled byte by byte.
  SDL_strlcpy(e.text.text, "ğ", sizeof e.text.text);
  EXPECT_TRUE(m.map(e, out));
  SDL_Event w{};
  w.type = SDL_WINDOWEVENT;
  EXPECT_FALSE(m.map(w, out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, InputEvent::Text);
  EXPECT_EQ(out[0].text, "ğ");
}

// amount runs from -1 to 1 and is cut to a whole number: -0.6 becomes -19660. Full left gives
// -32767, so SDL's lowest value, -32768, is checked only in the stickDeflection test. pad is the
// instance id that keeps one controller's state apart from another's.
SDL_Event padAxis(Uint8 axis, float amount, SDL_JoystickID pad = 3) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = pad;
  e.caxis.axis = axis;
  e.caxis.value = static_cast<Sint16>(amount * 32767);
  return e;
}

SDL_Event padButton(bool down, Uint8 button, SDL_JoystickID pad = 3) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = pad;
  e.cbutton.button = button;
  return e;
}

// What a run of keyboard and controller events becomes, as "+Key", "-Key" and "stick=0.47".
std::string keysOf(SdlInputMapper& m, const std::vector<SDL_Event>& events) {
  std::vector<InputEvent> out;
  // Events that change nothing, such as a thumb resting in the dead zone, must still be reported
  // as taken. The mapper comes in by reference, so keys and sticks held at the end of one call are
  // still held in the next.
  for (const SDL_Event& e : events) EXPECT_TRUE(m.map(e, out));
  std::string s;
  for (const InputEvent& ev : out) {
    // Appended piece by piece: GCC's optimised build warns falsely about joined temporaries.
    if (!s.empty()) s += ' ';
    if (ev.type == InputEvent::Stick) {
      char buf[32];
      // Two decimals hide the rounding of the raw axis value. A negative zero would print as
      // "-0.00", so a stick coming back to rest from the left has to give a plain zero.
      std::snprintf(buf, sizeof buf, "stick=%.2f", ev.amount);
      s += buf;
    } else {
      EXPECT_TRUE(ev.type == InputEvent::KeyDown || ev.type == InputEvent::KeyUp);
      s += ev.type == InputEvent::KeyDown ? '+' : '-';
      s += ev.key;
    }
  }
  return s;
}

// Up to 8000 raw units count as rest, and the remaining 24767 are stretched over 0 to 1, so
// steering starts from nothing instead of jumping at the edge. For example 20384 gives (20384 -
// 8000) / 24767 = 0.5.
TEST(SdlInputMapper, TheStickSteersInProportionBeyondItsDeadZone) {
  const std::pair<int, float> cases[] = {
      {0, 0}, {8000, 0}, {-8000, 0}, {8001, 0.00004f}, {20384, 0.5f}, {-20384, -0.5f},
      {26575, 0.75f}, {32767, 1}, {-32768, -1},
  };
  for (auto [raw, lean] : cases) EXPECT_NEAR(stickDeflection(static_cast<Sint16>(raw)), lean, 1e-4f) << raw;
}

// A key goes down for the game with the first device that presses it and up with the last that
// lets go; presses and releases in between are silent. In "two pads on the gas" pad 4's press adds
// nothing, and "-Up" comes only once pad 4 has let go too. The stick figures come from
// stickDeflection: -0.6 is raw -19660, and 11660 / 24767 gives 0.47.
TEST(SdlInputMapper, AControllerWorksTheControlsOfTheKeysAndAKeyBothHoldGoesUpWithTheLast) {
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    const char* keys;
  };
  const Case cases[] = {
      {"stick left, further, back to rest", {padAxis(SDL_CONTROLLER_AXIS_LEFTX, -0.6f), padAxis(SDL_CONTROLLER_AXIS_LEFTX, -1),
                                             padAxis(SDL_CONTROLLER_AXIS_LEFTX, -0.1f)}, "stick=-0.47 stick=-1.00 stick=0.00"},
      {"a resting thumb steers nothing", {padAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.2f), padAxis(SDL_CONTROLLER_AXIS_LEFTX, -0.24f)}, ""},
      {"the pad's left and right are the arrow keys", {padButton(true, SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
                                                       padButton(false, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)}, "+Right -Right"},
      {"triggers are the pedals", {padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.8f), padAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.5f),
                                   padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0)}, "+Up +Down -Up"},
      {"the right stick steers nothing", {padAxis(SDL_CONTROLLER_AXIS_RIGHTX, 1), padAxis(SDL_CONTROLLER_AXIS_LEFTY, 1)}, ""},
      {"buttons", {padButton(true, SDL_CONTROLLER_BUTTON_A), padButton(false, SDL_CONTROLLER_BUTTON_A),
                   padButton(true, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), padButton(true, SDL_CONTROLLER_BUTTON_LEFTSHOULDER),
                   padButton(true, SDL_CONTROLLER_BUTTON_START), padButton(true, SDL_CONTROLLER_BUTTON_B),
                   padButton(true, SDL_CONTROLLER_BUTTON_Y)}, "+Space -Space +E +Q +Pause +Back"},
      // The keyboard and each controller hold their presses apart.
      {"keyboard first, pad lets go first", {key(true, SDLK_LEFT), padButton(true, SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                                              padButton(false, SDL_CONTROLLER_BUTTON_DPAD_LEFT), key(false, SDLK_LEFT)},
       "+Left -Left"},
      {"pad first, keyboard lets go first", {padButton(true, SDL_CONTROLLER_BUTTON_A), key(true, SDLK_SPACE),
                                              key(false, SDLK_SPACE), padButton(false, SDL_CONTROLLER_BUTTON_A)},
       "+Space -Space"},
      {"two pads on the gas", {padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1, 3), padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1, 4),
                               padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0, 3), padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0, 4)},
       "+Up -Up"},
      {"a device letting go of a key it never held", {key(true, SDLK_LEFT), padButton(false, SDL_CONTROLLER_BUTTON_DPAD_LEFT)},
       "+Left"},
  };
  for (const Case& c : cases) {
    // Each case gets its own mapper, since many of them end with keys still held that would hide
    // the next case's presses.
    SdlInputMapper m;
    EXPECT_EQ(keysOf(m, c.events), c.keys) << c.what;
  }
}

// Removing a controller sends no button-ups of its own here, so the mapper has to make them, or
// the game would keep driving with keys nobody holds. Pad 4's lean of -0.47 is remembered but not
// reported while pad 3 is at full lean; it shows once pad 3 is gone.
TEST(SdlInputMapper, AnUnpluggedControllerLetsGoOfEverythingItHeld) {
  SdlInputMapper m;
  EXPECT_EQ(keysOf(m, {padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1, 3), padAxis(SDL_CONTROLLER_AXIS_LEFTX, 1, 3),
                       padButton(true, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 3), padAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1, 4),
                       padAxis(SDL_CONTROLLER_AXIS_LEFTX, -0.6f, 4)}),
            "+Up stick=1.00 +Left +Down");
  SDL_Event gone{};
  gone.type = SDL_CONTROLLERDEVICEREMOVED;
  // For a removal, which is the same instance id that the axis and button events carry, so it
  // picks out pad 3's presses.
  gone.cdevice.which = 3;
  // The expected text also fixes the order: Left is released before Up, although Up was pressed
  // first, and the stick comes after the keys.
  EXPECT_EQ(keysOf(m, {gone}), "-Left -Up stick=-0.47") << "the other pad's brake and stick stay";
  EXPECT_EQ(keysOf(m, {gone}), "") << "gone twice";
  gone.cdevice.which = 4;
  // With no controller left, the steering must go back to zero, or the last lean would stay in
  // force.
  EXPECT_EQ(keysOf(m, {gone}), "-Down stick=0.00");
}

}  // namespace
}  // namespace zb
