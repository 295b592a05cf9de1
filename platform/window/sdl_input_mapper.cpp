#include "platform/window/sdl_input_mapper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zb {

void SdlInputMapper::setSizes(int windowW, int windowH, int pixelW, int pixelH) {
  windowW_ = std::max(windowW, 1);
  windowH_ = std::max(windowH, 1);
  pixelW_ = std::max(pixelW, 1);
  pixelH_ = std::max(pixelH, 1);
}

Vec2 SdlInputMapper::toPixels(float x, float y) const {
  float sx = static_cast<float>(pixelW_) / static_cast<float>(windowW_);
  float sy = static_cast<float>(pixelH_) / static_cast<float>(windowH_);
  // Pixel rows flip: the top row (0) becomes row H - 1.
  return {x * sx, static_cast<float>(pixelH_) - 1 - y * sy};
}

int SdlInputMapper::fingerId(SDL_TouchID touch, SDL_FingerID finger, bool allocate) {
  for (const Finger& f : fingers_)
    if (f.touch == touch && f.finger == finger) return f.id;
  if (!allocate) return -1;
  // The smallest id no held finger uses, so ids stay small and stable while a finger is down.
  int id = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id; })) ++id;
  fingers_.push_back({touch, finger, id});
  return id;
}

void SdlInputMapper::releaseFinger(SDL_TouchID touch, SDL_FingerID finger) {
  std::erase_if(fingers_, [&](const Finger& f) { return f.touch == touch && f.finger == finger; });
}

void SdlInputMapper::closePads() {
  for (const Pad& p : pads_)
    if (p.opened) SDL_GameControllerClose(p.opened);
  pads_.clear();
}

SdlInputMapper::Pad& SdlInputMapper::pad(SDL_JoystickID id) {
  for (Pad& p : pads_)
    if (p.id == id) return p;
  pads_.push_back({id, nullptr, {}, 0});
  return pads_.back();
}

bool SdlInputMapper::heldByAny(const std::string& key) const {
  auto in = [&](const std::vector<std::string>& held) { return std::find(held.begin(), held.end(), key) != held.end(); };
  return in(keyboardHeld_) || std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return in(p.held); });
}

void SdlInputMapper::holdKey(std::vector<std::string>& held, const std::string& key, bool down,
                             std::vector<InputEvent>& out) {
  auto at = std::find(held.begin(), held.end(), key);
  if (down == (at != held.end())) return;  // no change: a trigger's small moves send nothing
  // Another device holding the key keeps it down: the game sees one key, held by either.
  const bool before = heldByAny(key);
  if (down) {
    held.push_back(key);
  } else {
    held.erase(at);
  }
  if (heldByAny(key) == before) return;
  InputEvent ev;
  ev.type = down ? InputEvent::KeyDown : InputEvent::KeyUp;
  ev.key = key;
  out.push_back(ev);
}

float stickDeflection(Sint16 raw) {
  const float zone = static_cast<float>(SdlInputMapper::kStickDeadZone);
  const float v = static_cast<float>(raw);
  if (std::fabs(v) <= zone) return 0;
  const float amount = (std::fabs(v) - zone) / (32767.0f - zone);
  return std::copysign(std::min(amount, 1.0f), v);
}

void SdlInputMapper::sendStick(std::vector<InputEvent>& out) {
  // Two controllers: the one leaning further steers.
  float lean = 0;
  for (const Pad& p : pads_)
    if (std::fabs(p.stick) > std::fabs(lean)) lean = p.stick;
  if (lean == stickSent_) return;
  stickSent_ = lean;
  InputEvent ev;
  ev.type = InputEvent::Stick;
  ev.amount = lean;
  out.push_back(ev);
}

void SdlInputMapper::padAxis(Pad& p, Uint8 axis, Sint16 value, std::vector<InputEvent>& out) {
  const float v = static_cast<float>(value) / 32767.0f;
  auto held = [&](const std::string& key) { return std::find(p.held.begin(), p.held.end(), key) != p.held.end(); };
  // Pressed beyond kPress, held until back inside kRelease.
  auto along = [&](const std::string& key, float amount) { holdKey(p.held, key, amount > (held(key) ? kRelease : kPress), out); };
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      p.stick = stickDeflection(value);
      sendStick(out);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: along("Up", v); break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: along("Down", v); break;
    default: break;
  }
}

void SdlInputMapper::padGone(SDL_JoystickID id, std::vector<InputEvent>& out) {
  auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
  if (it == pads_.end()) return;
  // Unplugged with the gas held: everything it held is let go, so the truck does not drive on.
  while (!it->held.empty()) holdKey(it->held, it->held.back(), false, out);
  if (it->opened) SDL_GameControllerClose(it->opened);
  pads_.erase(it);
  sendStick(out);
}

std::string padButtonKey(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return "Space";
    case SDL_CONTROLLER_BUTTON_B: return "Back";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "E";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "Q";
    case SDL_CONTROLLER_BUTTON_START: return "Pause";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "Left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "Right";
    default: return "";
  }
}

