/*
 * Converts IPv6 addresses between 16 network-order bytes and text. Parsing collects the groups in
 * a GroupReader, which remembers where "::" stood and spreads the groups over the bytes once the
 * whole text has proved valid. Formatting goes the other way: it rebuilds the groups, picks the
 * zero run to shorten and appends the pieces through a TextWriter. The member functions mostly
 * wrap the static parseText() and formatText(), which need no object.
 */
#include "QNFTlib/net/QNTip6Addr.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "QNFTlib/net/QNTaddrText.h"
#include "QNFTlib/net/QNTipAddr.h"

namespace {

constexpr int kGroups = 8;

// A ']' stops the reader even in a text without '['; parseText() then refuses it as a leftover
// character.
bool endOfAddress(char c) { return c == '\0' || c == ']'; }

// The groups of an address text up to its end or ']'. p is advanced behind them.
struct GroupReader {
  uint16_t groups[kGroups] = {};
  int count = 0;
  int gap = -1;  // index of the first group behind "::"

  // 1 to 4 hex digits, or a dotted quad that fills two groups and ends the text.
  bool readGroup(const char*& p, bool bracketed) {
    const char* start = p;
    int value = 0;
    int digits = 0;
    for (int v = QNNaddrText::hexDigit(*p); v >= 0; v = QNNaddrText::hexDigit(*++p)) {
      if (++digits > 4) return false;
      value = value * 16 + v;
    }
    if (digits == 0) return false;
    // The first part of a quad was just read as hex digits, so readQuad() starts over from the
    // beginning of the group.
    if (*p == '.') return readQuad(start, p, bracketed);
    // Keeps a ninth group from being written past the array.
    if (count == kGroups) return false;
    groups[count++] = static_cast<uint16_t>(value);
    return true;
  }

  bool readQuad(const char* start, const char*& p, bool bracketed) {
    uint32_t quad = 0;
    // The quad needs two free groups, and its parser demands the end of the text, which a closing
    // bracket would prevent.
    if (bracketed || count > kGroups - 2 || QNTparseDottedQuad(start, &quad) != 1) return false;
    groups[count++] = static_cast<uint16_t>(quad >> 16);
    groups[count++] = static_cast<uint16_t>(quad & 0xFFFFu);
    p = start + std::strlen(start);
    return true;
  }

  bool read(const char*& p, bool bracketed) {
    // A leading colon is valid only as half of "::".
    if (p[0] == ':') {
      if (p[1] != ':') return false;
      gap = 0;
      p += 2;
      if (endOfAddress(*p)) return true;
    }
    for (;;) {
      if (!readGroup(p, bracketed)) return false;
      if (endOfAddress(*p)) return true;
      if (*p != ':') return false;
      ++p;
      // Behind a single colon another group must follow, so a text ending in ':' fails in
      // readGroup(). A second "::" is refused because the zeros could not be divided between the
      // two.
      if (*p == ':') {
        if (gap >= 0) return false;
        gap = count;
        ++p;
        if (endOfAddress(*p)) return true;
      }
    }
  }

  // Without "::" all eight groups must be there; with it at most seven, so that it stands for at
  // least one zero group.
  bool complete() const { return gap < 0 ? count == kGroups : count < kGroups; }

  // Groups ahead of the gap go to the front, those behind it to the end. "1::2" has head 1 and
  // tail 1, so full[0] is 1, full[7] is 2 and the six between stay 0.
  void toBytes(uint8_t* out) const {
    uint16_t full[kGroups] = {};
    int tail = gap < 0 ? 0 : count - gap;
    int head = count - tail;
    for (int i = 0; i < head; ++i) full[i] = groups[i];
    for (int i = 0; i < tail; ++i) full[kGroups - tail + i] = groups[head + i];
    for (int i = 0; i < kGroups; ++i) {
      out[2 * i] = static_cast<uint8_t>(full[i] >> 8);
      out[2 * i + 1] = static_cast<uint8_t>(full[i] & 0xFFu);
    }
  }
};

// The longest run of zero groups among the first n; the first of equal runs.
void longestZeroRun(const uint16_t* g, int n, int* start, int* length) {
  *start = -1;
  *length = 0;
  for (int i = 0; i < n;) {
    if (g[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < n && g[j] == 0) ++j;
    // A single zero group already counts as a run, so 1:0:2:3:4:5:6:7 is written as
    // 1::2:3:4:5:6:7.
    if (j - i > *length) {
      *start = i;
      *length = j - i;
    }
    i = j;
  }
}

// Appends to a text buffer of QNNaddrText::kSize bytes; what does not fit is cut off, and the text
// stays terminated after each call.
class TextWriter {
 public:
  explicit TextWriter(char* out) : out_(out) { out_[0] = '\0'; }
  void text(const char* s) {
    while (*s != '\0' && used_ < QNNaddrText::kSize - 1) out_[used_++] = *s++;
    out_[used_] = '\0';
  }
  void number(const char* format, unsigned value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, format, value);
    text(digits);
  }
  bool endsWithColon() const { return used_ > 0 && out_[used_ - 1] == ':'; }

 private:
  char* out_;
  int used_ = 0;
};

}  // namespace

