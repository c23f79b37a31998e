// A received list of system-variable items, applied to one variable of each type:
// decoding must stay inside the message whatever the items claim, and whatever it
// stored must survive a round trip through the items the manager writes. The same
// list goes through the decode that reports each applied variable, into validated
// variables whose checks correct values.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/sysvar/QNTpvarSlong.h"
#include "QNFTlib/sysvar/QNTpvarString.h"
#include "QNFTlib/sysvar/QNTpvarUlong.h"
#include "QNFTlib/sysvar/QNTsvarBlockN.h"
#include "QNFTlib/sysvar/QNTsvarErrors.h"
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

// Validated variables under the same ids, with checks that leave a value they once
// returned unchanged.
struct Checked {
  Checked() {
    for (QNTsvarBase* v : all) manager.addVar(v, 0, false);
    s.setValidator([](int32_t v) { return v < 0 ? 0 : v; });
    u.setValidator([](uint32_t v) { return v & 0xFFFFu; });
    t.setValidator([](const QNTastrc& text) {
      QNTastr fixed(text);
      if (fixed.length() > 30) fixed.setLength(30);
      return fixed;
    });
  }
  QNTsvarManager manager;
  QNTpvarSlong s{1, "S"};
  QNTpvarUlong u{2, "U"};
  QNTpvarString t{3, "T"};
  QNTsvarBlockN<8> b{4, "B"};
  QNTsvarBase* all[4] = {&s, &u, &t, &b};
};

void checkReportedDecode(const uint8_t* data, size_t size) {
  auto checked = std::make_unique<Checked>();
  QNTudpcommMsg message(0, 1);
  message.setPayload(data, static_cast<int>(size));
  int32_t badId = -1;
  const int result = checked->manager.decode(message, badId, false, [&checked](QNTsvarBase& v) {
    if (checked->manager.findById(v.id()) != &v) __builtin_trap();
  });
  // A received value is never queued, and a decode that succeeded read every item.
  if (result > 0 || checked->manager.changedCount() != 0) __builtin_trap();
  const bool succeeded = result == 0 || result == QNNsvarError::kCorrected;
  if (succeeded && message.remaining() > 8) __builtin_trap();

  QNTudpcommMsg items(0, 1);
  checked->manager.encodeAll(items);
  if (items.overflowed()) return;
  auto copy = std::make_unique<Checked>();
  std::vector<int32_t> ids;
  if (copy->manager.decode(items, badId, false,
                           [&ids](QNTsvarBase& v) { ids.push_back(v.id()); }) != 0)
    __builtin_trap();
  if (ids != std::vector<int32_t>{1, 2, 3, 4}) __builtin_trap();
  for (int i = 0; i < 4; ++i) {
    if (!copy->all[i]->getText().equals(checked->all[i]->getText())) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > QNTudpcommMsg::kMaxPayload) return 0;
  auto received = std::make_unique<Variables>();
  QNTudpcommMsg message(0, 1);
  message.setPayload(data, static_cast<int>(size));
  QNTsvarManager::Vardesc table[] = {{1, 0, nullptr}, {4, 0, nullptr}, {0, -1, nullptr}};
  int32_t badId = -1;
  (void)received->manager.decode(message, badId, (data[0] & 1) != 0, table);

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

  checkReportedDecode(data, size);
  return 0;
}
