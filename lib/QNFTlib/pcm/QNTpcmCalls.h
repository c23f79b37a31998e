// The calls of ALSA's PCM interface that the PCM wrappers make, behind one interface so
// that tests can stand in for a sound card and run without real time. Not a device:
// QNTalsaPCMbase holds the state. Each function mirrors the snd_pcm_* call of its name
// and returns what it returns (0, a count, or -errno); the format is the wrappers' code
// (0 S16_LE, 1 S24_LE, 2 S32_LE, 3 FLOAT_LE).
#pragma once

#include <cstdint>

class QNTpcmCalls {
 public:
  using Handle = void*;

  virtual ~QNTpcmCalls() = default;
  virtual int open(Handle* pcm, const char* name, bool capture, bool nonBlocking) = 0;
  virtual int close(Handle pcm) = 0;
  virtual int nonblock(Handle pcm, bool on) = 0;
  virtual int setParams(Handle pcm, int format, unsigned channels, unsigned rate, bool resample,
                        unsigned latencyUs) = 0;
  virtual int getParams(Handle pcm, unsigned long* bufferFrames, unsigned long* periodFrames) = 0;
  // Installs the device's hardware parameters with any settings but the rate nearest
  // *rate, which it sets to the rate chosen.
  virtual int setRateNear(Handle pcm, unsigned* rate) = 0;
  virtual int prepare(Handle pcm) = 0;
  virtual int drain(Handle pcm) = 0;
  virtual int start(Handle pcm) = 0;
  virtual long writei(Handle pcm, const void* frames, unsigned long count) = 0;
  virtual long readi(Handle pcm, void* frames, unsigned long count) = 0;
  // ALSA's text of an error code.
  virtual const char* errorText(int code);

  // libasound itself.
  static QNTpcmCalls& real();
};
