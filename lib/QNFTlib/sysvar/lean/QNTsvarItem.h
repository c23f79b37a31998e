// One wire item read into a plain record, for processes that switch on the ids of a
// received message themselves instead of keeping variables. The block pointer points
// into the message that was read and is valid only while that message is.
#pragma once

#include <cstdint>
#include <cstring>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/sysvar/lean/QNTsvarManager.h"
#include "QNFTlib/sysvar/lean/QNTsvarText.h"

namespace lean::tmpl {

template <class Str>
class QNTsvarItem {
 public:
  uint32_t uValue = 0;
  int32_t lValue = 0;
  Str text;
  const uint8_t* block = nullptr;
  int32_t blockLength = 0;
  int32_t id = -1;
  int32_t type = -1;

  // Reads one whole item: its id, or -1 with type -1 for an unknown type letter or an
  // item cut short before or inside its value. A block shorter than its length is
  // kept (pointer and length) but getBlock refuses it.
  int read(QNTudpcommMsg& msg) {
    clear();
    uint32_t word = 0;
    if (msg.getU32(word)) id = static_cast<int32_t>(word);
    if (msg.getU32(word)) type = static_cast<int32_t>(word);
    if (!readValue(msg)) {
      type = -1;
      return -1;
    }
    return id;
  }

  // Whether a block item's bytes all lay inside the message it was read from.
  bool blockComplete() const { return complete_; }

  // 1 and size bytes copied to out when the item is a whole block of that size.
  int getBlock(int size, void* out) const {
    if (type != static_cast<int32_t>(kTypeBlock) || blockLength != size || !complete_) return 0;
    if (size > 0) std::memcpy(out, block, static_cast<size_t>(size));
    return 1;
  }

 private:
  void clear() {
    uValue = 0;
    lValue = 0;
    text = Str();
    block = nullptr;
    blockLength = 0;
    id = -1;
    type = -1;
    complete_ = false;
  }

  bool readValue(QNTudpcommMsg& msg) {
    switch (static_cast<uint32_t>(type)) {
      case kTypeBlock: return readBlock(msg);
      case kTypeSigned: return msg.getI32(lValue);
      case kTypeUnsigned: return msg.getU32(uValue);
      case kTypeString:
        if (readText(msg, text)) return true;
        msg.skip(msg.remaining());  // an unterminated text ends the message
        return false;
      default: return false;
    }
  }

  bool readBlock(QNTudpcommMsg& msg) {
    if (!msg.getI32(blockLength)) return false;
    block = msg.getBlockPtr(0);
    complete_ = blockLength >= 0 && msg.remaining() >= blockLength;
    if (blockLength > 0) msg.skip(blockLength);
    return true;
  }

  bool complete_ = false;
};

}  // namespace lean::tmpl
