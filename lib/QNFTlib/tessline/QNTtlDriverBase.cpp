/*
 * Formats text commands for an audio driver and turns its reply lines into QNTtlReply records. A
 * setter checks its arguments, formats one line and gives it to command(), which sends it at once
 * or, while a batch is open, appends it to the batch. Received bytes enter through receiveSpace()
 * and commitReceived() and leave as whole lines through nextLine(); parseLine() then picks a
 * parser by the line's first word. Cleaned names lie in one buffer shared by all objects, so
 * commands must not be formatted by two threads at once.
 */
#include "QNFTlib/tessline/QNTtlDriverBase.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>

#include "QNFTlib/tessline/QNTtlDriverErrors.h"

namespace {

constexpr uint32_t kStreamGroup = 0xEFC00000u;
constexpr int kCommandMax = 256;  // longer than any command the fields can produce
constexpr int kLoginNameMax = 50;
constexpr int kGpioSourceTextMax = 19;
constexpr uint32_t kGpioSourceNumberMax = 32767;

// The one buffer of the cleaned name of the command being formatted.
char gName[QNTtlDriverBase::kNameMax + 1];

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Takes the address in host order: 0xEFC00005 gives 239.192.0.5. The 16 bytes hold the longest
// result, 15 characters and the terminator.
void dotted(uint32_t address, char out[16]) {
  std::snprintf(out, 16, "%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                (address >> 8) & 0xFF, address & 0xFF);
}

// The standard dotted-address parser's value in host order; INADDR_NONE when refused.
uint32_t parseDotted(const char* text) {
  in_addr a{};
  if (inet_aton(text, &a) == 0) return INADDR_NONE;
  return ntohl(a.s_addr);
}

// A whole decimal number without sign; false for anything else or above the limit.
bool wholeNumber(const char* text, uint32_t limit, uint32_t& out) {
  if (*text == 0) return false;
  uint64_t v = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + static_cast<uint64_t>(*p - '0');
    // Tested after each digit, so v stays far below the 64-bit limit however long the text is.
    if (v > limit) return false;
  }
  out = static_cast<uint32_t>(v);
  return true;
}

// ---- reply parsing ----

// A cursor over one reply line.
struct Cursor {
  const char* p;

