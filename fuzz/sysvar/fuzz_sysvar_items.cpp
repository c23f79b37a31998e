// A received list of system-variable items, applied to one variable of each type:
// decoding must stay inside the message whatever the items claim, and whatever it
// stored must survive a round trip through the items the manager writes.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/sysvar/QNTsvarBlockN.h"
#include "QNFTlib/sysvar/QNTsvarManager.h"
#include "QNFTlib/sysvar/QNTsvarSlong.h"
#include "QNFTlib/sysvar/QNTsvarString.h"
#include "QNFTlib/sysvar/QNTsvarUlong.h"

namespace {

// One variable of each type (and an empty block) in one manager.
struct Variables {
  Variables() {
    for (QNTsvarBase* v : all) manager.addVar(v, 0, false);
  }
  QNTsvarManager manager;
  QNTsvarSlong s{1, "S"};
  QNTsvarUlong u{2, "U"};
  QNTsvarString t{3, "T"};
  QNTsvarBlockN<8> b{4, "B"};
  QNTsvarBlock empty{nullptr, 0, 5, "E"};
  QNTsvarBase* all[5] = {&s, &u, &t, &b, &empty};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > QNTudpcommMsg::kMaxPayload) return 0;
  auto received = std::make_unique<Variables>();
  QNTudpcommMsg message(0, 1);
  message.setPayload(data, static_cast<int>(size));
  QNTsvarManager::Vardesc table[] = {{1, 0, nullptr}, {4, 0, nullptr}, {0, -1, nullptr}};
  int32_t badId = -1;
  received->manager.decode(message, badId, (data[0] & 1) != 0, table);

  QNTudpcommMsg items(0, 1);
  received->manager.encodeAll(items);
  if (items.overflowed()) return 0;  // a text near the message limit cannot go out again
  auto copy = std::make_unique<Variables>();
  if (copy->manager.decode(items, badId, false, nullptr) != 5) __builtin_trap();
  for (int i = 0; i < 5; ++i) {
    if (!copy->all[i]->getText().equals(received->all[i]->getText())) __builtin_trap();
  }

  QNTudpcommMsg request(0, 1);
  request.setPayload(data, static_cast<int>(size));
  QNTudpcommMsg reply(0, 1);
  received->manager.encodeRequested(request, reply);
  received->manager.encodeChanged(reply, true);
  return 0;
}
