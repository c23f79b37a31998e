/*
 * Each procedure sets up its devices at 48000 Hz with two channels, then works through one sample
 * buffer of 2 s (96000 frames). The tone procedures refill the buffer and hand it to playAll,
 * which repeats the write until position reaches length. The loop procedure instead sets the
 * length to what was captured before it plays. The devices are local objects, so every return
 * closes them.
 */
#include "QNFTlib/pcm/QNTpcmTools.h"

#include <algorithm>

#include "QNFTlib/pcm/QNTalsaPCMbase.h"
#include "QNFTlib/pcm/QNTpcmErrors.h"
#include "QNFTlib/pcm/QNTsampleBuf.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/thread/QNFptClock.h"

namespace {

constexpr unsigned kRate = 48000;
constexpr unsigned kLatencyMs = 500;
constexpr int kBlockMs = 2000;
constexpr double kToneHz = 1000;
// The pauses must stay well below the 500 ms device buffer, or playback could run dry during one:
// 70 ms use up 3360 of about 24000 frames.
constexpr int64_t kFullPauseUs = 70000;
constexpr int64_t kCyclePauseUs = 50000;
constexpr int64_t kPiecePauseUs = 10000;

bool stopped(const std::atomic<bool>* stop) { return stop != nullptr && stop->load(); }

// Opens and sets up one device, or prints which step failed: 0 or the code.
int setUp(QNTalsaPCMbase& pcm, const char* device, int format, bool blocking, const char* role,
          QNTprint& printer) {
  int rc = pcm.open(device);
  const char* step = "open";
  if (rc == 0) {
    rc = pcm.configure(kRate, 2, true, kLatencyMs, format);
    step = "configure";
  }
  if (rc == 0 && blocking) {
    rc = pcm.setBlocking(true);
    step = "blocking mode";
  }
  // step names the last step tried, which is the failed one, since each later step runs only after
  // a 0.
  if (rc != 0) printer << role << "PCM " << step << " error " << rc << QNmNl;
  return rc;
}

// Writes the buffer from its position to its length, pausing while the device takes
// nothing: 0, or the first error.
template <class Buffer, class Write>
long playAll(Buffer& buffer, Write write) {
  while (buffer.position < buffer.length) {
    const uint32_t before = buffer.position;
    const long left = write(buffer);
    if (left < 0) return left;
    // An unmoved position means the device took nothing, so wait for room; after a partial write
    // the rest is offered at once.
    if (buffer.position == before) (void)QNFptsleepUs(kFullPauseUs);
  }
  return 0;
}

}  // namespace

int QNFplayTone16(const char* device, QNTprint& printer, int ms, QNTpcmCalls& calls) {
  QNTalsaPCMplay pcm(calls);
  if (const int rc = setUp(pcm, device, QNTalsaPCMbase::kS16, true, "", printer); rc != 0)
    return rc;
  QNTsampleBuf16 buffer(kRate, 2, kBlockMs);
  printer << static_cast<int>(buffer.frames) << " in buffer" << QNmNl;
  double phase = 0;
  // 3000 ms make 144000 frames, written as one block of 96000 and one of 48000. A negative ms
  // counts as 0 and writes nothing.
  const int64_t total = int64_t{kRate} * std::max(ms, 0) / 1000;
  for (int64_t written = 0; written < total;) {
    // sine takes a level below 1 as a fraction of full scale, hence the division. Mask 3 selects
    // channels 0 and 1, and phase carries over so that blocks join without a jump.
    buffer.sine(kToneHz, 8191.75 / QNTsampleBuf16::kFullScale, phase, 3);
    // The loop condition keeps this at 1 or more; setLength would take 0 as the whole buffer.
    buffer.setLength(static_cast<int>(std::min<int64_t>(buffer.frames, total - written)));
    if (const long rc = playAll(buffer, [&](QNTsampleBuf16& b) { return pcm.write16(b); }); rc < 0)
      return static_cast<int>(rc);
    written += buffer.length;
  }
  // Waits until the queued frames have been heard; closing at once would cut off the end.
  return pcm.drain();
}

int QNFplayTone32(const char* device, QNTprint& printer, const std::atomic<bool>* stop,
                  QNTpcmCalls& calls) {
  QNTalsaPCMplay pcm(calls);
  if (const int rc = setUp(pcm, device, QNTalsaPCMbase::kS32, true, "", printer); rc != 0)
    return rc;
  QNTsampleBuf32 buffer(kRate, 2, kBlockMs);
  printer << static_cast<int>(buffer.frames) << " in buffer" << QNmNl;
  double phase = 0;
  // The flag is looked at only between blocks, so a stop takes effect after the current 2 s block
  // has been written.
  while (!stopped(stop)) {
    (void)buffer.sine(kToneHz, -12.0, phase, ~0u);
    if (const long rc = playAll(buffer, [&](QNTsampleBuf32& b) { return pcm.write32(b); }); rc < 0)
      return static_cast<int>(rc);
  }
  return 0;
}

int QNFrecordToPlayback(const char* capture, const char* playback, QNTprint& printer,
                        const std::atomic<bool>* stop, QNTpcmCalls& calls) {
  QNTalsaPCMplay out(calls);
  QNTalsaPCMreco in(calls);
  if (const int rc = setUp(out, playback, QNTalsaPCMbase::kS16, true, "Playback ", printer);
      rc != 0)
    return rc;
  // The capture side stays non-blocking, so that each cycle takes what has come.
  if (const int rc = setUp(in, capture, QNTalsaPCMbase::kS16, false, "Recording ", printer);
      rc != 0)
    return rc;
  QNTsampleBuf16 buffer(kRate, 2, kBlockMs);
  while (!stopped(stop)) {
    (void)QNFptsleepUs(kCyclePauseUs);
    const long got = in.recordFrames(buffer.data(), buffer.frames);
    if (got <= 0) continue;  // recordFrames has printed a failure
    // Also puts position back to 0, so playing starts with the first frame just captured.
    buffer.setLength(static_cast<int>(got));
    while (buffer.position < buffer.length && !stopped(stop)) {
      const long left = out.write16(buffer);
      if (left < 0) {
        printer << "Playback error " << static_cast<int>(left) << QNmNl;
        // After an underrun ALSA refuses writes until the stream is prepared again. The break
        // drops the rest of this piece, and the next cycle goes on with fresh input.
        if (left == QNNpcmError::kUnderrun) (void)out.prepare();
        break;
      }
      if (left > 0) (void)QNFptsleepUs(kPiecePauseUs);
    }
  }
  return 0;
}