  // Moves on only when the whole word matches. After a mismatch p is unchanged, so the next word
  // can be tried at the same place.
  bool take(const char* word) {
    const size_t n = std::strlen(word);
    if (std::strncmp(p, word, n) != 0) return false;
    p += n;
    return true;
  }
  // A decimal number with optional sign; kTlNoDigits without digits.
  int number(int32_t& out) {
    const char* q = p;
    bool negative = false;
    if (*q == '-' || *q == '+') negative = *q++ == '-';
    if (*q < '0' || *q > '9') return kTlNoDigits;
    int64_t v = 0;
    // Digits beyond the range are still passed over but no longer change v, so it cannot overflow
    // and p ends behind the whole number. The result is clamped: 3000000000 gives 2147483647 and
    // -3000000000 gives -2147483648.
    while (*q >= '0' && *q <= '9') {
      if (v < 0x80000000LL) v = v * 10 + (*q - '0');
      ++q;
    }
    if (v > 0x7FFFFFFFLL) v = negative ? 0x80000000LL : 0x7FFFFFFFLL;
    out = static_cast<int32_t>(negative ? -v : v);
    p = q;
    return 0;
  }
};

// One KEY:value field's value: its characters and where the line goes on.
struct Value {
  // Points into the parsed text, where the value has no terminator of its own.
  const char* begin;
  int length;
};

// The value at p (quoted, bracketed or bare); moves p behind it.
int readValue(const char*& p, Value& v) {
  if (p[0] == '"' && p[1] == '<') {
    // A bracketed value inside quotes: the brackets delimit it, a '"' may be inside.
    const char* end = std::strchr(p + 2, '>');
    // If the first '>' is not directly followed by '"', the value is read as a plain quoted one
    // below, and the '<' becomes part of it.
    if (end != nullptr && end[1] == '"') {
      v = {p + 2, static_cast<int>(end - p - 2)};
      p = end + 2;
      return 0;
    }
  }
  if (*p == '"' || *p == '<') {
    const char close = *p == '"' ? '"' : '>';
    const char* end = std::strchr(p + 1, close);
    if (end == nullptr) return kTlSyntax;
    v = {p + 1, static_cast<int>(end - p - 1)};
    p = end + 1;
    return 0;
  }
  // A bare value ends at a blank or at the end of the line and may be empty.
  const char* end = p;
  while (*end && *end != ' ') ++end;
  v = {p, static_cast<int>(end - p)};
  p = end;
  return 0;
}

// A text that is too long is stored cut and terminated, and the error is returned as well;
// parseLine() then clears the reply.
int copyText(const Value& v, char* field, int size) {
  const int n = v.length < size - 1 ? v.length : size - 1;
  std::memcpy(field, v.begin, static_cast<size_t>(n));
  field[n] = 0;
  return v.length > size - 1 ? kTlTextTooLong : 0;
}

// The number is read from a terminated copy, so a zero at the cursor proves that nothing follows
// the digits inside the value. "12a" gives kTlSyntax.
int valueNumber(const Value& v, int32_t& out) {
  char text[32];
  if (v.length >= static_cast<int>(sizeof text)) {
    // Far more digits than a number has: only the syntax check is left to make.
    Cursor c{v.begin};
    int32_t ignored;
    const int r = c.number(ignored);
    return r != 0 ? r : kTlSyntax;
  }
  std::memcpy(text, v.begin, static_cast<size_t>(v.length));
  text[v.length] = 0;
  Cursor c{text};
  if (const int r = c.number(out)) return r;
  return *c.p == 0 ? 0 : kTlSyntax;
}

// A stream-address value: dotted address, optional ":port", optional " note".
int valueAddress(const Value& v, uint32_t& address, int32_t& port, char* note, int noteSize) {
  constexpr int kAddressValueMax = 199;
  // An empty value is accepted and leaves address, port and note as they were, which is zero in a
  // reply cleared by parseLine().
  if (v.length == 0) return 0;
  if (v.length > kAddressValueMax) return kTlTextTooLong;
  char text[kAddressValueMax + 1];
  std::memcpy(text, v.begin, static_cast<size_t>(v.length));
  text[v.length] = 0;
  char* split = std::strchr(text, ':');
  if (split == nullptr) split = std::strchr(text, ' ');
  const char mark = split ? *split : 0;
  if (split) *split = 0;
  address = parseDotted(text);
  if (split == nullptr) return 0;
  const char* rest = split + 1;
  if (mark == ':') {
    Cursor c{rest};
    if (const int r = c.number(port)) return r;
    rest = c.p;
    if (*rest == 0) return 0;
    if (*rest != ' ') return kTlSyntax;
    ++rest;
  }
  Value n{rest, static_cast<int>(std::strlen(rest))};
  // The note may be quoted or bracketed itself, and readValue() then removes the marks. A bare
  // note runs to the end of the value, blanks included.
  if (*rest == '"' || *rest == '<') {
    const char* p = rest;
    if (const int r = readValue(p, n)) return r;
  }
  return copyText(n, note, noteSize);
}

// Tells readFields() how to check and store a value. rtpe, address and sourceCount write to fixed
// members of the reply and need no target; the two ignored types check the value and store
// nothing.
enum class Field { number, text, rtpe, address, ignoredText, ignoredNumber, sourceCount };

struct Key {
  const char* word;  // with its ':'
  Field type;
  // Must point to an int32_t for number and to size characters for text, because readFields()
  // casts it unchecked. Null for types without a target.
  void* target;
  int size;  // text fields: the field's bytes
};

// KEY:value fields separated by single blanks, up to the end of the line.
int readFields(const char* p, const Key* keys, int count, QNTtlReply& r) {
  while (*p) {
    const Key* key = nullptr;
    for (int i = 0; i < count && key == nullptr; ++i) {
      const size_t n = std::strlen(keys[i].word);
      if (std::strncmp(p, keys[i].word, n) == 0) {
        key = &keys[i];
        p += n;
      }
    }
    // An unknown key refuses the whole line, so a key whose value does not matter still needs a
    // table entry.
    if (key == nullptr) return kTlUnknownKey;
    Value v;
    if (const int e = readValue(p, v)) return e;
    // Something directly behind a closing quote, as in NAME:"ab"c, is refused here.
    if (*p != 0 && *p != ' ') return kTlSyntax;
    int e = 0;
    int32_t ignored = 0;
    switch (key->type) {
      case Field::number: e = valueNumber(v, *static_cast<int32_t*>(key->target)); break;
      case Field::ignoredNumber: e = valueNumber(v, ignored); break;
      case Field::text: e = copyText(v, static_cast<char*>(key->target), key->size); break;
      case Field::ignoredText: {
        char dropped[100];
        e = copyText(v, dropped, sizeof dropped);
        break;
      }
      case Field::rtpe:
        // Exactly one character, 0 or 1, is accepted; "01" or an empty value is an error.
        if (v.length != 1 || (v.begin[0] != '0' && v.begin[0] != '1')) return kTlBadRtpe;
        r.source.rtpEnabled = static_cast<uint8_t>(v.begin[0] - '0');
        break;
      case Field::address:
        // SRC and DST lines share this type, so the kind decides which record is filled.
        // parseLine() must therefore set the kind before it calls the parser.
        if (r.kind == QNTtlReply::kSource) {
          e = valueAddress(v, r.source.address, r.source.addressPort, r.source.addressNote,
                           sizeof r.source.addressNote);
        } else {
          e = valueAddress(v, r.destination.address, r.destination.addressPort,
                           r.destination.addressNote, sizeof r.destination.addressNote);
          r.destination.addressPresent = r.destination.address != 0;
        }
        break;
      case Field::sourceCount: {
        // "4/8" gives 4 sources and 8 channels, "4/0" gives 2 channels, and "4" leaves
        // sourceChannels at 0. The cursor runs on the line itself, so the end of the value is
        // checked by pointer.
        Cursor c{v.begin};
        e = c.number(r.version.sources);
        if (e == 0 && c.p < v.begin + v.length && *c.p == '/') {
          ++c.p;
          e = c.number(r.version.sourceChannels);
          if (e == 0 && r.version.sourceChannels == 0) r.version.sourceChannels = 2;
        }
        if (e == 0 && c.p != v.begin + v.length) e = kTlSyntax;
        break;
      }
    }
    if (e != 0) return e;
    // One blank is passed over, and it may also end the line. A second blank matches no key and
    // gives kTlUnknownKey.
    if (*p == ' ') ++p;
  }
  return 0;
}

int parseVersion(Cursor c, QNTtlReply& r) {
  QNTtlReply::Version& v = r.version;
  // SYSV and SVER fill the same field; if a line has both, the later one stays.
  const Key keys[] = {
      {"TLRP:", Field::text, v.protocol, sizeof v.protocol},
      {"DEVN:", Field::text, v.device, sizeof v.device},
      {"SYSV:", Field::text, v.system, sizeof v.system},
      {"SVER:", Field::text, v.system, sizeof v.system},
      {"NSRC:", Field::sourceCount, nullptr, 0},
      {"NDST:", Field::number, &v.destinations, 0},
      {"NGPI:", Field::number, &v.gpiPorts, 0},
      {"NGPO:", Field::number, &v.gpoPorts, 0},
  };
  return readFields(c.p, keys, sizeof keys / sizeof keys[0], r);
}

// The number after SRC and DST, which a blank must follow.
int leadingNumber(Cursor& c, int32_t& out) {
  // On success the cursor stands behind the blank, at the first key, where readFields() expects to
  // start.
  if (const int e = c.number(out)) return e;
  if (*c.p != ' ') return kTlSyntax;
  ++c.p;
  return 0;
}

int parseSource(Cursor c, QNTtlReply& r) {
  QNTtlReply::Source& s = r.source;
  if (const int e = leadingNumber(c, s.number)) return e;
  // CTRL and TXTO are listed so that lines with them are not refused as having an unknown key.
  const Key keys[] = {
      {"PSNM:", Field::text, s.name, sizeof s.name},   {"RTPE:", Field::rtpe, nullptr, 0},
      {"RTPA:", Field::address, nullptr, 0},           {"INGN:", Field::number, &s.inputGain, 0},
      {"LABL:", Field::text, s.label, sizeof s.label}, {"NCHN:", Field::number, &s.channels, 0},
      {"CTRL:", Field::ignoredText, nullptr, 0},       {"TXTO:", Field::ignoredNumber, nullptr, 0},
      {"RTPP:", Field::number, &s.packetTime, 0},
  };
  return readFields(c.p, keys, sizeof keys / sizeof keys[0], r);
}

int parseDestination(Cursor c, QNTtlReply& r) {
  QNTtlReply::Destination& d = r.destination;
  if (const int e = leadingNumber(c, d.number)) return e;
  const Key keys[] = {
      {"NAME:", Field::text, d.name, sizeof d.name},
      {"ADDR:", Field::address, nullptr, 0},
      {"INGN:", Field::number, &d.inputGain, 0},
      {"NCHN:", Field::number, &d.channels, 0},
  };
  return readFields(c.p, keys, sizeof keys / sizeof keys[0], r);
}

int parseGpoConfig(Cursor c, QNTtlReply& r) {
  QNTtlReply::GpoConfig& g = r.gpoConfig;
  // The port may be missing; g.port then keeps the zero from parseLine().
  if (*c.p >= '0' && *c.p <= '9') {
    if (const int e = leadingNumber(c, g.port)) return e;
  }
  const Key keys[] = {
      {"SRCA:", Field::text, g.source, sizeof g.source},
      {"NAME:", Field::text, g.name, sizeof g.name},
  };
  return readFields(c.p, keys, sizeof keys / sizeof keys[0], r);
}

// "ICH " or "OCH ": the kind of the input or the output form.
int channelKind(Cursor& c, QNTtlReply& r, int32_t inputKind) {
  if (c.take("ICH ")) {
    r.kind = inputKind;
  } else if (c.take("OCH ")) {
    // Relies on each output kind being numbered one above its input kind in QNTtlReply.
    r.kind = inputKind + 1;
  } else {
    return kTlUnknownKey;
  }
  return 0;
}

// "left:right" of a meter.
int meterPair(Cursor& c, int32_t& left, int32_t& right) {
  if (const int e = c.number(left)) return e;
  if (*c.p != ':') return kTlSyntax;
  ++c.p;
  return c.number(right);
}

int parseMeter(Cursor c, QNTtlReply& r) {
  if (const int e = channelKind(c, r, QNTtlReply::kMeterIn)) return e;
  QNTtlReply::Meter& m = r.meter;
  if (const int e = c.number(m.channel)) return e;
  // The take() below would also fail without the blank, but this test makes it a syntax error
  // instead of an unknown key.
  if (*c.p != ' ') return kTlSyntax;
  if (!c.take(" PEEK:")) return kTlUnknownKey;
  if (const int e = meterPair(c, m.peakLeft, m.peakRight)) return e;
  if (!c.take(" RMS:")) return kTlUnknownKey;
  return meterPair(c, m.rmsLeft, m.rmsRight);
}

int parseLevel(Cursor c, QNTtlReply& r) {
  if (const int e = channelKind(c, r, QNTtlReply::kLevelIn)) return e;
  QNTtlReply::Level& l = r.level;
  // "LVL ICH 2.R NO-CLIP" gives channel 2, side 1 and state -1. The NO- forms carry the negative
  // of the state they cancel.
  if (const int e = c.number(l.channel)) return e;
  if (*c.p != '.') return kTlSyntax;
  ++c.p;
  if (*c.p == 'L') {
    l.side = 0;
  } else if (*c.p == 'R') {
    l.side = 1;
  } else {
    return kTlBadSide;
  }
  ++c.p;
  if (c.take(" CLIP")) {
    l.state = 1;
  } else if (c.take(" LOW")) {
    l.state = 2;
  } else if (c.take(" NO-CLIP")) {
    l.state = -1;
  } else if (c.take(" NO-LOW")) {
    l.state = -2;
  } else {
    return kTlUnknownKey;
  }
  return 0;
}

int parsePins(Cursor c, QNTtlReply& r) {
  QNTtlReply::Pins& p = r.pins;
  // Every failure up to the blank is reported as kTlNoDigits, even when the number is good and
  // only the blank is missing.
  if (c.number(p.port) != 0 || *c.p != ' ') return kTlNoDigits;
  ++c.p;
  // Fewer than five letters are accepted; the missing pins keep zero letters and clear mask bits.
  for (int i = 0; i < 5 && c.p[i] != 0; ++i) {
    const char l = c.p[i];
    p.letters[i] = l;
    // The first letter is bit 0, as in setPins(). "hLhHx" gives highMask 0x0D, from h and H, and
    // levelMask 0x0A, from the capitals H and L.
    if (l == 'H' || l == 'h') p.highMask = static_cast<uint8_t>(p.highMask | (1u << i));
    if (l == 'H' || l == 'L') p.levelMask = static_cast<uint8_t>(p.levelMask | (1u << i));
  }
  return 0;
}

int parseError(Cursor c, QNTtlReply& r) {
  // A missing number does not fail the parse; the reply keeps its error kind with number 0.
  if (c.number(r.errorNumber) != 0) r.errorNumber = 0;
  return 0;
}

// For replies where the first word says enough; the rest of the line is not examined.
int parseNothing(Cursor, QNTtlReply&) { return 0; }

// One row of the dispatch table. The kind is stored before parse runs; the meter and level rows
// hold kNone because their parsers set the kind from ICH or OCH.
struct ReplyKind {
  const char* word;
  int32_t kind;
  int (*parse)(Cursor, QNTtlReply&);
};

// In the order the line's beginning is tested.
constexpr ReplyKind kReplyKinds[] = {
    {"VER ", QNTtlReply::kVersion, parseVersion},
    {"SRC ", QNTtlReply::kSource, parseSource},
    {"DST ", QNTtlReply::kDestination, parseDestination},
    {"ERROR ", QNTtlReply::kError, parseError},
    {"MTR ", QNTtlReply::kNone, parseMeter},
    {"LVL ", QNTtlReply::kNone, parseLevel},
    {"GPO ", QNTtlReply::kGpo, parsePins},
    {"GPI ", QNTtlReply::kGpi, parsePins},
    {"BEGIN", QNTtlReply::kBegin, parseNothing},
    {"END", QNTtlReply::kEnd, parseNothing},
    {"CFG GPO ", QNTtlReply::kGpoConfig, parseGpoConfig},
    {"SET ", QNTtlReply::kSet, parseNothing},
    {"IP ", QNTtlReply::kIp, parseNothing},
};

}  // namespace

