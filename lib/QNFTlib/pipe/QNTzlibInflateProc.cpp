/*
 * Unwraps and inflates a compressed stream piece by piece. init picks the starting state and must
 * come before process, which then dispatches on state_: a zlib stream goes from body to finished,
 * while a gzip member passes through header, body and trailer. Progress is kept in the fields, so
 * the input may break off at any byte and go on in the next call.
 */
#include "QNFTlib/pipe/QNTzlibInflateProc.h"

#include <cstring>

#include "QNFTlib/pipe/QNTpipeErrors.h"

namespace {

constexpr uint8_t kId1 = 0x1F, kId2 = 0x8B, kDeflate = 8;
constexpr uint8_t kFlagHeaderCrc = 0x02, kFlagExtra = 0x04, kFlagName = 0x08, kFlagComment = 0x10;
constexpr uint8_t kFlagsReserved = 0xE0;
constexpr int kFixedLength = 10;
constexpr int kTrailerLength = 8;

// The casts come before the shifts, as a byte of 0x80 or more shifted by 24 would overflow int.
// The bytes 78 56 34 12 give 0x12345678.
uint32_t littleEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

QNTzlibInflateProc::QNTzlibInflateProc() { std::memset(&stream_, 0, sizeof stream_); }

QNTzlibInflateProc::~QNTzlibInflateProc() { endStream(); }

void QNTzlibInflateProc::endStream() {
  // A state above kNone means that zlib holds memory for stream_, so inflateEnd runs once for each
  // successful init.
  if (state_ > kNone) inflateEnd(&stream_);
  state_ = kNone;
}

int32_t QNTzlibInflateProc::init(int mode) {
  endStream();
  // Zeroed allocator fields make zlib use its own allocation functions.
  std::memset(&stream_, 0, sizeof stream_);
  if (mode != kZlib && mode != kGzip) return QNNpipeError::kInflateBadMode;
  // Negative window bits select raw deflate, as the gzip header and trailer are read here and not
  // by zlib.
  const int r = mode == kZlib ? inflateInit(&stream_) : inflateInit2(&stream_, -MAX_WBITS);
  if (r != Z_OK) return QNNpipeError::kInflateInitFailed;
  state_ = mode == kZlib ? kZlibBody : kGzipHeader;
  size_ = -1;
  forward = true;
  inflated_ = 0;
  crc_ = crc32(0L, Z_NULL, 0);
  headerPart_ = kFixed;
  headerCount_ = 0;
  flags_ = 0;
  extraLength_ = 0;
  trailerHave_ = 0;
  return 0;
}

int32_t QNTzlibInflateProc::process(QNTpipeSrc& in, QNTpipeDst& out) {
  switch (state_) {
    case kNone: return QNNpipeError::kInflateNotInit;
    case kFinished: return in.sourceLen() == 0 ? 0 : QNNpipeError::kInflateAfterEnd;
    case kGzipTrailer: return readTrailer(in);
    case kGzipHeader:
      if (int32_t r = readHeader(in); r < 0) return r;
      // Body bytes that follow the header in the same input are inflated at once.
      return state_ == kGzipHeader ? 0 : inflateBody(in, out);
    case kZlibBody:
    case kGzipBody: return inflateBody(in, out);
    default: return QNNpipeError::kInflateBadState;
  }
}

// Falls through to the next part whose flag is set. With flags_ at 0x18 the order is kFixed,
// kName, kComment, kDone.
QNTzlibInflateProc::HeaderPart QNTzlibInflateProc::partAfter(HeaderPart part) const {
  switch (part) {
    case kFixed:
      if (flags_ & kFlagExtra) return kExtraLength;
      [[fallthrough]];
    case kExtraLength:
    case kExtra:
      if (flags_ & kFlagName) return kName;
      [[fallthrough]];
    case kName:
      if (flags_ & kFlagComment) return kComment;
      [[fallthrough]];
    case kComment:
      if (flags_ & kFlagHeaderCrc) return kHeaderCrc;
      [[fallthrough]];
    default: return kDone;
  }
}

int32_t QNTzlibInflateProc::fixedByte(uint8_t c) {
  const int at = headerCount_++;
  if ((at == 0 && c != kId1) || (at == 1 && c != kId2) || (at == 2 && c != kDeflate)) {
    return QNNpipeError::kInflateBadHeader;
  }
  if (at == 3) {
    if (c & kFlagsReserved) return QNNpipeError::kInflateBadHeader;
    flags_ = c;
  }
  return headerCount_ == kFixedLength ? 1 : 0;
}

// 1 when the byte ends the current part of the header, 0 when more belong to it.
int32_t QNTzlibInflateProc::headerByte(uint8_t c) {
  switch (headerPart_) {
    case kFixed: return fixedByte(c);
    case kExtraLength:
      // The low byte comes first: 05 then 01 give 261.
      extraLength_ |= static_cast<uint32_t>(c) << (8 * headerCount_);
      if (++headerCount_ < 2) return 0;
      // An extra field of length 0 must end here, since kExtra counts from 1 and would never match
      // 0.
      if (extraLength_ == 0) return 1;
      // The part is changed here and 0 returned, because partAfter would go from kExtraLength
      // straight past the extra bytes.
      headerPart_ = kExtra;
      headerCount_ = 0;
      return 0;
    case kExtra: return static_cast<uint32_t>(++headerCount_) == extraLength_ ? 1 : 0;
    case kName:
    case kComment: return c == 0 ? 1 : 0;
    case kHeaderCrc: return ++headerCount_ == 2 ? 1 : 0;
    default: return 1;
  }
}

int32_t QNTzlibInflateProc::readHeader(QNTpipeSrc& in) {
  const uint8_t* p = in.sourcePtr();
  const int32_t a = in.sourceLen();
  int32_t used = 0;
  while (used < a && headerPart_ != kDone) {
    const int32_t r = headerByte(p[used++]);
    if (r < 0) return r;
    if (r == 1) {
      headerPart_ = partAfter(headerPart_);
      headerCount_ = 0;
    }
  }
  in.sourceRead(used);
  if (headerPart_ == kDone) state_ = kGzipBody;
  return 0;
}

int32_t QNTzlibInflateProc::inflateBody(QNTpipeSrc& in, QNTpipeDst& out) {
  const int32_t a = in.sourceLen();
  // Without input or room, inflate could return Z_BUF_ERROR, which the check below would report as
  // kInflateError.
  if (a == 0) return 0;
  uint8_t* dst = out.destPtr();
  if (dst == nullptr) return QNNpipeError::kInflateNoOutput;
  const int32_t room = out.destLen();
  // A full output is drained by the next stage later in the same step.
  if (room == 0) return 0;
  stream_.next_in = const_cast<Bytef*>(in.sourcePtr());
  stream_.avail_in = static_cast<uInt>(a);
  stream_.next_out = dst;
  stream_.avail_out = static_cast<uInt>(room);
  const int r = inflate(&stream_, Z_NO_FLUSH);
  if (r != Z_OK && r != Z_STREAM_END) return QNNpipeError::kInflateError;
  const int32_t taken = a - static_cast<int32_t>(stream_.avail_in);
  const int32_t produced = room - static_cast<int32_t>(stream_.avail_out);
  inflated_ += static_cast<uint64_t>(produced);
  // The CRC is taken from the output space before destWritten, so it also covers bytes that are
  // dropped.
  if (state_ == kGzipBody) crc_ = crc32(crc_, dst, static_cast<uInt>(produced));
  in.sourceRead(taken);
  if (forward) out.destWritten(produced);
  if (r == Z_STREAM_END) state_ = state_ == kGzipBody ? kGzipTrailer : kFinished;
  return produced;
}

int32_t QNTzlibInflateProc::readTrailer(QNTpipeSrc& in) {
  const int32_t a = in.sourceLen();
  // The trailer may come in pieces, say 3 bytes and then 5. More than the missing bytes means that
  // something follows the member.
  if (a > kTrailerLength - trailerHave_) return QNNpipeError::kInflateAfterEnd;
  std::memcpy(trailer_ + trailerHave_, in.sourcePtr(), static_cast<size_t>(a));
  trailerHave_ += a;
  in.sourceRead(a);
  if (trailerHave_ < kTrailerLength) return 0;
  const uint32_t length = littleEndian32(trailer_ + 4);
  // Only the low 32 bits of the count are compared: 5 GiB inflated must match a length field of
  // 1073741824.
  if (littleEndian32(trailer_) != static_cast<uint32_t>(crc_) ||
      length != static_cast<uint32_t>(inflated_)) {
    return QNNpipeError::kInflateBadCheck;
  }
  size_ = length;
  state_ = kFinished;
  return 0;
}
