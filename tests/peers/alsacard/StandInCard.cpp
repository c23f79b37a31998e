/*
 * Maps one card file into every process that opens the sound card and reads the text switches a
 * test writes next to it. Card::open finds the directory through ORVANE_ROOT, creates it, then
 * sizes, maps and if needed initialises the file under flock, so that processes arriving together
 * agree on one state. The switches are parsed anew at each call. The two clock helpers give the
 * processes a shared time base in nanoseconds and frames.
 */
#include "StandInCard.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <alsa/asoundlib.h>

namespace alsacard {
namespace {

constexpr uint32_t kMagic = 0x51534E43;  // "QSNC"
constexpr uint32_t kVersion = 1;

bool makeDirectories(const std::string& path) {
  // Starts after the leading slash and makes one level a turn: "/a/b" gives "/a", then "/a/b". A
  // level that exists counts as made, also when another process made it a moment ago.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

void take(Switches& s, const char* key, const char* value) {
  // The value is parsed both ways and the key picks one. Base 0 lets counts be written in hex, so
  // busy 0x3 equals busy 3. An unknown key changes nothing.
  const double number = std::strtod(value, nullptr);
  const auto count = static_cast<uint32_t>(std::strtoul(value, nullptr, 0));
  if (std::strcmp(key, "loop_cable") == 0)
    s.loopCable = number != 0;
  else if (std::strcmp(key, "loop_gain_db") == 0)
    s.loopGainDb = number;
  else if (std::strcmp(key, "loop_dc") == 0)
    s.loopDc = number;
  else if (std::strcmp(key, "loop_noise_db") == 0)
    s.loopNoiseDb = number;
  else if (std::strcmp(key, "loop_peak_hz") == 0)
    s.peakHz = number;
  else if (std::strcmp(key, "loop_peak_db") == 0)
    s.peakDb = number;
  else if (std::strcmp(key, "loop_peak_q") == 0)
    s.peakQ = number > 0 ? number : s.peakQ;
  else if (std::strcmp(key, "underrun") == 0)
    s.underruns = count;
  else if (std::strcmp(key, "busy") == 0)
    s.busy = count;
  else if (std::strcmp(key, "aes_cable") == 0)
    s.aesCable = number != 0;
  else if (std::strcmp(key, "aes_wrong_rate") == 0)
    s.aesWrongRate = number != 0;
  else if (std::strcmp(key, "aes_lock_drop") == 0)
    s.aesLockDrops = count;
  else if (std::strcmp(key, "aes_read_fail") == 0)
    s.aesReadFail = number != 0;
  else if (std::strcmp(key, "aes_lock_delay_ms") == 0)
    s.aesLockDelayMs = count;
}

}  // namespace

int configFields(snd_config_t* conf, const char* plugin, long* device) {
  snd_config_iterator_t i, next;
  snd_config_for_each(i, next, conf) {
    snd_config_t* node = snd_config_iterator_entry(i);
    const char* id;
    if (snd_config_get_id(node, &id) < 0) continue;
    if (std::strcmp(id, "comment") == 0 || std::strcmp(id, "type") == 0 ||
        std::strcmp(id, "hint") == 0)
      continue;
    // A "device" that is not an integer fails here and falls through to the error below.
    if (device != nullptr && std::strcmp(id, "device") == 0 &&
        snd_config_get_integer(node, device) >= 0)
      continue;
    SNDERR("%s: unknown or bad field %s", plugin, id);
    return -EINVAL;
  }
  return 0;
}

std::string cardDirectory() {
  const char* root = std::getenv("ORVANE_ROOT");
  if (root == nullptr || *root == '\0') return "";
  char resolved[PATH_MAX];
  // Resolving links first means that a root which merely leads to "/" is refused too.
  if (realpath(root, resolved) == nullptr || std::strcmp(resolved, "/") == 0) return "";
  return std::string(resolved) + "/var/sim/alsa";
}

Switches readSwitches(const std::string& directory) {
  Switches s;
  if (directory.empty()) return s;
  FILE* file = std::fopen((directory + "/switches").c_str(), "re");
  if (file == nullptr) return s;
  char line[256];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    char key[64], value[128];
    // A line without both words is skipped, and of two lines with one key the later wins.
    if (std::sscanf(line, "%63s %127s", key, value) == 2) take(s, key, value);
  }
  std::fclose(file);
  return s;
}

Card::~Card() {
  if (state_ != nullptr) munmap(state_, sizeof(CardState));
  if (fd_ >= 0) close(fd_);
}

int Card::open() {
  directory_ = cardDirectory();
  if (directory_.empty() || !makeDirectories(directory_)) return -ENODEV;
  fd_ = ::open((directory_ + "/card.bin").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) return -errno;
  // Held until the state is ready: a second opener must not see a file that is sized but not yet
  // filled.
  lock();
  struct stat st {};
  int result = fstat(fd_, &st) == 0 ? 0 : -errno;
  const bool fresh = result == 0 && st.st_size != static_cast<off_t>(sizeof(CardState));
  if (fresh && ftruncate(fd_, sizeof(CardState)) != 0) result = -errno;
  if (result == 0) {
    void* map = mmap(nullptr, sizeof(CardState), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (map == MAP_FAILED)
      result = -errno;
    else
      state_ = static_cast<CardState*>(map);
  }
  if (state_ != nullptr && (fresh || state_->magic != kMagic || state_->version != kVersion)) {
    std::memset(static_cast<void*>(state_), 0, sizeof(CardState));
    // Zero would be a valid frame time, so an unwritten slot gets -1.
    for (auto& frame : state_->cable) frame.stamp.store(-1);
    state_->aesCableSeen = 1;
    state_->magic = kMagic;
    state_->version = kVersion;
  }
  unlock();
  return result;
}

void Card::lock() const { flock(fd_, LOCK_EX); }
void Card::unlock() const { flock(fd_, LOCK_UN); }

int64_t monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t framesAt(uint32_t rate, int64_t ns) {
  // In 64 bits the product at 48000 would overflow after about 2.2 days of uptime. One million ns
  // at 48000 give 48 frames; fractions are cut off.
  return static_cast<int64_t>(static_cast<__int128>(ns) * rate / 1000000000);
}

}  // namespace alsacard
