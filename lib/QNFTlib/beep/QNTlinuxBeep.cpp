/*
 * Turns melody text or ready step words into a buffer ended by 0 and plays it on the console
 * beeper. parse() and loadSteps() stop the current melody, fill steps_ and set index_ to 0; next()
 * then plays one step per call, while playToEnd() also sleeps through each step. index_ is -1
 * while there is nothing to play. A closed console mutes the steps but keeps their durations.
 */
#include "QNFTlib/beep/QNTlinuxBeep.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "platform/beeper/ConsoleBeeper.h"

namespace {

void sleepMs(uint32_t ms) {
  timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
  // A signal ends nanosleep early with the remaining time in t, so the next round sleeps only the
  // rest.
  while (nanosleep(&t, &t) != 0) {}
}

// Compares in 64 bits, so a negative value becomes low instead of a huge unsigned number.
uint32_t clamp(int value, uint32_t low, uint32_t high) {
  if (value < static_cast<int64_t>(low)) return low;
  if (static_cast<int64_t>(value) > static_cast<int64_t>(high)) return high;
  return static_cast<uint32_t>(value);
}

}  // namespace

QNTlinuxBeep::~QNTlinuxBeep() {
  close();
  delete[] steps_;
}

int QNTlinuxBeep::open(const char* device) {
  // Gives up a descriptor already held before a new one replaces it.
  close();
  if (device == nullptr) device = kDefaultDevice;
  if (*device == 0) return 0;
  descriptor_ = platform::consoleBeeper().open(device);
  return descriptor_ >= 0 ? 0 : -1;
}

void QNTlinuxBeep::close() {
  if (descriptor_ < 0) return;
  // Silences a tone still sounding while the descriptor can still be used.
  platform::consoleBeeper().sound(descriptor_, 0);
  platform::consoleBeeper().close(descriptor_);
  descriptor_ = -1;
}

void QNTlinuxBeep::tone(int frequency, int durationMs, bool wait) {
  if (frequency < 1 || durationMs < 1) return;
  using platform::ConsoleBeeper;
  const uint32_t ms = clamp(durationMs, 1, ConsoleBeeper::kMaxDurationMs);
  if (descriptor_ >= 0) {
    platform::consoleBeeper().tone(
        descriptor_, clamp(frequency, ConsoleBeeper::kMinFrequency, ConsoleBeeper::kMaxFrequency),
        ms);
  }
  // Without a console the tone is silent but takes its time, as melody steps do.
  if (wait) sleepMs(ms);
}

void QNTlinuxBeep::sound(int frequency) {
  if (descriptor_ < 0) return;
  platform::consoleBeeper().sound(descriptor_,
                                  frequency > 0 ? static_cast<uint32_t>(frequency) : 0);
}

void QNTlinuxBeep::stop() {
  // The request fails quietly while the console is closed.
  platform::consoleBeeper().sound(descriptor_, 0);
  index_ = -1;
}

bool QNTlinuxBeep::noteStep(char letter, char digit, uint32_t& word) {
  if (digit < '1' || digit > '9') return false;
  // Halves per digit: '1' gives 2000, '3' gives 2000 >> 2 = 500, '9' gives 2000 >> 8 = 7.
  const uint32_t duration = 2000u >> (digit - '1');
  uint32_t frequency = 0;
  if (letter >= 'a' && letter <= 'x') {
    frequency = static_cast<uint32_t>(222.0 * std::pow(2.0, (letter - 'a') / 12.0));
  } else if (letter >= 'A' && letter <= 'X') {
    // Twelve letters make an octave: 'A' is 888 Hz, 'M' 1776 Hz.
    frequency = static_cast<uint32_t>(888.0 * std::pow(2.0, (letter - 'A') / 12.0));
  }
  // A pause has frequency 0, but its duration is at least 7, so its word can't be mistaken for the
  // end mark 0.
  word = step(frequency, duration);
  return true;
}

void QNTlinuxBeep::reserve(int words) {
  if (words <= capacity_) return;
  // The old steps are dropped, not copied; callers fill the buffer afterwards.
  delete[] steps_;
  steps_ = new uint32_t[static_cast<size_t>(words)];
  capacity_ = words;
}

void QNTlinuxBeep::parse(const char* melody) {
  stop();
  if (melody == nullptr || *melody == 0) return;
  const size_t length = std::strlen(melody);
  // One word per character pair plus the end mark: "c3d4" needs 4 / 2 + 1 = 3. An odd last
  // character is ignored.
  reserve(static_cast<int>(length / 2 + 1));
  int n = 0;
  for (size_t i = 0; i + 1 < length; i += 2) {
    uint32_t word;
    // A pair with a bad digit is left out, and the following steps move up.
    if (noteStep(melody[i], melody[i + 1], word)) steps_[n++] = word;
  }
  steps_[n] = 0;
  index_ = 0;
}

void QNTlinuxBeep::loadSteps(const uint32_t* steps) {
  stop();
  if (steps == nullptr || steps[0] == 0) return;
  int n = 0;
  while (steps[n] != 0) ++n;
  reserve(n + 1);
  // n + 1 words, so the end mark is copied too.
  std::memcpy(steps_, steps, sizeof(uint32_t) * static_cast<size_t>(n + 1));
  index_ = 0;
}

void QNTlinuxBeep::playStep(uint32_t word) {
  if (stepFrequency(word) != 0 && descriptor_ >= 0) {
    platform::consoleBeeper().tone(
        descriptor_,
        clamp(static_cast<int>(stepFrequency(word)), platform::ConsoleBeeper::kMinFrequency,
              platform::ConsoleBeeper::kMaxFrequency),
        stepDuration(word));
  }
}

int QNTlinuxBeep::next() {
  if (index_ < 0) return 0;
  const uint32_t word = steps_[index_++];
  if (word == 0) {
    index_ = -1;
    return 0;
  }
  playStep(word);
  return static_cast<int>(stepDuration(word));
}

void QNTlinuxBeep::playToEnd() {
  while (index_ >= 0) {
    const uint32_t word = steps_[index_++];
    if (word == 0) break;
    playStep(word);
    sleepMs(stepDuration(word));
  }
  index_ = -1;
}

void QNTlinuxBeep::playBlocking(const char* melody) {
  parse(melody);
  playToEnd();
}

void QNTlinuxBeep::playStepsBlocking(const uint32_t* steps) {
  loadSteps(steps);
  playToEnd();
}
