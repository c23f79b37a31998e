/*
 * Splits a tar stream into header, data and padding with a small state machine. Each process call
 * handles one phase and takes no more than that phase needs, so the caller can read the new header
 * and set selected before any data passes. count_ is the progress within the current phase and
 * returns to 0 at each change. Once the end mark is seen, everything that follows is swallowed.
 */
#include "QNFTlib/pipe/QNTtarDecoderProc.h"

#include <algorithm>
#include <cstring>

#include "QNFTlib/pipe/QNTpipeErrors.h"

namespace {

// Offsets and widths of the header fields.
constexpr int kName = 0, kNameLen = 100;
constexpr int kMode = 100, kUid = 108, kGid = 116, kIdLen = 8;
constexpr int kSize = 124, kMtime = 136, kLongLen = 12;
constexpr int kChecksum = 148, kChecksumLen = 8;
constexpr int kType = 156;
constexpr int kLink = 157, kLinkLen = 100;
constexpr int kMagic = 257;
constexpr int kUser = 265, kGroup = 297, kOwnerLen = 32;
constexpr int kDevMajor = 329, kDevMinor = 337;
constexpr int kRest = 345, kRestLen = 32;
constexpr char kOldGnuMagic[] = "ustar ";

bool hasNul(const uint8_t* field, int len) {
  return std::memchr(field, 0, static_cast<size_t>(len)) != nullptr;
}

// An octal field: digits in all bytes but the last, which is NUL.
int32_t readOctal(const uint8_t* field, int len, uint64_t* value) {
  if (field[0] >= 0x80) return QNNpipeError::kTarNumberHigh;
  uint64_t v = 0;
  for (int i = 0; i < len - 1; ++i) {
    if (field[i] < '0' || field[i] > '7') return QNNpipeError::kTarNumberDigit;
    // The longest field has eleven digits, or 33 bits, so v cannot overflow. The digits
    // 00000001750 give 1000.
    v = v * 8 + (field[i] - '0');
  }
  if (field[len - 1] != 0) return QNNpipeError::kTarNumberEnd;
  if (value != nullptr) *value = v;
  return 0;
}

// Takes six digits and a NUL and does not look at the eighth byte of the field, unlike readOctal,
// which wants digits up to the last byte.
int32_t checkChecksum(const uint8_t* h) {
  uint64_t expected = 0;
  for (int i = 0; i < 6; ++i) {
    const uint8_t c = h[kChecksum + i];
    if (c >= 0x80) return QNNpipeError::kTarNumberHigh;
    if (c < '0' || c > '7') return QNNpipeError::kTarNumberDigit;
    expected = expected * 8 + (c - '0');
  }
  if (h[kChecksum + 6] != 0) return QNNpipeError::kTarNumberEnd;
  uint64_t sum = 0;
  for (int i = 0; i < QNTtarDecoderProc::kBlockSize; ++i) {
    // The sum is defined with the checksum field read as eight spaces, because its value is not
    // known while the sum is made.
    sum += (i >= kChecksum && i < kChecksum + kChecksumLen) ? 0x20 : h[i];
  }
  return sum == expected ? 0 : QNNpipeError::kTarBadChecksum;
}

int32_t checkOldGnuFields(const uint8_t* h) {
  if (!hasNul(h + kUser, kOwnerLen) || !hasNul(h + kGroup, kOwnerLen))
    return QNNpipeError::kTarUnterminated;
  for (int at : {kDevMajor, kDevMinor}) {
    // A device field that starts with NUL counts as empty.
    if (h[at] == 0) continue;
    if (int32_t r = readOctal(h + at, kIdLen, nullptr); r < 0) return r;
  }
  return hasNul(h + kRest, kRestLen) ? 0 : QNNpipeError::kTarUnterminated;
}

}  // namespace

void QNTtarDecoderProc::reset() {
  state_ = kHeader;
  count_ = 0;
  selected = false;
  newHeader_ = nullptr;
}

const uint8_t* QNTtarDecoderProc::takeNewHeader() {
  const uint8_t* h = newHeader_;
  newHeader_ = nullptr;
  return h;
}

