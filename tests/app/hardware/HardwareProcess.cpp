/*
 * Starts a core with a hardware process beside it and carries the tests' messages to and from
 * them. Variable items are built as byte strings and sent from the store's connection, and
 * waitCode() picks out the messages that come back. The store's first set and the UI client come
 * before the hardware process starts, and the constructor waits until that process has logged its
 * connection.
 */
#include "HardwareProcess.h"

#include <chrono>

#include <gtest/gtest.h>

#include "platform/portio/sim/SimPanel.h"

namespace hwtest {

using qntest::u32;

std::string waitCode(QNTudpClient& client, uint32_t code, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    const std::string m = qntest::nextMessage(client, 200);
    // Messages with other codes are dropped for good, so a test has to wait for codes in the order
    // in which they arrive.
    if (m.size() >= 4 && qntest::readU32(m) == code) return m;
  }
  return "";
}

std::string item(uint32_t id, char letter, const std::string& value) {
  return u32(id) + u32(static_cast<uint32_t>(letter)) + value;
}

std::string textItem(uint32_t id, const std::string& text) {
  return item(id, 's', text + std::string(1, '\0'));
}

std::string block(uint32_t id, const std::string& bytes) {
  // The length word counts the bytes alone, not itself.
  return item(id, 'b', u32(static_cast<uint32_t>(bytes.size())) + bytes);
}

void send(QNTudpClient& client, const std::string& payload, int destination) {
  QNTudpClient::TxMsg& msg = client.newMsg();
  msg.putBlock(payload.data(), static_cast<int>(payload.size()));
  EXPECT_EQ(0, msg.send(destination));
}

HardwareUnit::HardwareUnit(const HardwareOptions& options) {
  platform::SimPanel::configure(platform::SimPanelConfig{});
  platform::SimPanel::setParallelInputs(0);
  if (options.console) unit.root().writeFile("/dev/console", "");
  // The store's initial set, so that the hub takes later updates.
  storage = unit.attach(kStorage);
  send(*storage, u32(15) + item(18, 'u', u32(0)), 0);
  ui = unit.attach(kUI);
  std::vector<std::string> args = options.launcher;
  const std::string program = qntest::programPath("hardware");
  args.insert(args.end(), {program, "-log", "conso", "-logudp", "127.0.0.1"});
  // With a launcher, that program is started and the hardware path stays behind it as an argument;
  // without one, hardware itself is at the front.
  const std::string path = args.front();
  args.erase(args.begin());
  hardware =
      std::make_unique<qntest::Program>(path, args, unit.root().real("/var/log/hardware.out"));
  EXPECT_TRUE(unit.log().waitFor("Hardware-1: Connected to server.")) << output();
}

std::string HardwareUnit::output() { return unit.root().readFile("/var/log/hardware.out"); }

void HardwareUnit::variables(const std::string& items) { send(*storage, u32(15) + items, 0); }

}  // namespace hwtest