// ---- driver ----

QNTtlDriverBase::QNTtlDriverBase()
    : batch_(new char[kBufferSize + 1]), receive_(new char[kBufferSize + 1]) {
  // Each buffer has one byte beyond kBufferSize, so the terminator fits even when it is full.
  batch_[0] = receive_[0] = 0;
}

QNTtlDriverBase::~QNTtlDriverBase() {
  delete[] batch_;
  delete[] receive_;
}

// Quotes, angle brackets, control characters and bytes outside ASCII become '_', since they could
// end the quoted value or the command line early. A UTF-8 letter of two bytes gives two '_'. Null
// gives an empty name, a long one is cut at kNameMax, and the result holds only until the next
// call.
const char* QNTtlDriverBase::cleanName(const char* name) {
  int n = 0;
  if (name != nullptr) {
    for (; n < kNameMax && name[n] != 0; ++n) {
      const char c = name[n];
      const bool plain = c >= 0x20 && c <= 0x7E && c != '"' && c != '<' && c != '>';
      gName[n] = plain ? c : '_';
    }
  }
  gName[n] = 0;
  return gName;
}

int QNTtlDriverBase::streamAddress(int stream, uint32_t& address) {
  address = 0;
  if (stream == 0) return 0;
  const uint32_t m = stream > 0 ? static_cast<uint32_t>(stream)
                                : static_cast<uint32_t>(-static_cast<int64_t>(stream)) | 0x10000u;
  const uint32_t block = m & 0xF0000u;
  // Of bits 16 to 19 the values 0, 1, 3 and 4 are accepted, and bit 15 must be clear. So 32767
  // passes and 32768 is refused.
  if (((m & 0xE0000u) != 0 && block != 0x40000u && block != 0x30000u) || (m & 0x8000u) != 0)
    return kTlBadStream;
  address = kStreamGroup | m;
  return 0;
}

