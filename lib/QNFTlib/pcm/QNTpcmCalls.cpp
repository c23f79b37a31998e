/*
 * Forwards the wrappers' calls to libasound, turning the opaque handle back into snd_pcm_t* and
 * the format code into ALSA's constant. Results pass through nearly unchanged, so callers see
 * ALSA's negative error numbers. The object holds no state, which lets one instance serve any
 * number of streams.
 */
#include "QNFTlib/pcm/QNTpcmCalls.h"

#include <alsa/asoundlib.h>

namespace {

// Indexed by the wrappers' format code, so the order must stay as it is; setParams checks the
// range before indexing.
constexpr snd_pcm_format_t kFormats[] = {SND_PCM_FORMAT_S16_LE, SND_PCM_FORMAT_S24_LE,
                                         SND_PCM_FORMAT_S32_LE, SND_PCM_FORMAT_FLOAT_LE};

snd_pcm_t* pcmOf(QNTpcmCalls::Handle h) { return static_cast<snd_pcm_t*>(h); }

class RealPcm : public QNTpcmCalls {
 public:
  int open(Handle* pcm, const char* name, bool capture, bool nonBlocking) override {
    snd_pcm_t* p = nullptr;
    const int rc =
        snd_pcm_open(&p, name, capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK,
                     nonBlocking ? SND_PCM_NONBLOCK : 0);
    *pcm = rc == 0 ? p : nullptr;
    return rc;
  }
  int close(Handle pcm) override { return snd_pcm_close(pcmOf(pcm)); }
  int nonblock(Handle pcm, bool on) override { return snd_pcm_nonblock(pcmOf(pcm), on ? 1 : 0); }
  int setParams(Handle pcm, int format, unsigned channels, unsigned rate, bool resample,
                unsigned latencyUs) override {
    if (format < 0 || format > 3) return -EINVAL;
    return snd_pcm_set_params(pcmOf(pcm), kFormats[format], SND_PCM_ACCESS_RW_INTERLEAVED, channels,
                              rate, resample ? 1 : 0, latencyUs);
  }
  int getParams(Handle pcm, unsigned long* bufferFrames, unsigned long* periodFrames) override {
    // Starting at 0 makes the caller get 0 sizes when ALSA fails without setting them.
    snd_pcm_uframes_t buffer = 0;
    snd_pcm_uframes_t period = 0;
    const int rc = snd_pcm_get_params(pcmOf(pcm), &buffer, &period);
    *bufferFrames = buffer;
    *periodFrames = period;
    return rc;
  }
  // Starts from every configuration the device allows, narrows it to the nearest rate, which ALSA
  // writes back to *rate, and installs the result. Each step runs only if the one before
  // succeeded.
  int setRateNear(Handle pcm, unsigned* rate) override {
    snd_pcm_hw_params_t* params = nullptr;
    // Allocated on the stack, so it needs no free and must not outlive this function.
    snd_pcm_hw_params_alloca(&params);
    int rc = snd_pcm_hw_params_any(pcmOf(pcm), params);
    if (rc >= 0) rc = snd_pcm_hw_params_set_rate_near(pcmOf(pcm), params, rate, nullptr);
    if (rc >= 0) rc = snd_pcm_hw_params(pcmOf(pcm), params);
    return rc < 0 ? rc : 0;
  }
  int prepare(Handle pcm) override { return snd_pcm_prepare(pcmOf(pcm)); }
  int drain(Handle pcm) override { return snd_pcm_drain(pcmOf(pcm)); }
  int start(Handle pcm) override { return snd_pcm_start(pcmOf(pcm)); }
  long writei(Handle pcm, const void* frames, unsigned long count) override {
    return snd_pcm_writei(pcmOf(pcm), frames, count);
  }
  long readi(Handle pcm, void* frames, unsigned long count) override {
    return snd_pcm_readi(pcmOf(pcm), frames, count);
  }
};

}  // namespace

const char* QNTpcmCalls::errorText(int code) { return snd_strerror(code); }

QNTpcmCalls& QNTpcmCalls::real() {
  static RealPcm calls;
  return calls;
}