void QNTip6Addr::clear() { std::memset(bytes, 0, sizeof bytes); }

QNTip6Addr QNTip6Addr::loopback() {
  QNTip6Addr a;
  a.bytes[15] = 1;
  return a;
}

// The parser leaves its output untouched on failure, so clearing first makes a bad text end as the
// zero address. Passing no port output makes "[...]:port" a failure.
int QNTip6Addr::fromText(const char* text) {
  clear();
  return parseText(text, bytes, nullptr);
}

void QNTip6Addr::copyFrom(const uint8_t* source) {
  if (source == nullptr) {
    clear();
    return;
  }
  std::memcpy(bytes, source, sizeof bytes);
}

bool QNTip6Addr::equals(const QNTip6Addr& other) const {
  return std::memcmp(bytes, other.bytes, sizeof bytes) == 0;
}

bool QNTip6Addr::isSet() const {
  for (uint8_t b : bytes)
    if (b != 0) return true;
  return false;
}

const char* QNTip6Addr::toText(char* buffer, int flags, int port) const {
  if (!isSet()) {
    // Here the result is a constant, and the per-thread buffer is not used.
    if (buffer == nullptr) return "";
    buffer[0] = '\0';
    return buffer;
  }
  return formatText(bytes, buffer, flags, port);
}

int QNTip6Addr::parseText(const char* text, uint8_t* out16, uint16_t* outPort) {
  if (text == nullptr || std::strlen(text) < 3) return 0;
  const char* p = text;
  bool bracketed = *p == '[';
  if (bracketed) ++p;
  GroupReader reader;
  if (!reader.read(p, bracketed) || !reader.complete()) return 0;
  uint16_t port = 0;
  bool hasPort = false;
  if (bracketed) {
    if (*p != ']') return 0;
    ++p;
    if (*p == ':') {
      if (outPort == nullptr || !QNNaddrText::readPort(p + 1, &port)) return 0;
      hasPort = true;
    } else if (*p != '\0') {
      return 0;
    }
  } else if (*p != '\0') {
    return 0;
  }
  // Both outputs are written only now, after the last check that can fail.
  reader.toBytes(out16);
  if (hasPort) *outPort = port;
  return 1;
}

const char* QNTip6Addr::formatText(const uint8_t* b, char* buffer, int flags, int port) {
  static const char* const kGroupFormats[4] = {"%x", "%X", "%04x", "%04X"};
  const char* groupFormat = kGroupFormats[flags & 3];
  bool mixed = (flags & kMixed) != 0;
  // In the mixed form the last two groups appear as the dotted quad, so neither the group loop nor
  // the zero run may reach them.
  int n = mixed ? 6 : kGroups;
  uint16_t g[kGroups];
  for (int i = 0; i < kGroups; ++i) g[i] = static_cast<uint16_t>((b[2 * i] << 8) | b[2 * i + 1]);
  int runStart = -1;
  int runLength = 0;
  if ((flags & kNoCompression) == 0) longestZeroRun(g, n, &runStart, &runLength);

  char* out = QNNaddrText::target(buffer);
  TextWriter w(out);
  bool withPort = port >= 0 && port < 65536;
  if (withPort && !mixed) w.text("[");
  for (int i = 0; i < n; ++i) {
    if (i == runStart) {
      // Behind an earlier group one colon is already written, so one more completes "::"; at the
      // start both are needed. The loop's own increment then steps past the run.
      w.text(i == 0 ? "::" : ":");
      i += runLength - 1;
      continue;
    }
    w.number(groupFormat, g[i]);
    if (i < n - 1) w.text(":");
  }
  if (mixed) {
    if (!w.endsWithColon()) w.text(":");
    for (int i = 12; i < 16; ++i) {
      w.number("%u", b[i]);
      if (i < 15) w.text(".");
    }
    if (withPort) w.number(":%u", static_cast<unsigned>(port));
  } else if (withPort) {
    w.number("]:%u", static_cast<unsigned>(port));
  }
  return out;
}
