// A burst of variable updates through the real core into the real storage, run by hand:
// `build/bench/bench_storage_burst [updates] [per second]` (it runs itself again in a
// private network of its own). One shell client sends the updates, each a new
// TAVIXGROUP (so also a new WLAN DHCP name, a network setting), at the given rate, or
// without a rate as fast as the hub takes them: after every kWindow updates the client
// asks the hub for the value (message 16), whose answer comes once the hub has passed
// on everything before it, so the hub's own socket never overflows. Prints the rate sent, how many
// updates the hub passed on and storage applied (each one logs the new DHCP name), how often
// storage asked the hub for its store after a gap, and whether storage (its settings dump), flash
// (dovuvez.conf after the write window) and the hub (message 16) end on the last value. The exit
// status is 0 only when every update was applied and the three agree.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/CoreUnit.h"

namespace {

using namespace qntest;
using Clock = std::chrono::steady_clock;

constexpr int kShell = 5;
constexpr int kStorage = 4;
constexpr uint32_t kGroup = 19;
constexpr size_t kGroupOffset = 99;
constexpr int kWindow = 200;
const std::string kAppliedLine = "Wifi/WLAN DHCP name set to <ORVANE_burst";

double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

std::string group(int i) { return "burst" + std::to_string(i); }

QNTudpClient* keepAlive = nullptr;

// Polls the unit file until check holds or the deadline passes.
template <class Check>
bool poll(UnitRoot& root, const std::string& path, Check check, std::chrono::seconds deadline) {
  const auto limit = Clock::now() + deadline;
  for (;;) {
    // The hub's keep-alives to the shell are answered on the way.
    if (keepAlive != nullptr) (void)keepAlive->waitMsg(0);
    if (check(root.readFile(path))) return true;
    if (Clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // polling the file
  }
}

// The last lines of a text.
std::string tail(const std::string& text, int lines) {
  size_t at = text.size();
  for (int i = 0; i <= lines && at != std::string::npos && at > 0; ++i)
    at = text.rfind('\n', at - 1);
  return at == std::string::npos ? text : text.substr(at + 1);
}

size_t countOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The burst numbers that storage logged as applied.
std::set<int> appliedNumbers(const std::string& out) {
  std::set<int> numbers;
  for (size_t at = out.find(kAppliedLine); at != std::string::npos;
       at = out.find(kAppliedLine, at + 1))
    numbers.insert(std::atoi(out.c_str() + at + kAppliedLine.size()));
  return numbers;
}

std::string hubGroup(QNTudpClient& shell) {
  QNTudpClient::TxMsg& ask = shell.newMsg();
  ask.putU32(16).putU32(kGroup);
  if (ask.send(0) != 0) return "<not sent>";
  for (int i = 0; i < 100; ++i) {
    const std::string reply = nextMessage(shell, 200);
    if (reply.size() > 12 && readU32(reply) == 15 && readU32(reply, 4) == kGroup)
      return std::string(reply.c_str() + 12);
  }
  return "<no answer>";
}

std::string dumpedGroup(UnitRoot& root, QNTudpClient& shell) {
  const std::string line = "Group name          : '";
  QNTudpClient::TxMsg& dump = shell.newMsg();
  dump.putU32(177).putString("/tmp/burst-dump.txt");
  if (dump.send(kStorage) != 0) return "<not sent>";
  std::string text;
  poll(
      root, "/tmp/burst-dump.txt",
      [&](const std::string& t) {
        text = t;
        return t.find("Executed version") != std::string::npos;
      },
      std::chrono::seconds(10));
  const size_t at = text.find(line);
  if (at == std::string::npos) return "<no dump>";
  const size_t start = at + line.size();
  return text.substr(start, text.find('\'', start) - start);
}

int run(int updates, int rate) {
  CoreUnit unit;
  unit.root().writeFile("/etc/network/.keep", "");
  const std::string outPath = unit.root().real("/var/log/storage.out");
  Program storage(programPath("storage"), {"-log", "conso", "-logudp", "127.0.0.1"}, outPath);
  if (!poll(
          unit.root(), "/var/log/storage.out",
          [](const std::string& t) { return t.find("Started up.") != std::string::npos; },
          std::chrono::seconds(10))) {
    std::fprintf(stderr, "storage did not start\n");
    return 1;
  }
  std::unique_ptr<QNTudpClient> shell = unit.attach(kShell);
  if (!shell) return 1;
  keepAlive = shell.get();

  const auto start = Clock::now();
  for (int i = 1; i <= updates; ++i) {
    QNTudpClient::TxMsg& msg = shell->newMsg();
    msg.putU32(15).putU32(kGroup).putU32('s').putString(group(i).c_str());
    // An update the socket refuses is one the counts at the end miss, as a lost one.
    (void)msg.send(0);
    if (rate > 0) {
      const auto due = start + std::chrono::microseconds(int64_t{1'000'000} * i / rate);
      std::this_thread::sleep_until(due);
    } else if (i % kWindow == 0) {
      (void)hubGroup(*shell);
    }
  }
  const double sendTime = secondsSince(start);
  const std::string last = kAppliedLine + std::to_string(updates) + "_wifi>";
  const bool reached = poll(
      unit.root(), "/var/log/storage.out",
      [&](const std::string& t) { return t.find(last) != std::string::npos; },
      std::chrono::seconds(30));
  const double applyTime = secondsSince(start);

  const std::string hub = hubGroup(*shell);
  const std::string dumped = dumpedGroup(unit.root(), *shell);
  std::string flash;
  poll(
      unit.root(), "/flash/conf/dovuvez.conf",
      [&](const std::string& t) {
        flash = t.size() == 920 ? std::string(t.c_str() + kGroupOffset) : "<no record>";
        return flash == group(updates);
      },
      std::chrono::seconds(20));

  const std::string out = unit.root().readFile("/var/log/storage.out");
  const std::set<int> applied = appliedNumbers(out);
  const size_t passedOn = countOf(unit.output(), "1 sysvars received from Shell");
  std::printf("updates sent: %d in %.3f s (%.0f updates/s)\n", updates, sendTime,
              updates / sendTime);
  std::printf("passed on by the hub: %zu\n", passedOn);
  std::printf("applied by storage: %zu of %d%s, the last one after %.3f s (%.0f updates/s)\n",
              applied.size(), updates, reached ? "" : " (the last one never)", applyTime,
              applied.size() / applyTime);
  std::printf("storage asked the hub for its store: %zu times\n",
              countOf(out, "asking the hub for its store"));
  std::printf("last value: sent %s, hub %s, storage %s, flash %s\n", group(updates).c_str(),
              hub.c_str(), dumped.c_str(), flash.c_str());
  const bool agree = hub == group(updates) && dumped == hub && flash == hub;
  const bool passed = applied.size() == static_cast<size_t>(updates) && agree;
  if (!passed)
    std::printf("FAILED\n-- the end of core's output:\n%s-- the end of storage's output:\n%s",
                tail(unit.output(), 12).c_str(), tail(out, 12).c_str());
  else
    std::printf("all applied, storage, flash and hub agree\n");
  return passed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!insidePrivateNetwork())
    return runSelfInPrivateNetwork(argc, argv, std::chrono::seconds(300)) == 0 ? 0 : 1;
  const int updates = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int rate = argc > 2 ? std::atoi(argv[2]) : 0;
  return run(updates > 0 ? updates : 10000, rate);
}
