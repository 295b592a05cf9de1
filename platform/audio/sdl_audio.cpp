#include <SDL.h>

#include <string>

#include "platform/audio/audio.h"
#include "platform/audio/mixer.h"
#include "platform/core/log.h"

namespace zb {

namespace {

// The mixer behind an SDL device: SDL's audio thread pulls blocks straight from it.
class SdlAudio final : public Audio {
 public:
  ~SdlAudio() override {
    if (device_) SDL_CloseAudioDevice(device_);  // waits for a running callback to return
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Returns an empty string on success, else why no device opened.
  std::string open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return reason();
    subsystem_ = true;
    // ALSA lists every card and plugin it could open. With none listed, opening its default
    // would only fill the terminal with the library's own complaints before failing.
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && SDL_strcmp(driver, "alsa") == 0 && SDL_GetNumAudioDevices(0) == 0) return "ALSA lists none";
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;  // about 21 ms: short enough to follow the pedals, long enough not to starve
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (!device_) return reason();
    // The device opens paused, so the mixer can be made for the rate it really got.
    channels_ = have.channels > 0 ? have.channels : 1;
    mixer_ = std::make_unique<Mixer>(have.freq > 0 ? have.freq : 48000);
    SDL_PauseAudioDevice(device_, 0);
    return {};
  }

  int sampleRate() const override { return mixer_->sampleRate(); }
  bool live() const override { return true; }
  VoiceId addVoice() override { return mixer_->addVoice(); }
  void setVoice(VoiceId id, const VoiceParams& p) override { mixer_->setVoice(id, p); }
  void removeVoice(VoiceId id) override { mixer_->removeVoice(id); }
  void play(std::shared_ptr<const Sound> s, const PlayParams& p) override { mixer_->play(std::move(s), p); }
  void setMasterVolume(float volume) override {
    Audio::setMasterVolume(volume);
    mixer_->setMasterVolume(volume);
  }
  void setSuspended(bool on) override {
    if (on != suspended()) SDL_PauseAudioDevice(device_, on ? 1 : 0);  // a paused device runs no callback
    Audio::setSuspended(on);
  }

 private:
  static std::string reason() {
    const char* e = SDL_GetError();
    return e && *e ? e : "unknown reason";
  }

  static void SDLCALL callback(void* self, Uint8* stream, int bytes) {
    auto* a = static_cast<SdlAudio*>(self);
    int frames = bytes / static_cast<int>(sizeof(int16_t)) / a->channels_;
    a->mixer_->renderS16(reinterpret_cast<int16_t*>(stream), frames, a->channels_);
  }

  bool subsystem_ = false;
  SDL_AudioDeviceID device_ = 0;
  int channels_ = 2;
  std::unique_ptr<Mixer> mixer_;
};

}  // namespace

std::unique_ptr<Audio> openSdlAudio(Log& log) {
  auto audio = std::make_unique<SdlAudio>();
  std::string why = audio->open();
  if (why.empty()) return audio;
  audio.reset();
  log.line("audio: no sound device (" + why + "); the game plays silent");
  return makeNullAudio();
}

}  // namespace zb