// With a batch open, 0 means only that the text was stored. A command that does not fit is refused
// whole and the batch stays as it was. The copy includes the terminator, so the batch remains a
// valid string.
int QNTtlDriverBase::command(const char* text) {
  if (batchLength_ == 0) return sendLine(text);
  const int n = static_cast<int>(std::strlen(text));
  if (batchLength_ + n > kBatchLimit) return kTlFull;
  std::memcpy(batch_ + batchLength_, text, static_cast<size_t>(n) + 1);
  batchLength_ += n;
  return 0;
}

// The batch starts with its BEGIN line, so its length is at least 6 while it is open and zero can
// mean "no batch". A second call keeps the commands already collected.
void QNTtlDriverBase::beginBatch() {
  if (batchLength_ != 0) return;
  std::memcpy(batch_, "BEGIN\n", 7);
  batchLength_ = 6;
}

int QNTtlDriverBase::endBatch() {
  if (batchLength_ == 0) return 0;
  // On kTlFull the batch stays open with its commands.
  if (batchLength_ > kBatchSendLimit) return kTlFull;
  std::memcpy(batch_ + batchLength_, "EXE\n", 5);
  // The batch is closed before sending, so it does not stay open when sendLine() fails.
  batchLength_ = 0;
  return sendLine(batch_);
}

