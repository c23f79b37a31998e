#include "support/AlsaStandIn.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdlib.h>
#include <thread>

#include "platform/audio/AlsaCard.h"
#include "platform/board/Board.h"
#include "support/UnitRoot.h"

namespace qntest {
namespace {

// `had` tells an unset variable from an empty one. The text is copied because a later setenv may
// invalidate the pointer from getenv.
void keep(const char* variable, std::string& value, bool& had) {
  const char* now = getenv(variable);
  had = now != nullptr;
  if (had) value = now;
}

void restore(const char* variable, const std::string& value, bool had) {
  if (had)
    setenv(variable, value.c_str(), 1);
  else
    unsetenv(variable);
}

}  // namespace

AlsaStandIn::AlsaStandIn(bool nameTheCard) {
  keep("ALSA_CONFIG_PATH", previousConfig_, hadConfig_);
  keep(platform::kAlsaCardVariable, previousCard_, hadCard_);
  setenv("ALSA_CONFIG_PATH", configPath().c_str(), 1);
  if (nameTheCard)
    setenv(platform::kAlsaCardVariable, kCard, 1);
  else
    unsetenv(platform::kAlsaCardVariable);
}

AlsaStandIn::~AlsaStandIn() {
  restore("ALSA_CONFIG_PATH", previousConfig_, hadConfig_);
  restore(platform::kAlsaCardVariable, previousCard_, hadCard_);
}

std::string AlsaStandIn::configPath() {
  return std::string(QN_BINARY_DIR) + "/tests/alsa/asound.conf";
}

void AlsaStandIn::set(const std::string& key, const std::string& value) {
  switches_[key] = value;
  std::string text;
  // The file is rewritten from all switches set so far, one "key value" line each, so earlier ones
  // stay in force.
  for (const auto& [k, v] : switches_) text += k + " " + v + "\n";
  const std::string file = platform::unitPath("/var/sim/alsa/switches");
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  // The temporary stream closes at the end of this statement, so the rename puts a complete file
  // in place and a reader never meets a half-written one.
  std::ofstream(file + ".new") << text;
  std::filesystem::rename(file + ".new", file);
}

void AlsaStandIn::set(const std::string& key, double value) {
  std::ostringstream s;
  s << value;
  set(key, s.str());
}

std::string AlsaStandIn::run(const std::vector<std::string>& argv, int* status) {
  return commandOutput(argv, status, {}, true);
}

std::string AlsaStandIn::controlValues(const std::string& name) {
  // amixer finds a control only under its right interface, and the IEC958 controls are asked for
  // under PCM.
  const std::string iface = name.rfind("IEC958 ", 0) == 0 ? "PCM" : "MIXER";
  const std::string out = run({"amixer", "-D", kCard, "cget", "iface=" + iface + ",name=" + name});
  // The colon and space matter, since amixer's description line also holds "values=" with the
  // channel count. The marker is 9 characters long, so ": values=127,127" gives "127,127".
  const size_t at = out.find(": values=");
  if (at == std::string::npos) return "";
  const size_t end = out.find('\n', at);
  return out.substr(at + 9, end == std::string::npos ? std::string::npos : end - at - 9);
}

const std::map<std::string, std::string>& AlsaStandIn::codecDefaults() {
  static const std::map<std::string, std::string> values = {
      {"Line Out Playback Volume", "127,127"},
      {"Headphone Playback Volume", "0,0"},
      {"Line In Level Capture Volume", "0,0"},
      {"Line In Capture Volume", "0,0"},
      {"Line Out Playback Switch", "on,on"},
      {"Headphone Playback Switch", "on,on"},
      {"Line In Capture Switch", "on,on"},
      {"Phantom Playback Switch", "off,off"},
      // The switch of a channel is on while its microphone amplifier is off.
      {"MicBoost Playback Switch", "on,on"},
  };
  return values;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline,
               std::chrono::milliseconds step) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    // Tested before the clock, so even a zero deadline gets one try. With a deadline of 10 ms and
    // a step of 4 ms, the tries fall at about 0, 4, 8 and 12 ms.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(step);
  }
}

}  // namespace qntest