bool SdlInputMapper::map(const SDL_Event& e, std::vector<InputEvent>& out) {
  InputEvent ev;
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // `which` is the device index here; the controller's events carry its instance id.
      SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
      if (!c) return true;
      Pad& p = pad(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)));
      if (p.opened) {
        SDL_GameControllerClose(c);  // already ours (SDL reports the pads present at start again)
      } else {
        p.opened = c;
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
      padGone(e.cdevice.which, out);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      padAxis(pad(e.caxis.which), e.caxis.axis, e.caxis.value, out);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const std::string key = padButtonKey(e.cbutton.button);
      if (!key.empty()) holdKey(pad(e.cbutton.which).held, key, e.type == SDL_CONTROLLERBUTTONDOWN, out);
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;  // a touch SDL also reported as a click
      int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                   : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
      if (button < 0) return true;
      ev.type = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MouseDown : InputEvent::MouseUp;
      ev.finger = button;
      ev.position = toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      out.push_back(ev);
      return true;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      ev.type = InputEvent::MouseMove;
      ev.position = toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      out.push_back(ev);
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;  // a click SDL also reported as a touch
      bool down = e.type == SDL_FINGERDOWN;
      int id = fingerId(e.tfinger.touchId, e.tfinger.fingerId, down);
      if (id < 0) return true;  // move or up of a finger that went down before the window saw it
      ev.type = down ? InputEvent::FingerDown : e.type == SDL_FINGERUP ? InputEvent::FingerUp : InputEvent::FingerMove;
      ev.finger = id;
      // Finger positions are fractions of the window.
      float x = std::clamp(e.tfinger.x, 0.f, 1.f) * static_cast<float>(pixelW_);
      float y = (1 - std::clamp(e.tfinger.y, 0.f, 1.f)) * static_cast<float>(pixelH_);
      ev.position = {std::min(x, static_cast<float>(pixelW_ - 1)), std::min(y, static_cast<float>(pixelH_ - 1))};
      if (e.type == SDL_FINGERUP) releaseFinger(e.tfinger.touchId, e.tfinger.fingerId);
      out.push_back(ev);
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) return true;
      std::string name = keyNameFor(e.key.keysym.sym, e.key.keysym.scancode);
      if (!name.empty()) holdKey(keyboardHeld_, name, e.type == SDL_KEYDOWN, out);
      return true;
    }
    case SDL_TEXTINPUT:
      ev.type = InputEvent::Text;
      ev.text = e.text.text;
      if (!ev.text.empty()) out.push_back(ev);
      return true;
    default:
      return false;
  }
}

std::string keyNameFor(SDL_Keycode k, SDL_Scancode sc) {
  if (k >= SDLK_a && k <= SDLK_z) return std::string(1, static_cast<char>('A' + (k - SDLK_a)));
  if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, static_cast<char>('0' + (k - SDLK_0)));
  if (k >= SDLK_F1 && k <= SDLK_F12) {
    std::string name = "F";  // built with += : GCC 12 at -O3 warns wrongly about "F" + std::to_string
    name += std::to_string(1 + (k - SDLK_F1));
    return name;
  }
  switch (k) {
    case SDLK_UP: return "Up";
    case SDLK_DOWN: return "Down";
    case SDLK_LEFT: return "Left";
    case SDLK_RIGHT: return "Right";
    case SDLK_SPACE: return "Space";
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "Return";
    case SDLK_ESCAPE: return "Escape";
    case SDLK_AC_BACK: return "Back";  // the phone's back key, trapped so the system leaves it to us
    case SDLK_BACKSPACE: return "Backspace";
    case SDLK_TAB: return "Tab";
    case SDLK_PAUSE: return "Pause";
    case SDLK_DELETE: return "Delete";
    case SDLK_HOME: return "Home";
    case SDLK_END: return "End";
    case SDLK_PAGEUP: return "PageUp";
    case SDLK_PAGEDOWN: return "PageDown";
    case SDLK_LSHIFT: return "LShift";
    case SDLK_RSHIFT: return "RShift";
    case SDLK_LCTRL: return "LCtrl";
    case SDLK_RCTRL: return "RCtrl";
    case SDLK_LALT: return "LAlt";
    case SDLK_RALT: return "RAlt";
    case SDLK_MINUS: return "Minus";
    case SDLK_EQUALS: return "Equals";
    case SDLK_COMMA: return "Comma";
    case SDLK_PERIOD: return "Period";
    case SDLK_SLASH: return "Slash";
    default: break;
  }
  // A Cyrillic or Turkish layout gives letters outside a..z: name the key by where it sits.
  if (k >= 0x80 && (k & SDLK_SCANCODE_MASK) == 0) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return std::string(1, static_cast<char>('A' + (sc - SDL_SCANCODE_A)));
  }
  return "";
}

}  // namespace zb
