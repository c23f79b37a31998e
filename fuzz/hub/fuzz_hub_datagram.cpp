// Feeds arbitrary datagrams to the hub's server and dispatcher, as they arrive on its
// socket: from a local client that has attached as a shell and as storage, or from a
// remote address that must log in first.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdlib.h>
#include <string>

#include "QNFTlib/corelink/QNTudpcommHeader.h"
#include "QNFTlib/net/QNTudpSocket.h"
#include "app/common/IPClogger.h"
#include "app/core/server/MyServer.h"
#include "platform/board/Board.h"

namespace {

struct Hub {
  Hub() {
    char root[] = "/tmp/fuzz-hub-XXXXXX";
    rootPath = mkdtemp(root);
    platform::setUnitRoot(rootPath);
    server = std::make_unique<MyServer>(15, log);
    (void)server->listen(0);
    hubAddress = QNTsockAddr::loopbackIPv4(server->socket().getLocalAddr().port());
    local.openTo(hubAddress);
    QNTsockAddr remoteAddress;
    remoteAddress.setIPv4(0x7F000002, 0);
    (void)remote.openBound(hubAddress, remoteAddress);
  }

  ~Hub() {
    server.reset();
    std::filesystem::remove_all(rootPath);
  }

  void send(QNTudpSocket& from, const std::string& datagram) {
    from.sendDatagram(datagram.data(), static_cast<int>(datagram.size()));
    server->onDatagram(1000000, 100000);
  }
  void connect(QNTudpSocket& from, uint8_t type) {
    send(from, std::string("\xff\x00\x00\x00\x00\x00\xff\xff", 8) +
                   std::string(1, static_cast<char>(type)) + std::string(3, '\0'));
  }
  // Keeps a shell and storage attached from the local address, a shell from the remote.
  void reattach() {
    if (server->clientCount() < 3) {
      connect(local, 5);
      connect(local, 4);
      connect(remote, 5);
    }
  }

  std::string rootPath;
  IPClogger log{"Core"};
  std::unique_ptr<MyServer> server;
  QNTsockAddr hubAddress;
  QNTudpSocket local;
  QNTudpSocket remote;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Hub hub;
  if (size < 1) return 0;
  hub.reattach();
  const std::string datagram(reinterpret_cast<const char*>(data) + 1, size - 1);
  hub.send((data[0] & 1) != 0 ? hub.remote : hub.local, datagram);
  return 0;
}