// ---- lines ----

char* QNTtlDriverBase::receiveSpace(int& freeCount) {
  // New bytes go directly behind those still unread, and the caller must report their number to
  // commitReceived(). Null means the buffer is full until nextLine() or dropLine() removes
  // something.
  freeCount = kBufferSize - receiveLength_;
  return freeCount > 0 ? receive_ + receiveLength_ : nullptr;
}

int QNTtlDriverBase::commitReceived(int count) {
  if (count < 0 || count > kBufferSize - receiveLength_) return kTlBadArgument;
  receiveLength_ += count;
  receive_[receiveLength_] = 0;
  if (discarding_) {
    // The rest of a dropped line: everything up to its end goes too.
    int end = 0;
    while (end < receiveLength_ && !isLineEnd(receive_[end])) ++end;
    // Only the text up to the first line end is removed; lines behind it stay for nextLine(),
    // which also skips the '\n' left from a "\r\n".
    if (end < receiveLength_) {
      discarding_ = false;
      consume(end + 1);
    } else {
      consume(receiveLength_);
    }
  }
  return 0;
}

void QNTtlDriverBase::consume(int count) {
  // memmove, because the remaining bytes overlap their new place. count must not exceed
  // receiveLength_.
  std::memmove(receive_, receive_ + count, static_cast<size_t>(receiveLength_ - count));
  receiveLength_ -= count;
  receive_[receiveLength_] = 0;
}

