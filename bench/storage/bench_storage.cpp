// The configuration store's write-back, run by hand: a hub on a free loopback port, a
// storage link with its store and select loop, and a shell client that sends some
// thousands of variable updates through the hub. Prints the updates per second that
// the store applied, how often the record was written while the updates ran (once per
// 10-to-13-s window), and the time of one record write (temporary file, fsync, rename)
// beside the same 920-byte write by `dd conv=fsync` to a temporary name and `mv`.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdlib.h>
#include <string>
#include <thread>
#include <vector>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/select/QNTselLoop.h"
#include "QNFTlib/thread/QNFptRegistry.h"
#include "app/common/IPClogger.h"
#include "app/common/SharedNames.h"
#include "app/core/server/MyServer.h"
#include "platform/board/Board.h"
#include "platform/command/CommandRunner.h"
#include "storage/store/MyStore.h"
#include "storage/store/TAVIXclient.h"
#include "storage/store/TAVIXpollTimer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kUpdates = 20000;
constexpr int kWrites = 50;
constexpr int kBurst = 50;

double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

}  // namespace

int main() {
  // The store's NTP querier takes a registered mutex, so this thread registers first.
  QNFptinit("PT-Main");
  char rootTemplate[] = "/tmp/bench-storage-XXXXXX";
  const std::string root = mkdtemp(rootTemplate);
  platform::setUnitRoot(root);
  std::filesystem::create_directories(root + "/flash/conf");
  std::filesystem::create_directories(root + "/etc/network");

  IPClogger hubLog("Core");
  MyServer hub(0, hubLog);
  (void)hub.listen(0);
  const QNTsockAddr hubAddr = QNTsockAddr::loopbackIPv4(hub.socket().getLocalAddr().port());
  std::atomic<bool> stop{false};
  std::thread hubThread([&] {
    while (!stop) hub.onDatagram(QNFtickUs(), 20'000);
  });

  IPClogger log("Storage");
  TAVIXclient link;
  if (link.connect(hubAddr, QNNclientType::kStorage, 1'000'000) != 0) {
    std::printf("storage link cannot connect\n");
    return 1;
  }
  MyStore store(MyStore::kConfigFolder, &link, log);
  link.setStore(&store);
  std::atomic<int> recordWrites{0};
  store.setLogObserver([&](int, const std::string& line) {
    if (line.rfind("Updated config file", 0) == 0) ++recordWrites;
  });
  store.readConfig();
  store.sendInitialSet();
  std::atomic<uint32_t> lastApplied{0};
  std::thread storeThread([&] {
    QNTselFDSET loop;
    TAVIXpollTimer timer(store);
    loop.addRcv(&link, link.getFd());
    loop.addTim(&timer, QNFtickUs() + TAVIXpollTimer::kPeriodUs);
    QNTselLoop stepper(loop);
    while (!stop && !link.serverClosed()) {
      (void)stepper.step(QNFtickUs());  // a failed wait is tried again until the bench stops
      lastApplied = store.record().number(ConfigRecord::kPushPort);
    }
  });

  QNTudpClient shell;
  if (shell.connect(hubAddr, QNNclientType::kShell, 1'000'000) != 0) {
    std::printf("shell cannot connect\n");
    return 1;
  }
  const auto start = Clock::now();
  for (int i = 1; i <= kUpdates; ++i) {
    QNTudpClient::TxMsg& msg = shell.newMsg();
    msg.putU32(15).putU32(24).putU32('u').putU32(10000 + static_cast<uint32_t>(i));
    (void)msg.send(0);
    // Paced in bursts so the loopback buffers never drop datagrams: a burst of 200
    // fills the store link's receive buffer (about 1 KiB of it per datagram) on a busy
    // machine, and every lost update then holds the run until its time limit.
    if (i % kBurst == 0) {
      while (lastApplied < 10000u + static_cast<uint32_t>(i) - kBurst / 2 &&
             secondsSince(start) < 30)
        std::this_thread::yield();
    }
  }
  while (lastApplied != 10000u + kUpdates && secondsSince(start) < 30) std::this_thread::yield();
  const double applyTime = secondsSince(start);
  // One more window so that the pending change is written.
  std::this_thread::sleep_for(std::chrono::seconds(14));
  stop = true;
  storeThread.join();
  std::printf("updates applied: %u of %d in %.3f s: %.0f updates/s\n", lastApplied.load() - 10000,
              kUpdates, applyTime, (lastApplied - 10000) / applyTime);
  std::printf("record writes during %.1f s (updates, then one 14-s window): %d\n",
              secondsSince(start), recordWrites.load());

  auto t = Clock::now();
  for (int i = 0; i < kWrites; ++i)
    (void)store.writeConfig(store.record().data(), ConfigRecord::kSize);
  const double ours = secondsSince(t) / kWrites;
  const std::string src = root + "/record.src";
  (void)store.writeConfig(store.record().data(), ConfigRecord::kSize);
  std::filesystem::copy_file(root + "/flash/conf/dovuvez.conf", src);
  // The same write by dd and mv through a shell, the paths as its arguments.
  const std::vector<std::string> cmd = {
      "sh",
      "-c",
      "dd if=\"$1\" of=\"$2\" bs=920 count=1 conv=fsync status=none && mv \"$2\" \"$3\"",
      "sh",
      src,
      root + "/flash/conf/dd.tmp",
      root + "/flash/conf/dd.conf"};
  t = Clock::now();
  for (int i = 0; i < kWrites; ++i) {
    if (platform::executeCommand(cmd, {}).status != 0) break;
  }
  const double dd = secondsSince(t) / kWrites;
  std::printf("one record write: store %.3f ms, dd conv=fsync + mv %.3f ms\n", ours * 1000,
              dd * 1000);
  hubThread.join();
  std::filesystem::remove_all(root);
  return 0;
}