int32_t QNTtarDecoderProc::examineHeader() {
  const uint8_t* h = header_;
  // An empty name is accepted only in a block of zeros, and one such block is enough to end the
  // archive.
  if (h[kName] == 0) {
    return std::all_of(h, h + kBlockSize, [](uint8_t c) { return c == 0; })
               ? 1
               : QNNpipeError::kTarBadHeader;
  }
  if (int32_t r = checkChecksum(h); r < 0) return r;
  if (!hasNul(h + kName, kNameLen)) return QNNpipeError::kTarUnterminated;
  for (int at : {kMode, kUid, kGid}) {
    if (int32_t r = readOctal(h + at, kIdLen, nullptr); r < 0) return r;
  }
  uint64_t size = 0;
  if (int32_t r = readOctal(h + kSize, kLongLen, &size); r < 0) return r;
  if (int32_t r = readOctal(h + kMtime, kLongLen, nullptr); r < 0) return r;
  if (h[kType] != 0 && (h[kType] < '0' || h[kType] > '6')) return QNNpipeError::kTarBadType;
  if (!hasNul(h + kLink, kLinkLen)) return QNNpipeError::kTarUnterminated;
  if (std::memcmp(h + kMagic, kOldGnuMagic, 6) == 0) {
    if (int32_t r = checkOldGnuFields(h); r < 0) return r;
  }
  // Set only after every check has passed. A size of 1000 puts 488 bytes in the last block and so
  // gives a padding of 24.
  size_ = size;
  padding_ = size % kBlockSize == 0 ? 0 : kBlockSize - size % kBlockSize;
  return 0;
}

int32_t QNTtarDecoderProc::collectHeader(QNTpipeSrc& in, int32_t a) {
  const int32_t k = std::min<int32_t>(a, static_cast<int32_t>(kBlockSize - count_));
  std::memcpy(header_ + count_, in.sourcePtr(), static_cast<size_t>(k));
  count_ += static_cast<uint64_t>(k);
  if (count_ == kBlockSize) {
    const int32_t r = examineHeader();
    // A refused header leaves count_ at 512, so another call copies nothing and returns the same
    // error.
    if (r < 0) return r;
    if (r == 1) {
      state_ = kEnd;
    } else {
      state_ = kData;
      // This points into header_, which the next header overwrites, so it must be used before
      // then.
      newHeader_ = header_;
    }
    count_ = 0;
  }
  in.sourceRead(k);
  return k;
}

int32_t QNTtarDecoderProc::passData(QNTpipeSrc& in, QNTpipeDst& out, int32_t a) {
  // For a member of size 0 this is 0, and the state moves on to kPadding without taking a byte.
  int32_t n = static_cast<int32_t>(std::min<uint64_t>(static_cast<uint64_t>(a), size_ - count_));
  if (selected) {
    // Only selected data has to wait for room in the output.
    n = std::min(n, out.destLen());
    std::memcpy(out.destPtr(), in.sourcePtr(), static_cast<size_t>(n));
    out.destWritten(n);
  }
  count_ += static_cast<uint64_t>(n);
  if (count_ >= size_) {
    state_ = kPadding;
    count_ = 0;
    selected = false;
  }
  in.sourceRead(n);
  return n;
}

int32_t QNTtarDecoderProc::skipPadding(QNTpipeSrc& in, int32_t a) {
  int32_t n = a;
  // With a padding of 24 and 10 bytes already skipped, 100 more give n = 14 and leave 86 for the
  // next header.
  if (count_ + static_cast<uint64_t>(a) >= padding_) {
    n = static_cast<int32_t>(padding_ - count_);
    state_ = kHeader;
    count_ = 0;
  } else {
    count_ += static_cast<uint64_t>(a);
  }
  in.sourceRead(n);
  return n;
}

int32_t QNTtarDecoderProc::process(QNTpipeSrc& in, QNTpipeDst& out) {
  const int32_t a = in.sourceLen();
  if (a == 0) return 0;
  switch (state_) {
    case kHeader: return collectHeader(in, a);
    case kData: return passData(in, out, a);
    case kPadding: return skipPadding(in, a);
    case kEnd:
      count_ += static_cast<uint64_t>(a);
      in.sourceRead(a);
      return a;
    default: return QNNpipeError::kTarBadState;
  }
}
