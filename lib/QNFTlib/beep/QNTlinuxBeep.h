// Single tones and short melodies on the console speaker (platform::ConsoleBeeper).
// A melody is text: two characters a step, a note letter ('a'..'x' from 222 Hz, 'A'..'X'
// from 888 Hz, in semitones; anything else a pause) and a duration digit ('1' 2000 ms,
// each next digit half of it, '9' 7 ms). Steps are u32 words: duration in ms << 16 |
// frequency in Hz; 0 ends a melody. Not a timer: the caller paces the steps (MyBeeper
// in the hardware process) or plays them blocking.
//
// Tones are clamped to what the speaker request can carry: 19 Hz .. 1193180 Hz and at
// most 65535 ms, so no value spills into the other half of the request.
#pragma once

#include <cstdint>

class QNTlinuxBeep {
 public:
  static constexpr const char* kDefaultDevice = "/dev/console";

  QNTlinuxBeep() = default;
  QNTlinuxBeep(const QNTlinuxBeep&) = delete;
  QNTlinuxBeep& operator=(const QNTlinuxBeep&) = delete;
  ~QNTlinuxBeep();

  // Null: the console; "": opens nothing (0). 0, or -1 when the open failed.
  int open(const char* device = nullptr);
  void close();
  bool isOpen() const { return descriptor_ >= 0; }
  void tone(int frequency, int durationMs, bool wait);
  void sound(int frequency);
  void stop();
  void parse(const char* melody);
  void loadSteps(const uint32_t* steps);
  // Plays the next step: its duration in ms, 0 at the end or without a melody.
  int next();
  void playBlocking(const char* melody);
  void playStepsBlocking(const uint32_t* steps);

  int32_t stepIndex() const { return index_; }
  const uint32_t* steps() const { return steps_; }

  static uint32_t step(uint32_t frequency, uint32_t durationMs) {
    return durationMs << 16 | frequency;
  }
  static uint32_t stepFrequency(uint32_t word) { return word & 0xFFFF; }
  static uint32_t stepDuration(uint32_t word) { return word >> 16; }
  // The step of one letter and duration digit; false when the digit is not 1..9.
  static bool noteStep(char letter, char digit, uint32_t& word);

 private:
  void reserve(int words);
  void playStep(uint32_t word);
  void playToEnd();

  int32_t descriptor_ = -1;
  uint32_t* steps_ = nullptr;
  int32_t capacity_ = 0;
  int32_t index_ = -1;
};
