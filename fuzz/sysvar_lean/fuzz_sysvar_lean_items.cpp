// A received list of items for the lean variable family, read two ways: by the
// manager's decode into one variable of each type, and item by item into records.
// Neither may read outside the message, the item reader must always move forward,
// and what decode stored must come back unchanged from the items the manager writes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/sysvar/lean/QNTsvarLean.h"

namespace {

struct Variables {
  lean::QNTsvarManager manager;
  lean::QNTsvarSlong s{&manager, 1};
  lean::QNTsvarUlong u{&manager, 2};
  lean::QNTsvarString t{&manager, 3};
  lean::QNTsvarBlock b{8, &manager, 4};
  lean::QNTsvarBlock empty{0, &manager, 5};
};

void readItems(const uint8_t* data, size_t size) {
  QNTudpcommMsg message(0, 1);
  message.setPayload(data, static_cast<int>(size));
  lean::QNTsvarItem item;
  uint8_t block[16];
  while (message.remaining() > 0) {
    const int before = message.readPos();
    if (item.read(message) < 0 && message.readPos() == before) break;
    if (message.readPos() <= before) __builtin_trap();
    if (item.blockLength >= 0 && item.blockLength <= 16) item.getBlock(item.blockLength, block);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > QNTudpcommMsg::kMaxPayload) return 0;
  readItems(data, size);

  auto received = std::make_unique<Variables>();
  QNTudpcommMsg message(0, 1);
  message.setPayload(data, static_cast<int>(size));
  (void)received->manager.decode(message);
  if (received->manager.isDirty()) __builtin_trap();

  QNTudpcommMsg items(0, 1);
  received->manager.encodeAll(items);
  if (items.overflowed()) return 0;
  auto copy = std::make_unique<Variables>();
  if (copy->manager.decode(items) != 5) __builtin_trap();
  if (copy->s.get() != received->s.get() || copy->u.get() != received->u.get() ||
      !lean::tmpl::sameText(copy->t.get(), received->t.get()) ||
      std::memcmp(copy->b.data(), received->b.data(), 8) != 0)
    __builtin_trap();

  QNTudpcommMsg request(0, 1);
  request.setPayload(data, static_cast<int>(size));
  QNTudpcommMsg reply(0, 1);
  received->manager.encodeRequested(request, reply);
  return 0;
}