int QNTtlDriverBase::nextLine(char* out, int size) {
  if (out == nullptr || size < 2) return kTlBadArgument;
  if (receiveLength_ == 0) return 0;
  int start = 0;
  // Skipping blanks and line ends here means that an empty line is never returned, so a result of
  // 0 can only mean that no whole line is there yet.
  while (start < receiveLength_ &&
         (receive_[start] == ' ' || receive_[start] == '\t' || isLineEnd(receive_[start])))
    ++start;
  int end = start;
  while (end < receiveLength_ && !isLineEnd(receive_[end])) ++end;
  // An unfinished line stays in the buffer until later bytes complete it.
  if (end == receiveLength_) return 0;
  const int length = end - start;
  // The line is not removed, so the caller can try again with more space or call dropLine().
  // Without either, each call with this size returns the same error.
  if (length >= size) return kTlTooLong;
  std::memcpy(out, receive_ + start, static_cast<size_t>(length));
  out[length] = 0;
  consume(end + 1);
  return length;
}

void QNTtlDriverBase::dropLine() {
  int end = 0;
  while (end < receiveLength_ && isLineEnd(receive_[end])) ++end;
  while (end < receiveLength_ && !isLineEnd(receive_[end])) ++end;
  // Leading line ends were passed over first, so the call drops a line with text and not just the
  // '\n' left from the line before.
  if (end < receiveLength_) {
    consume(end + 1);
  } else {
    consume(receiveLength_);
    // The end of the line has not arrived, so commitReceived() must remove the rest when it does;
    // otherwise the tail would be taken for a new line.
    discarding_ = true;
  }
}

int QNTtlDriverBase::parseLine(QNTtlReply& reply, const char* line) {
  // Done before the null test, so the reply is cleared in every case and the parsers can leave
  // absent fields alone.
  std::memset(&reply, 0, sizeof reply);
  if (line == nullptr) return kTlBadArgument;
  int result = kTlUnknownReply;
  for (const ReplyKind& k : kReplyKinds) {
    Cursor c{line};
    if (!c.take(k.word)) continue;
    reply.kind = k.kind;
    result = k.parse(c, reply);
    break;
  }
  // A failed parse may have filled some fields. They are all cleared, and only the kind, as far as
  // it was known, and the line, cut to errorLine's size, are kept.
  if (result != 0) {
    const int32_t kind = reply.kind;
    std::memset(&reply, 0, sizeof reply);
    reply.kind = kind;
    std::snprintf(reply.errorLine, sizeof reply.errorLine, "%s", line);
  }
  return result;
}

// ---- commands ----

int QNTtlDriverBase::login(const char* name) {
  if (name == nullptr || *name == 0) return command("LOGIN\n");
  // A longer name is refused rather than cut, unlike names that go through cleanName().
  if (std::strlen(name) > kLoginNameMax) return kTlTooLong;
  char text[kCommandMax];
  std::snprintf(text, sizeof text, "LOGIN %s\n", name);
  return command(text);
}

int QNTtlDriverBase::queryVersion() { return command("VER\n"); }
int QNTtlDriverBase::querySources() { return command("SRC\n"); }
int QNTtlDriverBase::queryDestinations() { return command("DST\n"); }
int QNTtlDriverBase::querySettings() { return command("SET\n"); }
int QNTtlDriverBase::queryMeters() { return command("MTR\n"); }
int QNTtlDriverBase::save() { return command("SAVE\n"); }
int QNTtlDriverBase::queryGpoConfig() { return command("CFG GPO\n"); }

int QNTtlDriverBase::setNicAddress(uint32_t address) {
  char a[16], text[kCommandMax];
  dotted(address, a);
  std::snprintf(text, sizeof text, "SET NIC_IPADDR:\"%s\"\n", a);
  return command(text);
}

