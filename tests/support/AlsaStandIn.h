// The tests' sound card (the alsa-lib plugins of tests/peers/alsacard) for one test on
// the current unit root (ORVANE_ROOT, which the programs it starts inherit): while the object
// lives, ALSA_CONFIG_PATH names the card's private configuration alone (so nothing this process or
// its children open through alsa-lib can reach a card of the machine) and, unless asked otherwise,
// ORVANE_ALSA_CARD names the card, so that the unit's names "default", "hw:0", "hw:0,0" and
// "hw:0,1" lead to it. The card's switches are a text file under the unit root ("key value" a line)
// that the plugins read at each use; set() changes one at any time, while programs run.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qntest {

class AlsaStandIn {
 public:
  static constexpr const char* kCard = "qnstand";

  explicit AlsaStandIn(bool nameTheCard = true);
  ~AlsaStandIn();
  AlsaStandIn(const AlsaStandIn&) = delete;
  AlsaStandIn& operator=(const AlsaStandIn&) = delete;

  // The card's private configuration file.
  static std::string configPath();
  // Sets one switch (loop_cable, loop_gain_db, loop_dc, loop_noise_db, loop_peak_hz,
  // loop_peak_db, loop_peak_q, underrun, busy, aes_cable, aes_wrong_rate, aes_lock_drop,
  // aes_read_fail, aes_lock_delay_ms); the file is replaced whole, never seen half written.
  void set(const std::string& key, const std::string& value);
  void set(const std::string& key, double value);

  // amixer, aplay or arecord (or any program) with these arguments: its output and errors.
  static std::string run(const std::vector<std::string>& argv, int* status = nullptr);
  // The values amixer shows for a control ("Line Out Playback Volume"; iface PCM for
  // the IEC958 elements): the text after ": values=", empty when it has none.
  static std::string controlValues(const std::string& name);
  // What amixer shows of each mixer control once the unit's codec mixer (not in
  // line-level-only mode) has set its defaults.
  static const std::map<std::string, std::string>& codecDefaults();

 private:
  std::map<std::string, std::string> switches_;
  std::string previousConfig_, previousCard_;
  bool hadConfig_ = false, hadCard_ = false;
};

// Polls the condition until it holds (true) or the deadline passes (false).
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds deadline = std::chrono::seconds(5),
               std::chrono::milliseconds step = std::chrono::milliseconds(20));

}  // namespace qntest
