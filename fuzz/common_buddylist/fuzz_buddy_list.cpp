// A received phonebook (message 25) and the same bytes as a version-2 phonebook file:
// decoding must stay inside the input whatever the entries claim, the list must keep
// its peers and aliases unique, and what it kept must come back unchanged from the
// body it writes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "app/common/BuddyList.h"

namespace {

void checkUnique(const BuddyList& list) {
  for (int i = 0; i < list.count(); ++i) {
    for (int j = i + 1; j < list.count(); ++j) {
      if (Buddy::samePeer(*list.at(i), *list.at(j)) || list.at(i)->nickname == list.at(j)->nickname)
        std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > QNTudpcommMsg::kMaxPayload) return 0;
  QNTudpcommMsg msg(0, 16);
  if (size > 0) msg.setPayload(data, static_cast<int>(size));
  BuddyList list;
  list.decode(msg);
  if (msg.readPos() > msg.length()) std::abort();
  checkUnique(list);

  QNTudpcommMsg body(0, 16);
  list.encode(body);
  BuddyList again;
  if (again.decode(body) != 0 || again.count() != list.count()) std::abort();
  for (int i = 0; i < list.count(); ++i) {
    const Buddy& a = *list.at(i);
    const Buddy& b = *again.at(i);
    if (!(a.name == b.name) || !(a.group == b.group) || !(a.nickname == b.nickname) ||
        !(a.groupPassword == b.groupPassword) || a.protocol != b.protocol || a.panic != b.panic ||
        a.redial != b.redial || a.codecMode != b.codecMode ||
        a.maxDecoderBuffer != b.maxDecoderBuffer) {
      std::abort();
    }
  }

  BuddyList file;
  file.loadV2(data, size);
  checkUnique(file);
  return 0;
}
