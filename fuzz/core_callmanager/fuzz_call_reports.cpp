// A run of call commands and call-engine reports fed to the call manager: the first
// byte of each record picks the message (39, 5, 33, 164, 114, 22, 14, 165 as start-up
// conditions), the next byte its length; whatever the bytes claim, reading stays inside
// each message and the manager's state stays one of its codes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdlib.h>

#include "QNFTlib/corelink/QNTudpcommHeader.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "app/common/BuddyList.h"
#include "app/common/CallStatus.h"
#include "app/core/server/CallManager.h"
#include "app/core/server/MyVarstore.h"

namespace {

class QuietHost : public CallHost {
 public:
  void sendToType(int, QNTudpcommMsg&) override {}
  void sendToAll(QNTudpcommMsg&) override {}
  void logLine(const QNTastrc&, int) override {}
  MyVarstore& varstore() override { return store; }
  const BuddyList& phonebook() override { return book; }
  MyVarstore store;
  BuddyList book;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A private unit root of its own for the target file the calls write.
  static const bool rooted = [] {
    static char root[] = "/tmp/fuzz-callmanager-XXXXXX";
    if (mkdtemp(root) == nullptr) return false;
    std::atexit([] { std::filesystem::remove_all(root); });
    return setenv("ORVANE_ROOT", root, 1) == 0;
  }();
  if (!rooted) std::abort();
  QuietHost host;
  CallManager calls(host, [] { return int64_t{1'000'000}; });
  calls.setRedialCount(2);
  size_t at = 0;
  while (at + 2 <= size) {
    const uint8_t which = data[at] % 8;
    const size_t length = data[at + 1];
    at += 2;
    const size_t n = length < size - at ? length : size - at;
    QNTudpcommMsg msg(QNTudpcommHeader::kSize, 16);
    if (n > 0) msg.setPayload(data + at, static_cast<int>(n));
    at += n;
    switch (which) {
      case 0: calls.onCommand(msg); break;
      case 1: calls.onRing(msg); break;
      case 2: calls.onRvcpStatus(msg); break;
      case 3: calls.onSipStatus(msg); break;
      case 4: calls.onPanicDial(msg); break;
      case 5: calls.onPushStop(); break;
      case 6: calls.notifyStartup(static_cast<int>(n % 3)); break;
      default: calls.onTimer(&calls.redialTimer(), 2'000'000); break;
    }
    if (calls.state() < QNNcallState::kCallRequestAccepted ||
        calls.state() > QNNcallState::kIncomingAutoanswer)
      std::abort();
    if (calls.kind() > 4 || calls.targets().size() > CallManager::kMaxTargets) std::abort();
  }
  return 0;
}
