// A received list of system-variable items, applied to one variable of each type and
// then sent back: decoding must stay inside the message whatever the items claim, and
// every value it stored must encode again.
#include <cstddef>
#include <cstdint>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/sysvar/QNTsvarBlockN.h"
#include "QNFTlib/sysvar/QNTsvarManager.h"
#include "QNFTlib/sysvar/QNTsvarSlong.h"
#include "QNFTlib/sysvar/QNTsvarString.h"
#include "QNFTlib/sysvar/QNTsvarUlong.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > QNTudpcommMsg::kMaxPayload) return 0;
  QNTsvarManager manager;
  QNTsvarSlong s(1, "S");
  QNTsvarUlong u(2, "U");
  QNTsvarString t(3, "T");
  QNTsvarBlockN<8> b(4, "B");
  QNTsvarBlock empty(nullptr, 0, 5, "E");
  for (QNTsvarBase* v : {static_cast<QNTsvarBase*>(&s), static_cast<QNTsvarBase*>(&u),
                         static_cast<QNTsvarBase*>(&t), static_cast<QNTsvarBase*>(&b),
                         static_cast<QNTsvarBase*>(&empty)})
    manager.addVar(v, 0, false);

  QNTudpcommMsg message(0, 1);
  message.setPayload(data, static_cast<int>(size));
  QNTsvarManager::Vardesc table[] = {{1, 0, nullptr}, {4, 0, nullptr}, {0, -1, nullptr}};
  int32_t badId = -1;
  const bool keep = (data[0] & 1) != 0;
  manager.decode(message, badId, keep, table);
  if (message.readPos() > message.length()) __builtin_trap();

  QNTudpcommMsg reply(0, 1);
  manager.encodeAll(reply);
  manager.encodeChanged(reply, true);
  QNTudpcommMsg request(0, 1);
  request.setPayload(data, static_cast<int>(size));
  manager.encodeRequested(request, reply);
  return 0;
}
