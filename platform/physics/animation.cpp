/*
 * Plays keyed clips by writing the object's local position and rotation. Starting a clip sorts its
 * keys, records its index and shows its first pose; each frame then advances the time, wraps or
 * ends the clip, and samples the two channels separately. The playing clip is held as an index
 * into the public list, with -1 for none, so reordering that list during playback switches clips.
 */
#include "platform/physics/animation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

// NaN marks a channel as left out because every ordinary number, zero included, is a valid value.
// A single NaN axis makes the whole vector count as unset.
Vec3 Animation::unset() {
  float n = std::numeric_limits<float>::quiet_NaN();
  return {n, n, n};
}

bool Animation::isSet(Vec3 v) { return !std::isnan(v.x) && !std::isnan(v.y) && !std::isnan(v.z); }

void Animation::describe(Fields& f) {
  f.recordList(
      "clips", [this](size_t n) { clips.resize(n); },
      [this](size_t i, Fields& c) {
        Clip& clip = clips[i];
        c.field("name", clip.name);
        c.field("length", clip.length);
        c.field("loop", clip.loop);
        c.recordList(
            "keys", [&clip](size_t n) { clip.keys.resize(n); },
            [&clip](size_t k, Fields& kf) {
              Key& key = clip.keys[k];
              kf.field("time", key.time);
              kf.field("position", key.position);
              kf.field("rotation", key.rotation);
            });
      });
  f.field("playAutomatically", playAutomatically);
}

void Animation::start() {
  if (!playAutomatically.empty()) play(playAutomatically);
}

bool Animation::play(const std::string& name) {
  for (size_t i = 0; i < clips.size(); ++i) {
    if (clips[i].name != name) continue;
    Clip& clip = clips[i];
    // sample() stops at the first later key, so it needs the keys in time order. Being stable, the
    // sort keeps keys of equal time as written, and the last of them wins once that time is
    // reached.
    std::stable_sort(clip.keys.begin(), clip.keys.end(),
                     [](const Key& a, const Key& b) { return a.time < b.time; });
    playing_ = static_cast<int>(i);
    time_ = 0;
    show(clip, 0);
    return true;
  }
  if (unknownLogged_.insert(name).second) {
    std::string line = "Animation: no clip named '" + name + "' on " + object().path();
    if (Runtime* r = object().runtime()) r->log(line);
  }
  return false;
}

void Animation::stop() { playing_ = -1; }

const std::string& Animation::playingClip() const {
  static const std::string none;
  return playing_ >= 0 ? clips[static_cast<size_t>(playing_)].name : none;
}

void Animation::frame() {
  if (playing_ < 0) return;
  if (static_cast<size_t>(playing_) >= clips.size()) {  // clips edited by code while playing
    playing_ = -1;
    return;
  }
  const Clip& clip = clips[static_cast<size_t>(playing_)];
  time_ += rt().deltaTime();
  float length = clip.length;
  // A length of zero or less falls back to the last key's time: keys at 0 and 2 give 2.
  if (length <= 0) length = clip.keys.empty() ? 0 : clip.keys.back().time;
  if (clip.loop && length > 0) {
    // With length 2, a time of 4.5 shows the pose at 0.5; time_ itself is not wrapped.
    show(clip, std::fmod(time_, length));
    return;
  }
  // Infinity lies past every key, so each channel ends on the last key that sets it, even one
  // timed beyond the length.
  if (time_ >= length) {
    // A finished clip holds its last key.
    show(clip, std::numeric_limits<float>::infinity());
    playing_ = -1;
    return;
  }
  show(clip, time_);
}

namespace {

// The channel's value at time t from the keys that set it; false when none does.
template <class Get>
bool sample(const std::vector<Animation::Key>& keys, float t, Get get, Vec3* out) {
  const Animation::Key* before = nullptr;
  const Animation::Key* after = nullptr;
  for (const Animation::Key& k : keys) {
    if (!Animation::isSet(get(k))) continue;
    if (k.time <= t) {
      before = &k;
    } else {
      after = &k;
      break;
    }
  }
  if (!before && !after) return false;
  // Outside the range of its set keys a channel holds the nearest one's value.
  if (!before) {
    *out = get(*after);
  } else if (!after || after->time <= before->time) {
    *out = get(*before);
  } else {
    // Keys at 1 and 3 with x 10 and 20, sampled at 1.5, give u = 0.25 and x = 12.5.
    float u = (t - before->time) / (after->time - before->time);
    Vec3 a = get(*before), b = get(*after);
    *out = a + (b - a) * u;
  }
  return true;
}

}  // namespace

void Animation::show(const Clip& clip, float t) {
  SceneObject& o = object();
  // These stay unassigned when no key sets the channel, so sample() has to come first in each
  // condition.
  Vec3 p, r;
  // Writing only real changes keeps a held pose from counting as motion for physics.
  if (sample(clip.keys, t, [](const Key& k) { return k.position; }, &p) && !(p == o.localPosition()))
    o.setLocalPosition(p);
  if (sample(clip.keys, t, [](const Key& k) { return k.rotation; }, &r) && !(r == o.localRotation()))
    o.setLocalRotation(r);
}

}  // namespace zb
