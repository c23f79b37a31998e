// A pipe stage that walks the 512-byte blocks of a tar archive as it streams past and
// passes on the data of the member the caller has selected; the data of every other
// member is dropped. Between two steps the caller asks takeNewHeader() which member
// begins and sets `selected` to have its data written to the output. Checks every
// header (checksum, numeric fields, terminated names) and stops the chain at the first
// bad one. Not a tar writer, and it knows nothing of long names or pax records (their
// type flags are refused).
#pragma once

#include <cstdint>

#include "QNFTlib/pipe/QNTpipeProcessor.h"

class QNTtarDecoderProc : public QNTpipeProcessor {
 public:
  static constexpr int kBlockSize = 512;
  enum State : int32_t { kHeader = 0, kData = 1, kPadding = 2, kEnd = 3 };

  QNTtarDecoderProc() = default;

  // The values of a fresh decoder again, for a new archive.
  void reset();
  // The header block of the member whose data begins now, once; null otherwise.
  const uint8_t* takeNewHeader();
  // The bytes taken from in, or a negative code.
  [[nodiscard]] int32_t process(QNTpipeSrc& in, QNTpipeDst& out) override;

  // Set by the caller between two steps, after takeNewHeader named the wanted member;
  // cleared when the member's data ends.
  bool selected = false;

  int32_t state() const { return state_; }
  uint64_t memberSize() const { return size_; }
  uint64_t padding() const { return padding_; }
  // The header's name field, which the header check has found NUL-terminated.
  static const char* memberName(const uint8_t* header) {
    return reinterpret_cast<const char*>(header);
  }

 private:
  int32_t collectHeader(QNTpipeSrc& in, int32_t a);
  int32_t passData(QNTpipeSrc& in, QNTpipeDst& out, int32_t a);
  int32_t skipPadding(QNTpipeSrc& in, int32_t a);
  // 0 accepted, 1 end mark, or a negative code.
  [[nodiscard]] int32_t examineHeader();

  int32_t state_ = kHeader;
  uint64_t count_ = 0;
  uint8_t header_[kBlockSize] = {};
  uint64_t size_ = 0;
  uint64_t padding_ = 0;
  const uint8_t* newHeader_ = nullptr;
};
