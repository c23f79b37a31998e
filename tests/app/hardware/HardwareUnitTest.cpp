// The built core and hardware on a fresh unit root in a private network namespace,
// spoken to by test clients: the presence latch, variable updates driving the outputs,
// the loopback check answered to the asking connection, the input override, call
// states, the far end's bits, a malformed variable item, and the boot-log copy.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "HardwareProcess.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/CoreUnit.h"

namespace {

using platform::SimPanel;
using qntest::CoreUnit;
using qntest::nextMessage;
using qntest::Program;
using qntest::readU32;
using qntest::u32;
using namespace hwtest;

TEST(HardwareUnit, PresenceOfUiAndHtmlSendsOneStatus) {
  QN_IN_PRIVATE_NETWORK();
  HardwareUnit hw;
  EXPECT_EQ("", waitCode(*hw.ui, 116, 500)) << "UI alone completes nothing";
  auto html = hw.unit.attach(kHTML);
  const std::string status = waitCode(*html, 116);
  ASSERT_EQ(12u, status.size());
  EXPECT_EQ(0u, readU32(status, 4));
  EXPECT_EQ(0u, readU32(status, 8));
  EXPECT_TRUE(hw.unit.log().waitFor("Inform UI about PP status..."));
  // Another presence word with both bits, straight to hardware: the latch is complete.
  auto shell = hw.unit.attach(kShell);
  send(*shell, u32(12) + u32(0x88), kHardware);
  EXPECT_EQ("", waitCode(*html, 116, 500)) << "the latch completes once";
}

TEST(HardwareUnit, OutputFunctionsCallStatesAndRemoteBits) {
  QN_IN_PRIVATE_NETWORK();
  HardwareUnit hw;
  hw.variables(block(31, std::string("\x01\x03\x02\x06\x00\x00\x00\x00", 8)));
  std::string status = waitCode(*hw.ui, 116);
  ASSERT_EQ(12u, status.size());
  EXPECT_EQ(0x01u, readU32(status, 4));
  EXPECT_EQ(0x01, SimPanel::parallelOutputs());
  auto codec = hw.unit.attach(kCodec);
  send(*codec, u32(67) + u32(0x04), kHardware);
  EXPECT_EQ("", waitCode(*hw.ui, 116, 300)) << "the far end's bit shows only while connected";
  send(*codec, u32(39) + u32(11) + u32(0) + u32(0), kHardware);
  status = waitCode(*hw.ui, 116);
  ASSERT_EQ(12u, status.size());
  EXPECT_EQ(0x07u, readU32(status, 4));
  send(*codec, u32(39) + u32(12) + u32(0) + u32(9), kHardware);
  status = waitCode(*hw.ui, 116);
  ASSERT_EQ(12u, status.size());
  EXPECT_EQ(0x09u, readU32(status, 4)) << "idle after a data time-out: disrupted";
}

TEST(HardwareUnit, InputsReachTheCodecAndTheOverrideTakesTheirPlace) {
  QN_IN_PRIVATE_NETWORK();
  HardwareUnit hw;
  auto codec = hw.unit.attach(kCodec);
  // Bit 2 transmits 1: its message 67 shows that hardware has the codes.
  hw.variables(block(30, std::string("\x01\x01\x05\x00\x00\x00\x00\x00", 8)));
  std::string bits = waitCode(*codec, 67);
  ASSERT_EQ(8u, bits.size());
  EXPECT_EQ(4u, readU32(bits, 4));
  SimPanel::setParallelInputs(0x01);
  bits = waitCode(*codec, 67);
  ASSERT_EQ(8u, bits.size());
  EXPECT_EQ(5u, readU32(bits, 4));
  std::string status = waitCode(*hw.ui, 116);
  ASSERT_EQ(12u, status.size());
  EXPECT_EQ(1u, readU32(status, 8));
  auto shell = hw.unit.attach(kShell);
  send(*shell, u32(65) + u32(0x02), kHardware);
  bits = waitCode(*codec, 67);
  ASSERT_EQ(8u, bits.size());
  EXPECT_EQ(6u, readU32(bits, 4));
  send(*shell, u32(65) + u32(300), kHardware);
  bits = waitCode(*codec, 67);
  ASSERT_EQ(8u, bits.size());
  EXPECT_EQ(5u, readU32(bits, 4)) << "above 255 the inputs count again";
}

TEST(HardwareUnit, LoopbackCheckAnswersTheAskingConnectionWithABareCount) {
  QN_IN_PRIVATE_NETWORK();
  HardwareUnit hw;
  SimPanel::plugLoopback(true, 0x80, 0x80);
  auto shell = hw.unit.attach(kShell);
  send(*shell, u32(58), kHardware);
  // The reply is the one message without a code; the hub's greeting comes before it.
  std::string reply;
  for (int i = 0; i < 10 && reply.size() != 4; ++i) reply = nextMessage(*shell, 2000);
  ASSERT_EQ(4u, reply.size());
  EXPECT_EQ(128u, readU32(reply));
  // The check itself reports nothing; the poller may still report the stuck input bit,
  // an input change of its own, whenever it samples it.
  const std::string status = waitCode(*hw.ui, 116, 300);
  if (!status.empty()) {
    EXPECT_EQ(u32(116) + u32(0) + u32(0x80), status) << "no status of the check itself";
  }
}

TEST(HardwareUnit, ABlockRunningPastTheMessageEndsTheParsing) {
  QN_IN_PRIVATE_NETWORK();
  HardwareUnit hw;
  // 31 claims 8 bytes and has 3; the item of 18 after it is never reached.
  hw.variables(item(31, 'b', u32(8) + std::string("\x01\x01\x01", 3)));
  EXPECT_TRUE(hw.unit.log().waitFor("Error parsing variable update message"));
  hw.variables(block(31, std::string("\x01\x01", 2)) + item(18, 'u', u32(5)));
  EXPECT_TRUE(hw.unit.log().waitFor("Sounds mask = 101"));
  EXPECT_EQ(0, SimPanel::parallelOutputs()) << "only blocks of 8 bytes set the outputs";
}

TEST(HardwareUnit, EndsWithTheHubAndTurnsTheOutputsOff) {
  QN_IN_PRIVATE_NETWORK();
  HardwareUnit hw;
  hw.variables(block(31, std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8)));
  ASSERT_NE("", waitCode(*hw.ui, 116));
  hw.unit.program().signal(SIGTERM);
  EXPECT_EQ(0, hw.hardware->wait(std::chrono::seconds(5)));
  EXPECT_EQ(0, SimPanel::parallelOutputs());
  EXPECT_NE(std::string::npos, hw.output().find("Hardware-1: Exiting."));
}

