#include "platform/audio/audio.h"

namespace zb {

namespace {

// Hands out ids so callers behave as with a device, and drops everything else.
class NullAudio final : public Audio {
 public:
  int sampleRate() const override { return 48000; }
  bool live() const override { return false; }
  VoiceId addVoice() override {
    if (++next_ == 0) next_ = 1;
    return next_;
  }
  void setVoice(VoiceId, const VoiceParams&) override {}
  void removeVoice(VoiceId) override {}
  void play(std::shared_ptr<const Sound>, const PlayParams&) override {}

 private:
  VoiceId next_ = 0;
};

}  // namespace

std::unique_ptr<Audio> makeNullAudio() { return std::make_unique<NullAudio>(); }

}  // namespace zb