int QNTtlDriverBase::sourceCommand(int n, const char* name, int stream, const char* tail) {
  if (n < 1) return kTlBadNumber;
  // clean points into the shared name buffer, so nothing before the snprintf below may call
  // cleanName() again.
  const char* clean = cleanName(name);
  // A name may be missing only with stream 0, which is sent as RTPE:0 with address 0.0.0.0.
  if (*clean == 0 && stream != 0) return kTlSourceWithoutName;
  uint32_t address = 0;
  if (const int e = streamAddress(stream, address)) return e;
  char a[16], text[kCommandMax];
  dotted(address, a);
  std::snprintf(text, sizeof text, "SRC %d PSNM:\"%s\" RTPE:%d RTPA:\"%s\" %s\n", n, clean,
                stream != 0 ? 1 : 0, a, tail);
  return command(text);
}

int QNTtlDriverBase::setSource(int n, const char* name, int stream, int rtpp, int gain) {
  char tail[96];
  // At most 47 characters, with two numbers of 11 characters each, so 96 bytes are enough.
  std::snprintf(tail, sizeof tail, "NCHN:2 INGN:%d SHAB:%d RTPP:%d", gain, 0, rtpp);
  return sourceCommand(n, name, stream, tail);
}

int QNTtlDriverBase::setSource8(int n, const char* name, int stream, int gain) {
  char tail[96];
  std::snprintf(tail, sizeof tail, "NCHN:8 INGN:%d SHAB:%d", gain, 0);
  return sourceCommand(n, name, stream, tail);
}

// The callers have already checked n and derived the address. An empty name is sent as NAME:"",
// which, unlike for a source, is allowed with a stream.
int QNTtlDriverBase::destinationCommand(int n, const char* name, uint32_t address, int channels,
                                        int gain) {
  char a[16], text[kCommandMax];
  dotted(address, a);
  std::snprintf(text, sizeof text, "DST %d NAME:\"%s\" INGN:%d ADDR:\"%s\" NCHN:%d\n", n,
                cleanName(name), gain, a, channels);
  return command(text);
}

int QNTtlDriverBase::setDestination(int n, const char* name, int stream, int gain) {
  if (n < 1) return kTlBadNumber;
  uint32_t address = 0;
  if (const int e = streamAddress(stream, address)) return e;
  return destinationCommand(n, name, address, 2, gain);
}

int QNTtlDriverBase::setDestination8(int n, const char* name, int stream, int gain) {
  if (n < 1) return kTlBadNumber;
  // Must be tested here, because streamAddress() accepts negative numbers and would move them to
  // the 0x10000 block.
  if (stream < 0) return kTlBadStream;
  uint32_t address = 0;
  if (const int e = streamAddress(stream, address)) return e;
  return destinationCommand(n, name, address, 8, gain);
}

// The DST line carries only the gain, so the caller need not know the destination's name or
// address.
int QNTtlDriverBase::setOutputGain(int n, int gain) {
  if (n < 1) return kTlBadNumber;
  char text[kCommandMax];
  std::snprintf(text, sizeof text, "DST %d OUGN:%d\n", n, gain);
  return command(text);
}

int QNTtlDriverBase::setGpioCounts(int gpi, int gpo) {
  if (gpi < 0 || gpo < 0) return kTlBadArgument;
  char text[kCommandMax];
  std::snprintf(text, sizeof text, "SET NGPI:%d NGPO:%d\n", gpi, gpo);
  return command(text);
}

int QNTtlDriverBase::addGpio(bool add) {
  // If the GPI command fails, the GPO one is not issued. If the second fails, the first is not
  // taken back.
  if (const int e = command(add ? "ADD GPI\n" : "DEL GPI\n")) return e;
  return command(add ? "ADD GPO\n" : "DEL GPO\n");
}

int QNTtlDriverBase::setGpoSourceAddr(int port, uint32_t address, int channel, const char* name) {
  if (port < 1 || (address != 0 && channel < 1)) return kTlBadNumber;
  if (address == 0) channel = 0;
  char a[16], text[kCommandMax];
  dotted(address, a);
  const char* clean = cleanName(name);
  // Without a name the NAME field is left out, not sent empty.
  if (*clean == 0) {
    std::snprintf(text, sizeof text, "CFG GPO %d SRCA:\"%s/%d\"\n", port, a, channel);
  } else {
    std::snprintf(text, sizeof text, "CFG GPO %d SRCA:\"%s/%d\" NAME:\"%s\"\n", port, a, channel,
                  clean);
  }
  return command(text);
}

