#include <SDL.h>

#include <string>

#include "platform/audio/audio.h"
#include "platform/audio/mixer.h"
#include "platform/core/log.h"

namespace zb {

namespace {

constexpr int kRate = 48000;

// The mixer behind an SDL device: SDL's audio thread pulls blocks straight from it, once it opens.
class SdlAudio final : public DeviceAudio {
 public:
  explicit SdlAudio(Log& log) : log_(log), mixer_(kRate) {}

  ~SdlAudio() override { close(); }

  bool openDevice() override {
    if (tried_) return device_ != 0;
    tried_ = true;
    std::string why = open();
    if (why.empty()) return true;
    close();
    silent_ = true;
    log_.line("audio: no sound device (" + why + "); the game plays silent");
    return false;
  }

  int sampleRate() const override { return mixer_.sampleRate(); }
  bool live() const override { return device_ != 0; }
  VoiceId addVoice() override { return mixer_.addVoice(); }
  void setVoice(VoiceId id, const VoiceParams& p) override { mixer_.setVoice(id, p); }
  void removeVoice(VoiceId id) override { mixer_.removeVoice(id); }
  void play(std::shared_ptr<const Sound> s, const PlayParams& p) override {
    // Without a device nothing would ever take the sound from the mixer's queue.
    if (!silent_) mixer_.play(std::move(s), p);
  }
  void setMasterVolume(float volume) override {
    Audio::setMasterVolume(volume);
    mixer_.setMasterVolume(volume);
  }
  void setSuspended(bool on) override {
    if (device_ && on != suspended()) SDL_PauseAudioDevice(device_, on ? 1 : 0);  // a paused device runs no callback
    Audio::setSuspended(on);
  }

 private:
  // Returns an empty string on success, else why no device opened.
  std::string open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return reason();
    subsystem_ = true;
    // ALSA lists every card and plugin it could open. With none listed, opening its default
    // would only fill the terminal with the library's own complaints before failing.
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && SDL_strcmp(driver, "alsa") == 0 && SDL_GetNumAudioDevices(0) == 0) return "ALSA lists none";
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;  // SDL converts where the device runs at another rate
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;  // about 21 ms: short enough to follow the pedals, long enough not to starve
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (!device_) return reason();
    // The device opens paused; it plays once the callback knows its channels, unless the game is
    // in the background by now.
    channels_ = have.channels > 0 ? have.channels : 1;
    if (!suspended()) SDL_PauseAudioDevice(device_, 0);
    return {};
  }

  void close() {
    if (device_) SDL_CloseAudioDevice(device_);  // waits for a running callback to return
    device_ = 0;
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }

  static std::string reason() {
    const char* e = SDL_GetError();
    return e && *e ? e : "unknown reason";
  }

  static void SDLCALL callback(void* self, Uint8* stream, int bytes) {
    auto* a = static_cast<SdlAudio*>(self);
    int frames = bytes / static_cast<int>(sizeof(int16_t)) / a->channels_;
    a->mixer_.renderS16(reinterpret_cast<int16_t*>(stream), frames, a->channels_);
  }

  Log& log_;
  Mixer mixer_;
  bool tried_ = false;
  bool silent_ = false;  // no device opened: sounds are dropped, not kept
  bool subsystem_ = false;
  SDL_AudioDeviceID device_ = 0;
  int channels_ = 2;
};

}  // namespace

std::unique_ptr<DeviceAudio> makeSdlAudio(Log& log) { return std::make_unique<SdlAudio>(log); }

std::unique_ptr<Audio> openSdlAudio(Log& log) {
  std::unique_ptr<DeviceAudio> audio = makeSdlAudio(log);
  if (audio->openDevice()) return audio;
  return makeNullAudio();
}

}  // namespace zb
