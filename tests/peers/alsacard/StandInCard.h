// What the tests' sound card keeps between its openers: the switches a test sets from
// outside (a text file under the unit root) and the card's own state (a file under the
// unit root mapped by every process that opens the card: the control values, the AES/EBU
// receiver's memory and the analog loop cable's samples). Test equipment, loaded by
// alsa-lib into the programs under test and into amixer, aplay and arecord: it links
// nothing of the unit's libraries and is built without the sanitizers.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

typedef struct _snd_config snd_config_t;

namespace alsacard {

// Checks a plugin's configuration node: beside the usual fields it takes only "device"
// (an integer, and only when device is given). 0, or -EINVAL for another field.
int configFields(snd_config_t* conf, const char* plugin, long* device);

// The switches of a test, read again at every use. The file holds one "key value" a line;
// a key that is absent keeps its default.
struct Switches {
  bool loopCable = true;          // loop_cable: the analog loopback cable is plugged
  double loopGainDb = 0.0;        // loop_gain_db: gain of the loop in dB
  double loopDc = 0.0;            // loop_dc: DC offset of the inputs, a fraction of full scale
  double loopNoiseDb = -1000;     // loop_noise_db: white noise on the inputs, RMS in dB full scale
  double peakHz = 0.0;            // loop_peak_hz: centre of the peaking filter, 0 = none
  double peakDb = 0.0;            // loop_peak_db: its gain in dB (negative attenuates)
  double peakQ = 8.0;             // loop_peak_q: its quality factor
  uint32_t underruns = 0;         // underrun: a playback underrun each time this count grows
  uint32_t busy = 0;              // busy: devices whose open fails busy (bit 0 = device 0)
  bool aesCable = true;           // aes_cable: the AES/EBU loopback cable is plugged
  bool aesWrongRate = false;      // aes_wrong_rate: the receiver measures a wrong rate
  uint32_t aesLockDrops = 0;      // aes_lock_drop: the receiver loses lock each time this grows
  bool aesReadFail = false;       // aes_read_fail: reads of the receiver status fail
  uint32_t aesLockDelayMs = 200;  // aes_lock_delay_ms: time from a change to lock
};

// The card's files: <root>/var/sim/alsa/switches and <root>/var/sim/alsa/card.bin.
// Empty when ORVANE_ROOT is unset or is the machine's own "/".
std::string cardDirectory();
Switches readSwitches(const std::string& directory);

constexpr uint32_t kRingFrames = 1u << 18;  // about 5.5 s of the analog loop at 48000 Hz
constexpr uint32_t kLoopRate = 48000;
constexpr uint32_t kElementSlots = 32;
constexpr uint32_t kIecSlots = 4;

// One frame of the loop cable: the first two output channels and the moment (in frames
// of the monotonic clock at 48000 Hz) they leave the outputs.
struct CableFrame {
  std::atomic<int64_t> stamp;
  int16_t sample[2];
  int32_t pad;
};
static_assert(sizeof(CableFrame) == 16);

// The mapped card file. Only the card's two plugins, built from this one header, read it.
struct CardState {
  uint32_t magic;
  uint32_t version;
  int32_t value[kElementSlots][2];  // integer and switch elements, per channel
  uint8_t iec958[kIecSlots][24];    // channel-status bytes of the IEC958 elements
  int64_t txChangedNs;              // the last transmitter write (monotonic clock)
  int64_t aesCableChangedNs;        // the last change of the AES/EBU cable seen
  uint32_t aesCableSeen;
  uint32_t lockShown;  // the lock state the receiver status last showed
  uint32_t lockDropsServed;
  uint32_t underrunsServed;
  CableFrame cable[kRingFrames];
};
static_assert(sizeof(CardState) ==
              8 + kElementSlots * 8 + kIecSlots * 24 + 32 + kRingFrames * sizeof(CableFrame));

// The card file mapped into this process (created with its defaults by its first user).
class Card {
 public:
  Card() = default;
  ~Card();
  Card(const Card&) = delete;
  Card& operator=(const Card&) = delete;

  // 0, or a negative errno.
  int open();
  CardState* state() const { return state_; }
  const std::string& directory() const { return directory_; }
  Switches switches() const { return readSwitches(directory_); }
  // Exclusive use of the card's state between the processes that share it.
  void lock() const;
  void unlock() const;

 private:
  std::string directory_;
  int fd_ = -1;
  CardState* state_ = nullptr;
};

int64_t monotonicNs();
// Frames of a clock at that rate since the monotonic clock's zero.
int64_t framesAt(uint32_t rate, int64_t ns);

}  // namespace alsacard
