// What the framework's tests share: a timer host the test steps by hand, a stand-in of
// the core on a loopback socket that answers the link's connect and keeps every
// datagram the model sends and a python3 reader of them, a test window of a given number of pages,
// and the panel's display under a plain desktop.
#pragma once

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/corelink/QNTudpcommHeader.h"
#include "QNFTlib/net/QNTsockAddr.h"
#include "app/common/SharedNames.h"
#include "app/ui/framework/R7win.h"
#include "graphics/GRCdisplay.h"
#include "support/UnitRoot.h"
#include "widgets/WICcontainer.h"
#include "widgets/WICtimer.h"

namespace uitest {

// The process-wide timer host for one test, on a clock the test moves.
class ManualTimerHost : public WICtimerHostBase {
 public:
  ManualTimerHost() { WICtimerHostBase::replaceProcessHostForTest(this); }
  ~ManualTimerHost() override { WICtimerHostBase::replaceProcessHostForTest(nullptr); }
  uint64_t now() override { return nowMs; }
  void armAt(uint64_t deadline) override { armedAt = deadline; }
  // Moves the clock and runs what fell due.
  void advance(uint64_t ms) {
    nowMs += ms;
    fire(nowMs);
  }
  uint64_t nowMs = 0;
  uint64_t armedAt = 0;
};

// The core's end of the link: answers the connect with slot 3 and keeps the datagrams.
class CoreStandIn {
 public:
  CoreStandIn() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~CoreStandIn() { ::close(fd_); }
  CoreStandIn(const CoreStandIn&) = delete;
  CoreStandIn& operator=(const CoreStandIn&) = delete;

  // Connects client as the user interface; true when the link stands.
  bool attach(QNTudpClient& client) {
    std::thread answer([this] {
      std::string request;
      sockaddr_in from{};
      if (!receiveFrom(request, &from, 2000)) return;
      uint8_t reply[QNTudpcommHeader::kSize + 4] = {};
      QNTudpcommHeader header;
      header.slot = 3;
      header.type = QNTudpcommHeader::kConnect;
      header.destination = QNTudpcommHeader::kControlDestination;
      header.writeTo(reply);
      reply[QNTudpcommHeader::kSize] = 3;
      ::sendto(fd_, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), sizeof from);
    });
    QNTsockAddr hub;
    hub.setIPv4(0x7F000001, port_);
    const int r = client.connect(hub, QNNclientType::kUI, 2'000'000);
    answer.join();
    return r == 0;
  }

  // The data datagrams that arrived so far (header and payload), control packets left out.
  std::vector<std::string> drain() {
    std::vector<std::string> all;
    std::string datagram;
    while (receiveFrom(datagram, nullptr, 0)) {
      if (datagram.size() >= QNTudpcommHeader::kSize &&
          static_cast<uint8_t>(datagram[1]) == QNTudpcommHeader::kData)
        all.push_back(datagram);
    }
    return all;
  }

 private:
  bool receiveFrom(std::string& datagram, sockaddr_in* from, int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) != 1) return false;
    static char buffer[70000];
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    const ssize_t n =
        ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &length);
    if (n < 0) return false;
    datagram.assign(buffer, static_cast<size_t>(n));
    if (from != nullptr) *from = sender;
    return true;
  }

  int fd_ = -1;
  uint16_t port_ = 0;
};

// The datagrams as hex lines, for a python3 reader.
inline std::string hexLines(const std::vector<std::string>& datagrams) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (const std::string& d : datagrams) {
    for (unsigned char c : d) {
      out += digits[c >> 4];
      out += digits[c & 15];
    }
    out += '\n';
  }
  return out;
}

// Reads each datagram (hex a line) field by field with struct and prints one line each:
// "<destination> <code> <fields...>".
inline constexpr const char* kReader = R"PY(
import struct, sys
def text(d, at):
    end = d.index(b'\0', at)
    return d[at:end].decode('latin-1'), end + 1
def u32(d, at):
    return struct.unpack_from('<I', d, at)[0], at + 4
FORMS = {39: None, 94: 'sI', 96: 'sssI', 82: 'sss', 46: 'I', 171: '', 154: '', 157: 'I',
         163: 'I'}
for line in open(sys.argv[1]):
    d = bytes.fromhex(line.strip())
    slot, kind, seq, source, dest = struct.unpack_from('<BBHHH', d, 0)
    code, at = u32(d, 8)
    out = [str(dest), str(code)]
    if code == 15:
        while at < len(d):
            vid, at = u32(d, at)
            letter, at = u32(d, at)
            if chr(letter) == 's':
                value, at = text(d, at)
                value = repr(value)
            elif chr(letter) == 'l':
                value = str(struct.unpack_from('<i', d, at)[0]); at += 4
            else:
                value, at = u32(d, at)
            out.append('%d%s=%s' % (vid, chr(letter), value))
    elif code == 25:
        while at < len(d):
            fields = []
            for _ in range(4):
                t, at = text(d, at); fields.append(t)
            words = struct.unpack_from('<8i', d, at); at += 32
            out.append('/'.join(fields) + ':' + ','.join(map(str, words)))
    elif code == 39:
        command, at = u32(d, at)
        out.append(str(command))
        if at < len(d):
            t, at = text(d, at); out.append(repr(t))
    else:
        for f in FORMS[code]:
            if f == 's':
                t, at = text(d, at); out.append(repr(t))
            else:
                v, at = u32(d, at); out.append('%#x' % v if v > 255 else str(v))
    if at != len(d):
        out.append('LEFT %d' % (len(d) - at))
    print(' '.join(out))
)PY";

inline std::vector<std::string> readBack(const qntest::UnitRoot& root,
                                         const std::vector<std::string>& datagrams) {
  root.writeFile("/tmp/datagrams.hex", hexLines(datagrams));
  root.writeFile("/tmp/reader.py", kReader);
  int status = -1;
  const std::string out = qntest::commandOutput(
      {"python3", root.real("/tmp/reader.py"), root.real("/tmp/datagrams.hex")}, &status, {}, true);
  EXPECT_EQ(0, status) << out;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < out.size()) {
    const size_t end = out.find('\n', start);
    lines.push_back(out.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// A window whose buttons count their presses.
class TestWindow : public R7win {
 public:
  TestWindow(R7sysifc* model, int32_t windowId) : R7win(model) { id = windowId; }
  void onButton(WICcButtonBase* /*button*/, int event) override {
    if (event == 0) ++presses;
  }
  int presses = 0;
};

}  // namespace uitest
