// A stand-in for the PCM calls of the analog test: the codec's outputs wired to its two
// inputs without real time. A write takes at most chunk frames; what it takes of the
// first two channels arrives at the inputs at once, through the cable as the test sets
// it up (plugged or not, a gain for each tone, a DC offset). The tone of each written
// buffer is told by its zero crossings (as the nearest of the test's frequencies). Reads
// answer -EAGAIN when nothing has arrived.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "QNFTlib/pcm/QNTpcmCalls.h"

class FakeLoop : public QNTpcmCalls {
 public:
  // Whether the cable is plugged while the buffer with that number (0 first) plays.
  std::function<bool(int buffer)> plugged = [](int) { return true; };
  // The loop's gain in dB for the n-th buffer (0 first) of a tone of hz.
  std::function<double(int hz, int n)> gainDb = [](int, int) { return 0.0; };
  double dc = 0;  // a fraction of full scale, on both inputs
  unsigned long chunk = 24000;
  int openError = 0;    // what open answers instead of a device
  int paramsError = 0;  // what setParams answers

  int open(Handle* pcm, const char* name, bool capture, bool nonBlocking) override;
  int close(Handle pcm) override;
  int nonblock(Handle, bool) override { return 0; }
  int setParams(Handle pcm, int format, unsigned channels, unsigned rate, bool resample,
                unsigned latencyUs) override;
  int getParams(Handle pcm, unsigned long* bufferFrames, unsigned long* periodFrames) override;
  int setRateNear(Handle, unsigned*) override { return 0; }
  int prepare(Handle) override { return 0; }
  int drain(Handle) override { return 0; }
  int start(Handle) override { return 0; }
  long writei(Handle pcm, const void* frames, unsigned long count) override;
  long readi(Handle pcm, void* frames, unsigned long count) override;

  // Buffers played so far, and those of one tone.
  int buffers() const { return buffers_.load(); }
  int buffersOf(int hz) const;
  // The device names opened, blank-separated.
  std::string opened() const;
  unsigned playChannels() const { return playChannels_.load(); }
  unsigned latencyUs() const { return latencyUs_.load(); }
  int openDevices() const { return openDevices_.load(); }

 private:
  struct Stream {
    bool capture = false;
    unsigned channels = 2;
    const int16_t* next = nullptr;  // where the buffer being written continues
    int hz = 0;
    int n = 0;
    bool plugged = true;
  };
  static int toneOf(const int16_t* frames, unsigned long count, unsigned channels);

  mutable std::mutex lock_;
  std::deque<int16_t> cable_;  // two samples a frame
  std::map<int, int> tones_;
  std::string opened_;
  std::atomic<int> buffers_{0};
  std::atomic<unsigned> playChannels_{0};
  std::atomic<unsigned> latencyUs_{0};
  std::atomic<int> openDevices_{0};
};
