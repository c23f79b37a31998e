// What ui does with each message the core sends it, as one table: every message written
// by python3's struct from the payload column and sent to ui through the core's relay;
// the log lines it writes, the notices it sends (they come back to the shell driver as
// the core's message 40), the ring melody for the hardware process, the LED register,
// and what must not happen.
#include <chrono>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "UiUnit.h"
#include "app/common/LogBudget.h"
#include "app/common/MessageCodes.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"

namespace uitest {
namespace {

// The bytes of a python3 expression over struct (texts as bytes with their NUL).
std::string pack(const std::string& expression) {
  int status = -1;
  const std::string bytes = qntest::commandOutput(
      {"python3", "-c", "import struct, sys\nsys.stdout.buffer.write(" + expression + ")"},
      &status);
  EXPECT_EQ(status, 0) << expression;
  return bytes;
}

struct Message {
  uint32_t code;
  const char* payload;  // a python3 expression, "b''" for none
};

struct DispatchCase {
  const char* name;
  std::vector<Message> messages;
  std::vector<const char*> lines;  // in ui's output
  const char* notice = nullptr;    // sent by ui, back at the shell as message 40
  const char* absent = nullptr;    // neither in the output nor in a notice
  int controlByte = -1;
  bool melody = false;
  bool popup = false;
};

void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

const char* const kIfc =
    "struct.pack('<IIIQBBB', 0xC0A8010A, 0xFFFFFF00, 0xC0A80101, 0x1122, 1, 1, 1)"
    " + struct.pack('<IIIQBBB', 0x0A000002, 0xFF000000, 0, 0, 0, 0, 1)"
    " + struct.pack('<IIIQBBB', 0, 0, 0, 0, 1, 0, 0) * 2";
const char* const kBuddy =
    "b'studio-b\\0public\\0Studio B\\0\\0' + struct.pack('<8i', 1, 0, -1, -1, 0, 0, 0, 0)";

const DispatchCase kCases[] = {
    {"PeerStatus",
     {{ipd_tel_peerStatus, "b'studio-a\\0public\\0' + struct.pack('<B', 1)"}},
     {"TAVIX-light is on: Buddy status"}},
    {"DeviceList",
     {{ipd_tel_clientList, "b'dev1\\0x\\0\\1dev2\\0y\\0\\0'"}},
     {"TAVIX-light is on: Device list"}},
    // A name that carries a line of its own stays inside ui's line, escaped.
    {"PeerStatusWithAForgedLine",
     {{ipd_tel_peerStatus,
       "b'x\\n2026-12-27 10:00:00.000 Core-1: forged\\x1b[2J\\0public\\0' + struct.pack('<B', 1)"}},
     {"with x\\n2026-12-27 10:00:00.000 Core-1: forged\\x1b[2J@public, status 1 (1 entries "
      "refused)"},
     nullptr,
     "\n2026-12-27 10:00:00.000 Core-1: forged"},
    // Every entry of a message refused: one line with their count.
    {"PeerStatusOfZeros",
     {{ipd_tel_peerStatus, "bytes(60000)"}},
     {"Buddy status update error -", ", status 0 (20000 entries refused)"}},
    // Nobody browsed: the list is dropped, not kept.
    {"DeviceListWithoutABrowse",
     {{ipd_tel_clientList, "b'dev1\\0x\\0\\1dev2\\0y\\0\\0'"}},
     {"TAVIX-light is on: Device list", "Device list dropped: no device browse open"}},
    {"AddBuddyFromAnAddressWithAControlByte",
     {{ipd_ui_addBuddy, "b'mailto:x\\x1b[2J\\0\\0'"}},
     {"Cannot make buddy from <mailto:x\\x1b[2J>, error -"},
     nullptr,
     "\x1b"},
    {"GroupList",
     {{ipd_tel_groupList, "b'public\\0studios\\0'"}},
     {"TAVIX-light is on: Group list"}},
    // The light is switched on once and off by message 45 with its reason.
    {"RegisteredThenUnregistered",
     {{ipd_tel_registered, "b''"},
      {ipd_tel_registered, "b''"},
      {ipd_core_unregistered, "struct.pack('<I', 7)"}},
     {"TAVIX-light is on: Registered", "TAVIX-light is off: From core (7)"}},
    {"UnregisteredWithoutLight", {{ipd_core_unregistered, "b''"}}, {}, nullptr, "TAVIX-light"},
    {"BuddyList", {{ipd_core_buddyList, kBuddy}}, {"Buddy list received, 1 entries"}},
    {"BuddyListCutShort",
     {{ipd_core_buddyList, "b'studio-b\\0pub'"}},
     {"Buddy list dissection error -"}},
    {"Interfaces",
     {{ipd_net_ifcStatus, kIfc}},
     {"192.168.1.10/255.255.255.0/192.168.1.1dc+ 10.0.0.2/255.0.0.0/0.0.0.0s-+ "
      "0.0.0.0/0.0.0.0/0.0.0.0d-- 0.0.0.0/0.0.0.0/0.0.0.0d-- "}},
    {"CallRequestAccepted",
     {{ipd_core_call, "struct.pack('<III', 4, 1, 0) + b'studio-a@public\\0'"}},
     {"Call status received: 4-Call request accepted, mode: RVCP, info: 0-Normal"}},
    {"CallStateUnknownModeAndInfo",
     {{ipd_core_call, "struct.pack('<III', 99, 9, 40)"}},
     {"Call status received: 99-<unknown>, mode: NONE, info: 40-<unknown>"}},
    {"DisconnectReason",
     {{ipd_core_call, "struct.pack('<III', 12, 1, 3)"}},
     {},
     "Disconnect reason:\nThe Tavix you are trying to reach is not online"},
    {"NotAnsweringAfterOutgoingCall",
     {{ipd_core_call, "struct.pack('<III', 6, 1, 0)"},
      {ipd_core_call, "struct.pack('<III', 12, 1, 8)"}},
     {},
     "Disconnect reason:\nThe Tavix you are trying to reach is not answering"},
    {"NotAnsweringAfterIncomingCall",
     {{ipd_core_call, "struct.pack('<III', 13, 1, 0) + b'caller\\0'"},
      {ipd_core_call, "struct.pack('<III', 12, 1, 8)"}},
     {"Call status received: 12-Idle"},
     nullptr,
     "not answering",
     -1,
     true},
    {"ConnectedThroughTheServer",
     {{ipd_core_call, "struct.pack('<III', 11, 1, 17) + b'far\\0'"}},
     {},
     "Cannot connect directly to far side.\nAudio data routed through the server."},
    {"ConnectedOverRtp",
     {{ipd_core_call, "struct.pack('<III', 11, 3, 17) + b'far\\0'"}},
     {"Call status received: 11-Connected, mode: RTP"},
     nullptr,
     "routed through the server"},
    {"ConnectedOtherwise",
     {{ipd_core_call, "struct.pack('<III', 11, 2, 0) + b'\\0'"}},
     {},
     "A call is already in progress.\nPlease disconnect first!"},
    {"IncomingCallRings",
     {{ipd_core_call, "struct.pack('<III', 13, 1, 0) + b'caller\\0'"}},
     {"Call status received: 13-Incoming call"},
     nullptr,
     nullptr,
     -1,
     true},
    {"Notice",
     {{ipd_core_notice, "b'Hello panel\\0' + struct.pack('<IQ', 4, 0)"}},
     {},
     nullptr,
     nullptr,
     -1,
     false,
     true},
    {"AddSipBuddy",
     {{ipd_ui_addBuddy, "b'sip:alice@example.org\\0Alice\\0'"}},
     {"UI added buddy: dev(alice@example.org) grp() nick(Alice) SIP panic(0) id(-1) stat(0)"}},
    {"AddBuddyWithoutAddress",
     {{ipd_ui_addBuddy, "b'\\0Alice\\0'"}},
     {},
     nullptr,
     "UI added buddy"},
    {"AddBuddyFromABadAddress",
     {{ipd_ui_addBuddy, "b'mailto:x\\0\\0'"}},
     {"Cannot make buddy from <mailto:x>, error -"}},
    {"SerialDeviceRemoved",
     {{ipd_rs232_control, "struct.pack('<Ii', 5, -1) + b'ttyUSB0\\0'"}},
     {},
     "RS232 device ttyUSB0 removed."},
    {"SerialDeviceAttached",
     {{ipd_rs232_control, "struct.pack('<Ii', 5, 1) + b'ttyUSB1\\0'"}},
     {},
     "RS232 device ttyUSB1 attached."},
    {"SerialOtherSub",
     {{ipd_rs232_control, "struct.pack('<Ii', 3, 1) + b'ttyUSB1\\0'"}},
     {},
     nullptr,
     "RS232 device"},
    {"AesInfo",
     {{ipd_codec_aesInfo, "struct.pack('<BBIII', 1, 0, 47999, 48000, 3)"}},
     {"AESinfo lock=1 prof=0 srInd=48000 srReal=47999 lckChg=3"}},
    {"LedPattern", {{ipd_ui_ledPattern, "struct.pack('<I', 0x1A5)"}}, {}, nullptr, nullptr, 0xA5},
    // A text without its NUL ends the list; ui goes on (it answers the notice after it).
    {"GroupListCutShort",
     {{ipd_tel_groupList, "b'public\\0stud'"},
      {ipd_core_notice, "b'Still here\\0' + struct.pack('<IQ', 4, 0)"}},
     {"TAVIX-light is on: Group list"},
     nullptr,
     nullptr,
     -1,
     false,
     true},
    {"WifiScanCutShort",
     {{ipd_net_wifiScan, "b'net\\0' + struct.pack('<HI', 40, 2) + b'cut'"}},
     {}},
    {"UnknownCode",
     {{999, "struct.pack('<I', 1)"}, {ipd_stor_ntpStatus, "struct.pack('<I', 1)"}},
     {}},
};

class UiDispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(UiDispatch, Message) {
  QN_IN_PRIVATE_NETWORK();
  const DispatchCase& c = GetParam();
  UiUnit u;
  auto hardware = u.unit.attach(1);
  ASSERT_TRUE(hardware != nullptr);
  for (const Message& m : c.messages) ASSERT_TRUE(u.toUi(m.code, pack(m.payload)));
  for (const char* line : c.lines) EXPECT_TRUE(u.outputHas(line)) << u.output();
  if (c.notice != nullptr) {
    const std::string notice = u.shell->waitFor(ipd_core_notice, 5000);
    EXPECT_EQ(notice.substr(0, notice.find('\0')), c.notice);
  }
  if (c.melody) {
    std::string melody;
    for (int i = 0; i < 20 && qntest::readU32(melody) != ipd_hw_playMelody; ++i) {
      melody = qntest::nextMessage(*hardware, 5000);  // the hub's own messages come first
    }
    EXPECT_EQ(melody, qntest::u32(ipd_hw_playMelody) + std::string("A3-3A3-3A3", 11));
  }
  if (c.controlByte >= 0) {
    EXPECT_TRUE(u.until("the LED register",
                        [&] { return platform::SimPanel::controlByte() == c.controlByte; }));
  }
  if (c.popup) {
    EXPECT_TRUE(u.until("the popup", popupShown));
  }
  if (c.absent != nullptr) {
    EXPECT_TRUE(qntest::staysFalse(
        std::string("\"") + c.absent + "\"",
        [&] {
          (void)u.shell->waitFor(ipd_core_notice, 1);
          std::string seen = u.output();
          for (const std::string& m : u.shell->received()) seen += m;
          return seen.find(c.absent) != std::string::npos;
        },
        500ms));
  }
  EXPECT_TRUE(u.ui->running());
  u.panel->keepScreen(c.name);
}

INSTANTIATE_TEST_SUITE_P(Core, UiDispatch, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A flood of messages whose every entry is refused: a few lines a second, the rest
// counted in one line when their second is over; nothing is lost from the count.
TEST(UiDispatchFlood, RefusalsStayWithinTheirBudget) {
  QN_IN_PRIVATE_NETWORK();
  UiUnit u;
  constexpr int kMessages = 40;
  // 1000 empty entries each; small enough that the burst fits the sockets' buffers.
  const std::string zeros(3000, '\0');
  for (int i = 0; i < kMessages; ++i) ASSERT_TRUE(u.toUi(ipd_tel_peerStatus, zeros));
  const std::regex counted(R"(: (\d+) more lines of refused message entries not logged)");
  const auto tally = [&](int& shown, int& held) {
    const std::string out = u.output();
    shown = 0;
    held = 0;
    for (size_t at = out.find("(1000 entries refused)"); at != std::string::npos;
         at = out.find("(1000 entries refused)", at + 1))
      ++shown;
    for (std::sregex_iterator it(out.begin(), out.end(), counted), end; it != end; ++it)
      held += std::stoi((*it)[1].str());
  };
  int shown = 0;
  int held = 0;
  EXPECT_TRUE(u.until(
      "every message told or counted",
      [&] {
        tally(shown, held);
        return shown + held == kMessages;
      },
      15s))
      << shown << " shown, " << held << " counted";
  EXPECT_GE(shown, 1);
  // The messages arrive within a few seconds at most: a few budgets' worth of lines.
  EXPECT_LE(shown, 4 * LogBudget::kLinesPerInterval);
  EXPECT_GE(held, 1);
  EXPECT_TRUE(u.ui->running());
}

// A message of three bytes holds no code: ignored.
TEST(UiDispatchShort, ThreeBytesAreIgnored) {
  QN_IN_PRIVATE_NETWORK();
  UiUnit u;
  auto shell = u.unit.attach(5);
  ASSERT_TRUE(shell != nullptr);
  QNTudpClient::TxMsg& m = shell->newMsg();
  m.putU16(40).putU8(0);
  ASSERT_EQ(m.send(UiUnit::kUiType), 0);
  ASSERT_TRUE(u.toUi(ipd_core_notice, pack("b'After\\0' + struct.pack('<IQ', 4, 0)")));
  EXPECT_TRUE(u.until("the popup", popupShown));
}

// The clock check at start: a popup only when "date" does not say UTC.
class UiUtc : public ::testing::TestWithParam<std::pair<const char*, bool>> {};

TEST_P(UiUtc, PopupWhenNotUtc) {
  QN_IN_PRIVATE_NETWORK();
  UiOptions options;
  options.environment = {std::string("TZ=") + GetParam().first};
  UiUnit u(options);
  if (GetParam().second) {
    EXPECT_TRUE(u.until("the UTC popup", popupShown));
  } else {
    EXPECT_TRUE(u.until("the main menu", mainMenuShown));
    EXPECT_TRUE(qntest::staysFalse("a popup", popupShown, 500ms));
  }
  u.panel->keepScreen(GetParam().second ? "not-utc" : "utc");
}

INSTANTIATE_TEST_SUITE_P(Clock, UiUtc,
                         ::testing::Values(std::make_pair("UTC", false),
                                           std::make_pair("Europe/Berlin", true)),
                         [](const auto& info) {
                           return info.param.second ? std::string("Berlin") : std::string("Utc");
                         });

}  // namespace
}  // namespace uitest
