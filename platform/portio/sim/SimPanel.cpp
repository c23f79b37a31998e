/*
 * Keeps the simulated panel's state as bytes in the shared area of simPortIO: board configuration,
 * inputs, outputs, counters, display flags and an image of one byte per pixel. The accessors reach
 * it through area(), which writes a default board when no finished one is there. configure()
 * replaces the board and draws a new session number, by which SimFrontPanel notices the change. If
 * the shared area is too small, reads return defaults and writes do nothing. The PNG writers scale
 * the image, or a frame passed in, into a grey file.
 */
#include "platform/portio/sim/SimPanel.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <endian.h>
#include <png.h>
#include <random>
#include <span>
#include <vector>

#include "platform/portio/sim/SimPortIO.h"

namespace platform {

namespace {

constexpr uint32_t kMagic = 0x4C4E5046;  // "FPNL"
// Byte offsets into the area, whose first four bytes are the magic word. Each type field is two
// bytes, type then version, and 32-bit fields are stored low byte first.
constexpr size_t kSession = 4;
constexpr size_t kTypeD000 = 8;
constexpr size_t kType0A00 = 10;
constexpr size_t kControllerId = 12;
constexpr size_t kPanelId = 13;
constexpr size_t kFaults = 14;
constexpr size_t kInputs = 16;
constexpr size_t kOutputs = 20;
constexpr size_t kWatchdog = 21;
constexpr size_t kControl = 22;
constexpr size_t kDisplayFlags = 23;
constexpr size_t kBrightness = 24;
constexpr size_t kPpOutputs = 25;
constexpr size_t kPpInputs = 26;
constexpr size_t kPpLoopback = 27;
constexpr size_t kPpStuckMask = 28;
constexpr size_t kPpStuckLevels = 29;
constexpr size_t kWatchdogWrites = 32;
constexpr size_t kDataBytes = 36;
constexpr size_t kImage = 256;
// The image must end exactly where the area ends, so a change of panel size or image offset needs
// a matching kAreaBytes.
static_assert(kImage + SimPanel::kWidth * SimPanel::kHeight == SimPanel::kAreaBytes);
static_assert(SimPanel::kAreaBytes <= SimPortIO::kSharedBytes);

// Bytes 78 56 34 12 (hex) give 0x12345678. The top byte is made unsigned before its shift to keep
// it out of an int's sign bit.
uint32_t getU32(std::span<uint8_t> a, size_t off) {
  return a[off] | a[off + 1] << 8 | a[off + 2] << 16 | static_cast<uint32_t>(a[off + 3]) << 24;
}

void putU32(std::span<uint8_t> a, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) a[off + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The magic word tells a set-up area. Every program of the unit and the test that drives it
// share the area, and the core's watchdog reaches into it all the time: whoever writes a
// board first sets the word to kWriting, so that nobody else takes the area for a fresh
// one and writes the default board over it, nor two boards mix.
constexpr uint32_t kWriting = 0x54495257;  // "WRIT"
// How long one waits for another's board before taking the area over (a writer that died).
constexpr int kWaitSteps = 200;
// 200 steps of 500,000 ns make a wait of about 0.1 s.
constexpr long kWaitStepNs = 500'000;

// atomic_ref needs an aligned object, so the area must start on a uint32_t boundary.
std::atomic_ref<uint32_t> magicWord(std::span<uint8_t> a) {
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(a.data()));
}

// Sets the word to kWriting once no other writer holds it; returns what it replaced.
uint32_t claim(std::atomic_ref<uint32_t> magic) {
  for (int step = 0;; ++step) {
    uint32_t seen = magic.load();
    if (le32toh(seen) == kWriting && step < kWaitSteps) {
      const timespec pause{0, kWaitStepNs};
      nanosleep(&pause, nullptr);
      continue;
    }
    // If the word changed since the load, the exchange fails and the loop looks again. Once the
    // waiting steps are used up, it swaps kWriting for kWriting: that takes the area over and
    // returns kWriting, so area() writes a new board.
    if (magic.compare_exchange_strong(seen, htole32(kWriting))) return le32toh(seen);
  }
}

// The caller must hold the magic word, which the clearing skips. Everything else starts at zero,
// including image, counters and loopback, except the fields set below.
void writeFields(std::span<uint8_t> a, const SimPanelConfig& c) {
  std::memset(a.data() + kSession, 0, SimPanel::kAreaBytes - kSession);
  putU32(a, kSession, std::random_device{}());
  a[kTypeD000] = c.typeAtD000;
  a[kTypeD000 + 1] = c.versionAtD000;
  a[kType0A00] = c.typeAt0A00;
  a[kType0A00 + 1] = c.versionAt0A00;
  a[kControllerId] = c.controllerId;
  a[kPanelId] = c.panelId;
  a[kFaults] = c.faults;
  putU32(a, kInputs, SimPanel::kNothingPressed);
}

void writeConfig(std::span<uint8_t> a, const SimPanelConfig& c) {
  std::atomic_ref<uint32_t> magic = magicWord(a);
  (void)claim(magic);
  writeFields(a, c);
  // Stored last: whoever sees kMagic reads the fields without waiting, so they must be complete by
  // then.
  magic.store(htole32(kMagic));
}

// The panel's part of the shared area, set up with the default board on first use.
std::span<uint8_t> area() {
  std::span<uint8_t> shared = simPortIO().sharedArea();
  if (shared.size() < SimPanel::kAreaBytes) return {};
  std::span<uint8_t> a = shared.first(SimPanel::kAreaBytes);
  std::atomic_ref<uint32_t> magic = magicWord(a);
  if (le32toh(magic.load()) == kMagic) return a;
  // Another board may have been written while we waited for the word: it stays.
  if (claim(magic) != kMagic) writeFields(a, SimPanelConfig{});
  // Needed even when the board was left alone, because claim() has replaced the word with
  // kWriting.
  magic.store(htole32(kMagic));
  return a;
}

uint8_t get8(size_t off, uint8_t fallback = 0xFF) {
  std::span<uint8_t> a = area();
  return a.empty() ? fallback : a[off];
}

void put8(size_t off, uint8_t v) {
  std::span<uint8_t> a = area();
  if (!a.empty()) a[off] = v;
}

// libpng reports errors by longjmp; nothing here lives across it but libpng's own state.
bool writeGreyPng(FILE* f, const uint8_t* rows, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // A libpng error in a later call returns here with a nonzero value, so one branch cleans up
  // after that and after a failed info allocation. The file stays open for the caller to close.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, rows + static_cast<size_t>(y) * static_cast<size_t>(width));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool onPanel(int x, int y) {
  return x >= 0 && x < SimPanel::kWidth && y >= 0 && y < SimPanel::kHeight;
}

}  // namespace

// Goes to the shared area directly, since area() would first set up a default board only to have
// it replaced.
void SimPanel::configure(const SimPanelConfig& config) {
  std::span<uint8_t> shared = simPortIO().sharedArea();
  if (shared.size() >= kAreaBytes) writeConfig(shared.first(kAreaBytes), config);
}

SimPanelConfig SimPanel::config() {
  SimPanelConfig c;
  std::span<uint8_t> a = area();
  if (a.empty()) return c;
  c.typeAtD000 = a[kTypeD000];
  c.versionAtD000 = a[kTypeD000 + 1];
  c.typeAt0A00 = a[kType0A00];
  c.versionAt0A00 = a[kType0A00 + 1];
  c.controllerId = a[kControllerId];
  c.panelId = a[kPanelId];
  c.faults = a[kFaults];
  return c;
}

uint32_t SimPanel::session() {
  std::span<uint8_t> a = area();
  return a.empty() ? 0 : getU32(a, kSession);
}

void SimPanel::setInputs(uint32_t word) {
  std::span<uint8_t> a = area();
  if (!a.empty()) putU32(a, kInputs, word);
}

uint32_t SimPanel::inputs() {
  std::span<uint8_t> a = area();
  return a.empty() ? kNothingPressed : getU32(a, kInputs);
}

uint8_t SimPanel::outputs() { return get8(kOutputs, 0); }
void SimPanel::setOutputs(uint8_t value) { put8(kOutputs, value); }
void SimPanel::setParallelInputs(uint8_t lines) { put8(kPpInputs, lines); }

// Without the plug, the lines set by setParallelInputs are returned. With it, the outputs come
// back except on stuck lines: outputs 0x55, mask 0x0F and levels 0x03 read as 0x53.
uint8_t SimPanel::parallelInputs() {
  std::span<uint8_t> a = area();
  if (a.empty()) return 0;
  if (a[kPpLoopback] == 0) return a[kPpInputs];
  const uint8_t stuck = a[kPpStuckMask];
  return static_cast<uint8_t>((a[kPpOutputs] & ~stuck) | (a[kPpStuckLevels] & stuck));
}

uint8_t SimPanel::parallelOutputs() { return get8(kPpOutputs, 0); }
void SimPanel::setParallelOutputs(uint8_t value) { put8(kPpOutputs, value); }

void SimPanel::plugLoopback(bool plugged, uint8_t stuckMask, uint8_t stuckLevels) {
  std::span<uint8_t> a = area();
  if (a.empty()) return;
  a[kPpLoopback] = plugged ? 1 : 0;
  a[kPpStuckMask] = stuckMask;
  a[kPpStuckLevels] = stuckLevels;
}

uint8_t SimPanel::watchdog() { return get8(kWatchdog, 0); }

uint32_t SimPanel::watchdogWrites() {
  std::span<uint8_t> a = area();
  return a.empty() ? 0 : getU32(a, kWatchdogWrites);
}

uint32_t SimPanel::dataBytes() {
  std::span<uint8_t> a = area();
  return a.empty() ? 0 : getU32(a, kDataBytes);
}

void SimPanel::countDataByte() {
  std::span<uint8_t> a = area();
  if (!a.empty()) putU32(a, kDataBytes, getU32(a, kDataBytes) + 1);
}

// Counts each write, even of an unchanged value, so that a repeated trigger shows.
void SimPanel::writeWatchdog(uint8_t value) {
  std::span<uint8_t> a = area();
  if (a.empty()) return;
  a[kWatchdog] = value;
  putU32(a, kWatchdogWrites, getU32(a, kWatchdogWrites) + 1);
}

uint8_t SimPanel::controlByte() { return get8(kControl, 0); }
void SimPanel::setControlByte(uint8_t value) { put8(kControl, value); }

int SimPanel::pixel(int x, int y) {
  return onPanel(x, y) ? get8(kImage + static_cast<size_t>(y * kWidth + x), 0) : 0;
}

// Pixels outside the panel are ignored, which the display models rely on when their window exceeds
// the glass. Only the low four bits of level are kept.
void SimPanel::setPixel(int x, int y, int level) {
  if (onPanel(x, y))
    put8(kImage + static_cast<size_t>(y * kWidth + x), static_cast<uint8_t>(level & 0x0F));
}

bool SimPanel::displayOn() { return (get8(kDisplayFlags, 0) & 1) != 0; }
bool SimPanel::allPixelsOn() { return (get8(kDisplayFlags, 0) & 2) != 0; }
// Bit 0 is display on, bit 1 all pixels lit. Both are rewritten together, so a caller changing one
// passes the current value of the other.
void SimPanel::setDisplay(bool on, bool allOn) {
  put8(kDisplayFlags, static_cast<uint8_t>(on | allOn << 1));
}
int SimPanel::brightness() { return get8(kBrightness, 0); }
void SimPanel::setBrightness(int value) { put8(kBrightness, static_cast<uint8_t>(value)); }

namespace {

constexpr int kMaxScale = 16;

// levels: kWidth x kHeight grey levels 0 to 15.
int writeLevels(const std::string& realPath, const std::vector<uint8_t>& levels, int scale) {
  // Also keeps a zero scale away from the divisions below.
  if (scale < 1 || scale > kMaxScale) return -1;
  const int w = SimPanel::kWidth * scale;
  const int h = SimPanel::kHeight * scale;
  std::vector<uint8_t> rows(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Each pixel becomes a scale by scale block: at scale 4, x 0 to 3 all read column 0.
      const uint8_t level = levels[static_cast<size_t>(y / scale * SimPanel::kWidth + x / scale)];
      // Multiplying by 17 spreads 0 to 15 over the full grey range: 8 becomes 136 and 15 becomes
      // 255.
      rows[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          static_cast<uint8_t>(level * 17);
    }
  }
  FILE* f = std::fopen(realPath.c_str(), "wbe");
  if (f == nullptr) return -1;
  const bool written = writeGreyPng(f, rows.data(), w, h);
  // The file is closed even after a failed write, and a failed close counts too, since buffered
  // data may only reach the file then.
  return std::fclose(f) == 0 && written ? 0 : -1;
}

}  // namespace

int SimPanel::writePng(const std::string& realPath, int scale) {
  std::vector<uint8_t> levels(static_cast<size_t>(kWidth) * kHeight);
  const bool on = displayOn();
  const bool lit = allPixelsOn();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // An unlit display is black whatever the image holds, and all pixels lit overrides the
      // image. Brightness has no effect on the file.
      const int level = !on ? 0 : lit ? 15 : pixel(x, y);
      levels[static_cast<size_t>(y * kWidth + x)] = static_cast<uint8_t>(level);
    }
  }
  return writeLevels(realPath, levels, scale);
}

// frame must hold kWidth x kHeight words, row by row; only the low four bits of each count. The
// display flags are not consulted.
int SimPanel::writeFramePng(const std::string& realPath, const uint32_t* frame, int scale) {
  if (frame == nullptr) return -1;
  std::vector<uint8_t> levels(static_cast<size_t>(kWidth) * kHeight);
  for (size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<uint8_t>(frame[i] & 0x0F);
  return writeLevels(realPath, levels, scale);
}

}  // namespace platform