TEST(HardwareUnit, BootLogCopyDoesNotFollowALinkAndDmesgIsOnlyRecorded) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot outside;
  const std::string victim = outside.real("/victim");
  outside.writeFile("/victim", "keep");
  CoreUnit unit;
  ASSERT_EQ(0, symlink(victim.c_str(), unit.root().real("/flash/conf/dmesgboot.txt").c_str()));
  Program hardware(qntest::programPath("hardware"), {"-log", "conso", "-logudp", "127.0.0.1"},
                   unit.root().real("/var/log/hardware.out"));
  ASSERT_TRUE(unit.log().waitFor("Hardware-1: Connected to server."));
  std::ifstream in(victim);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ("keep", kept);
  EXPECT_NE(std::string::npos,
            unit.root().readFile("/var/log/hardware.out").find("Cannot copy the boot log"));
  bool recorded = false;
  for (const std::string& line : unit.root().actions())
    recorded = recorded || line == "dmesg -s 64000";
  EXPECT_TRUE(recorded);
  struct stat st;
  EXPECT_EQ(0, lstat(unit.root().real("/tmp/dmesgboot.txt").c_str(), &st));
}

}  // namespace

namespace {

TEST(HardwareUnit, MelodiesFollowTheSoundsMask) {
  QN_IN_PRIVATE_NETWORK();
  HardwareUnit hw;
  auto shell = hw.unit.attach(kShell);
  hw.variables(item(18, 'u', u32(1)));
  ASSERT_TRUE(hw.unit.log().waitFor("Sounds mask = 1"));
  send(*shell, u32(62) + std::string("c4\0", 3), kHardware);
  hw.variables(item(18, 'u', u32(2)));
  ASSERT_TRUE(hw.unit.log().waitFor("Sounds mask = 10"));
  send(*shell, u32(62) + std::string("d4\0", 3), kHardware);
  EXPECT_TRUE(hw.unit.log().waitFor("Playing d4"));
  EXPECT_FALSE(hw.unit.log().contains("Playing c4"));
}

TEST(HardwareUnit, QualityStatisticsAcceptedAndRefused) {
  QN_IN_PRIVATE_NETWORK();
  HardwareUnit hw;
  auto codec = hw.unit.attach(kCodec);
  hw.variables(block(31, std::string("\x07\x00\x00\x00\x00\x00\x00\x00", 8)));
  // skipped, lost, buffered, dropped, concealed, frames, aux, minimum buffered
  auto report = [&](uint32_t lost, uint32_t frames) {
    send(*codec,
         u32(34) + u32(0) + u32(lost) + u32(0) + u32(0) + u32(0) + u32(frames) + u32(0) + u32(0),
         0);
  };
  report(0, 0);
  report(100, 50);  // more lost than frames: refused
  EXPECT_EQ("", waitCode(*hw.ui, 116, 500));
  report(3, 50);
  const std::string status = waitCode(*hw.ui, 116);
  ASSERT_EQ(12u, status.size());
  EXPECT_EQ(1u, readU32(status, 4));
}

}  // namespace
