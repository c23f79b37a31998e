// The phonebook file (Serial3 records) read from memory: the reader must stay inside
// the input and allocate no more than it holds whatever the items announce, the list
// must keep its peers and aliases unique, and what it kept must come back unchanged
// from the records it writes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "QNFTlib/containers/QNTbyteArray.h"
#include "QNFTlib/files/QNTreadSer3buf.h"
#include "QNFTlib/files/QNTwriteSer3buf.h"
#include "app/common/BuddyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  QNTreadSer3buf in(data, static_cast<int32_t>(size));
  BuddyList list;
  list.readSerial3(in);
  for (int i = 0; i < list.count(); ++i) {
    for (int j = i + 1; j < list.count(); ++j) {
      if (Buddy::samePeer(*list.at(i), *list.at(j)) || list.at(i)->nickname == list.at(j)->nickname)
        std::abort();
    }
  }

  QNTbyteArray bytes;
  QNTwriteSer3buf out(bytes);
  if (list.writeSerial3(out) != 0) std::abort();
  QNTreadSer3buf back(bytes.data(), bytes.length());
  BuddyList again;
  if (again.readSerial3(back) != 0 || again.count() != list.count()) std::abort();
  for (int i = 0; i < list.count(); ++i) {
    const Buddy& a = *list.at(i);
    const Buddy& b = *again.at(i);
    if (!(a.name == b.name) || !(a.group == b.group) || !(a.nickname == b.nickname) ||
        !(a.groupPassword == b.groupPassword) || a.protocol != b.protocol || a.panic != b.panic ||
        a.redial != b.redial || a.codecMode != b.codecMode || a.minBitrate != b.minBitrate ||
        a.maxBitrate != b.maxBitrate || a.minDecoderBuffer != b.minDecoderBuffer ||
        a.maxDecoderBuffer != b.maxDecoderBuffer) {
      std::abort();
    }
  }
  return 0;
}