int QNTtlDriverBase::setGpoSourceNumber(int port, uint32_t number, const char* name) {
  if (port < 1 || number > kGpioSourceNumberMax) return kTlBadNumber;
  char text[kCommandMax];
  const char* clean = cleanName(name);
  if (*clean == 0) {
    std::snprintf(text, sizeof text, "CFG GPO %d SRCA:\"%u\"\n", port, number);
  } else {
    std::snprintf(text, sizeof text, "CFG GPO %d SRCA:\"%u\" NAME:\"%s\"\n", port, number, clean);
  }
  return command(text);
}

int QNTtlDriverBase::setGpoSource(int port, const char* source, const char* name) {
  if (source == nullptr || *source == 0) return setGpoSourceAddr(port, 0, 0, name);
  uint32_t number = 0;
  bool digitsOnly = true;
  for (const char* p = source; *p; ++p) digitsOnly = digitsOnly && *p >= '0' && *p <= '9';
  if (digitsOnly) {
    // Too large a number still names a source number: the range check refuses it.
    if (!wholeNumber(source, 0xFFFFFFFFu, number)) number = 0xFFFFFFFFu;
    return setGpoSourceNumber(port, number, name);
  }
  const size_t length = std::strlen(source);
  const char* slash = std::strchr(source, '/');
  if (length > kGpioSourceTextMax || slash == nullptr || slash[1] == 0) return kTlBadGpioSource;
  char address[kGpioSourceTextMax + 1];
  std::memcpy(address, source, static_cast<size_t>(slash - source));
  address[slash - source] = 0;
  const uint32_t value = parseDotted(address);
  uint32_t channel = 0;
  // The limit keeps the channel within int for the cast. Channel 0 passes here, but
  // setGpoSourceAddr() refuses it unless the address is 0.
  if (value == INADDR_NONE || !wholeNumber(slash + 1, 0x7FFFFFFFu, channel))
    return kTlBadGpioSource;
  return setGpoSourceAddr(port, value, static_cast<int>(channel), name);
}

int QNTtlDriverBase::setPins(const char* kind, int port, uint32_t values, uint32_t mask,
                             int duration) {
  if (port < 1) return kTlBadNumber;
  char pins[6];
  for (int i = 0; i < 5; ++i) {
    const uint32_t bit = 1u << i;
    // Pins outside the mask are sent as 'x', whatever their value bit is. Values 0x05 with mask
    // 0x07 give "HLHxx".
    pins[i] = (mask & bit) == 0 ? 'x' : ((values & bit) != 0 ? 'H' : 'L');
  }
  pins[5] = 0;
  char text[kCommandMax];
  // A duration below 1 leaves the DURATION field out.
  if (duration >= 1) {
    std::snprintf(text, sizeof text, "%s %d %s DURATION:%d\n", kind, port, pins, duration);
  } else {
    std::snprintf(text, sizeof text, "%s %d %s\n", kind, port, pins);
  }
  return command(text);
}

int QNTtlDriverBase::setPin(const char* kind, int port, int index, bool level, int duration) {
  if (port < 1) return kTlBadNumber;
  if (index < 0 || index > 4) return kTlBadPin;
  const uint32_t bit = 1u << index;
  // The mask has only this pin's bit, so the other four go out as 'x'. Index 2 with level true
  // gives "xxHxx".
  return setPins(kind, port, level ? bit : 0, bit, duration);
}

int QNTtlDriverBase::setLevelWatch(const char* kind, int channel, int clipLevel, int clipTime,
                                   int lowLevel, int lowTime) {
  constexpr int kClipOff = 1, kLowOff = -9999;
  if (channel < 1) return kTlBadNumber;
  // A time below 1 turns that watch off: its level is replaced by the off value and its time by 0.
  // Otherwise a level above 0 is lowered to 0, so a clip level of 1 can only mean off. Clip level
  // 5 with time 200 and a low time of 0 gives CLIP.LEVEL:0 CLIP.TIME:200 LOW.LEVEL:-9999
  // LOW.TIME:0.
  if (clipTime < 1) {
    clipLevel = kClipOff;
    clipTime = 0;
  } else if (clipLevel > 0) {
    clipLevel = 0;
  }
  if (lowTime < 1) {
    lowLevel = kLowOff;
    lowTime = 0;
  } else if (lowLevel > 0) {
    lowLevel = 0;
  }
  char text[kCommandMax];
  std::snprintf(text, sizeof text,
                "LVL %s %d CLIP.LEVEL:%d CLIP.TIME:%d LOW.LEVEL:%d LOW.TIME:%d\n", kind, channel,
                clipLevel, clipTime, lowLevel, lowTime);
  return command(text);
}
