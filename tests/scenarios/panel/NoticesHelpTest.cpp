// Notices and help on the front panel of a whole unit: a notice that the diagnostic shell
// sends through the hub pops up with the time line of its event in the unit's time zone;
// the help key on the main menu's buttons shows each one's own help text; a display dimmed
// after the dim time-out chosen on the system page wakes for an incoming call that a far
// unit on the wire makes through the codec stand-in and the call engine.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PanelScenario.h"
#include "app/telephony/base/RvcpProtocol.h"
#include "app/ui/framework/R7helpTexts.h"
#include "support/CoreUnit.h"
#include "support/Wait.h"

namespace qntest::panel {
namespace {

constexpr int kHelpKey = 1;
constexpr int kEsc = 15;
// Inside the popup's frame on the panel, where its text stands in black on the light
// ground.
constexpr int kPopupX = 26;
constexpr int kPopupY = 3;
constexpr int kPopupTextWidth = 194;
constexpr int kPopupTextHeight = 58;
constexpr int kPopupInk = 0;

std::string tail(const std::string& text, size_t bytes) {
  return text.size() <= bytes ? text : "..." + text.substr(text.size() - bytes);
}

// "2014-03-07 16:05:09": the local time of seconds since the epoch, minutes east of UTC.
std::string localTime(int64_t seconds, int zoneMinutes) {
  const time_t at = static_cast<time_t>(seconds + zoneMinutes * 60);
  tm parts{};
  (void)gmtime_r(&at, &parts);
  char text[32];
  (void)std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The popup's text lines drawn on the panel: the bands of rows of its text area with ink.
std::vector<std::pair<int, int>> popupLines() {
  return litBands(kPopupX, kPopupY, kPopupTextWidth, kPopupTextHeight, kPopupInk);
}

// The popup's first line is the start of text as the popup wraps it: the ink of some run
// of its first words in the popup's font.
bool firstLineIs(const std::string& text) {
  const std::vector<std::pair<int, int>> lines = popupLines();
  if (lines.empty()) return false;
  const Ink first = inkOfPanel(kPopupX, lines[0].first, kPopupTextWidth,
                               lines[0].second - lines[0].first + 1, kPopupInk);
  const std::string firstParagraph = text.substr(0, text.find('\n'));
  for (size_t end = firstParagraph.find(' '); end != std::string::npos;
       end = firstParagraph.find(' ', end + 1))
    for (int spacing : {0, 1})
      if (inkOfText("Tah10p", firstParagraph.substr(0, end), spacing) == first) return true;
  for (int spacing : {0, 1})
    if (inkOfText("Tah10p", firstParagraph, spacing) == first) return true;
  return false;
}

// For a failure message of a call: what the call engine logged and what the codec
// stand-in carried between the wire and the engine.
std::string callReport(PanelUnit& u) {
  std::string record;
  for (const std::string& line : u.unit.codec().lines()) record += line + "\n";
  return "call engine:\n" + tail(u.unit.root().readFile("/var/log/telephony.out"), 3000) +
         "\ncodec stand-in:\n" + tail(record, 3000) + "\n" + u.report();
}

// A far unit at 127.0.0.5 calls: its QUERY until the unit's READY, then its CALL until
// the unit's ALERTING, written with the independent datagram module. What it saw.
std::string farUnitCalls(PanelUnit& u) {
  UnitNamespace::Scope inside(u.unit.space());
  int status = -1;
  const std::string out = pythonOutput(
      "import select, socket, sys, time\n"
      "sys.path.insert(0, '" QN_SOURCE_DIR
      "/tests/peers/rvcp')\n"
      "import rvcp, peer\n"
      "C = " +
          std::to_string(rvcp::kScramblerConstant) +
          "\n"
          "SSRC = 0x1A2B3C4D\n"
          "sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
          "sock.bind(('127.0.0.5', 6001))\n"
          "def until(datagram, wanted, seconds):\n"
          "    end = time.monotonic() + seconds\n"
          "    while time.monotonic() < end:\n"
          "        sock.sendto(datagram, ('127.0.0.1', 9150))\n"
          "        stop = time.monotonic() + 1.0\n"
          "        while time.monotonic() < stop:\n"
          "            ready, _, _ = select.select([sock], [], [], max(0.0, stop - "
          "time.monotonic()))\n"
          "            if not ready:\n"
          "                break\n"
          "            parsed = rvcp.read(sock.recv(65535), C)\n"
          "            if parsed:\n"
          "                print('got', parsed[0]['type'])\n"
          "                if parsed[0]['type'] == wanted:\n"
          "                    return True\n"
          "    return False\n"
          "q = peer.query(SSRC, C, 'Far Studio', 'public', ['G.722'], ['G.722'])\n"
          "if not until(q, 5003, 20):\n"
          "    sys.exit('no READY')\n"
          "call = rvcp.write(5004, SSRC, [rvcp.u32('RQ', 7), rvcp.field('SF', 'G.722')], C)\n"
          "if not until(call, 5005, 20):\n"
          "    sys.exit('no ALERTING')\n"
          "print('ringing')\n",
      &status);
  return status == 0 ? out : "failed (" + std::to_string(status) + "): " + out;
}

TEST(PanelNotices, ANoticeHelpAndACallThatWakesTheDimmedPanel) {
  QN_IN_PRIVATE_NETWORK();
  PanelUnit u("unit");
  u.unit.codecTexts = {"G.722", "PCM"};
  ASSERT_TRUE(u.start()) << u.report();
  ASSERT_TRUE(u.shows("main-menu", uitest::mainMenuShown)) << u.report();

  // A notice from the diagnostic shell: its text and the time line of the event in the
  // unit's time zone (the web's system page says which).
  const std::string zone = selectedOption(webGet(u, "/system").body, "TIMEZONE");
  ASSERT_FALSE(zone.empty()) << u.report();
  const int64_t sentAfter = nowSeconds();
  int shellStatus = -1;
  const std::string said = u.unit.shell("popup Studio notice", &shellStatus);
  EXPECT_EQ(shellStatus, 0) << said;
  const int64_t sentBefore = nowSeconds();
  ASSERT_TRUE(u.shows("notice", [] { return uitest::popupShown() && popupLines().size() == 2; }))
      << popupLines().size() << " lines\n"
      << u.report();
  const std::vector<std::pair<int, int>> lines = popupLines();
  const Ink timeLine = inkOfPanel(kPopupX, lines[1].first, kPopupTextWidth,
                                  lines[1].second - lines[1].first + 1, kPopupInk);
  std::string matched;
  for (int64_t t = sentAfter - 1; t <= sentBefore + 1 && matched.empty(); ++t)
    for (int spacing : {0, 1})
      if (inkOfText("Tah10p", localTime(t, std::stoi(zone)), spacing) == timeLine)
        matched = localTime(t, std::stoi(zone));
  EXPECT_FALSE(matched.empty()) << "the second line is no time between "
                                << localTime(sentAfter - 1, std::stoi(zone)) << " and "
                                << localTime(sentBefore + 1, std::stoi(zone)) << "\n"
                                << u.report();
  EXPECT_TRUE(firstLineIs("Studio notice")) << u.report();
  u.panel.click(kEsc);
  ASSERT_TRUE(u.shows("notice-dismissed", [] {
    return !uitest::popupShown() && uitest::mainMenuShown();
  })) << u.report();

  // The help key on five buttons of the main menu: each shows its own text.
  struct Button {
    int button;
    const char* name;
    int helpId;
  };
  const Button buttons[] = {{uitest::kStatus, "status", 33},
                            {uitest::kPhonebook, "phonebook", 37},
                            {uitest::kAudio, "audio", 35},
                            {uitest::kSetup, "setup", 34},
                            {uitest::kHistory, "history", 32}};
  std::vector<std::vector<int>> helps;
  for (const auto& [button, name, helpId] : buttons) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(uitest::turnUntil(u.panel, button)) << u.report();
    u.panel.click(kHelpKey);
    ASSERT_TRUE(u.shows(std::string("help-") + name, [] {
      return uitest::popupShown() && popupLines().size() >= 2;
    })) << u.report();
    const std::string help = R7helpPool().lookup(helpId, 0);
    EXPECT_TRUE(firstLineIs(help)) << "the first line is not the start of \"" << help << "\"\n"
                                   << u.report();
    EXPECT_FALSE(firstLineIs(R7helpPool().lookup(0, 0))) << "the text without help\n" << u.report();
    helps.push_back(uitest::panelPicture());
    for (size_t i = 0; i + 1 < helps.size(); ++i)
      EXPECT_NE(helps[i], helps.back()) << "the same help as " << buttons[i].name << "\n"
                                        << u.report();
    u.panel.click(kEsc);
    ASSERT_TRUE(u.shows(std::string("help-") + name + "-closed", [] {
      return !uitest::popupShown() && uitest::mainMenuShown();
    })) << u.report();
  }
  // The Help button has no help of its own: the help key leaves the menu as it is.
  ASSERT_TRUE(uitest::turnUntil(u.panel, uitest::kHelp)) << u.report();
  u.panel.click(kHelpKey);
  EXPECT_TRUE(staysFalse("help on the Help button", uitest::popupShown, 1s)) << u.report();

  // Automatic answering off (an answered call does not wake the display) and the dim
  // time-out 5 s on the system page: the display dims...
  ASSERT_TRUE(chooseOnSystemPage(u, {{kSystemAutoanswer, 0}, {kSystemDimTimeout, 1}}, "dim-"))
      << u.report();
  ASSERT_TRUE(u.shows("dimmed", uitest::saverShown, 30s)) << u.report();
  // ... and an incoming call from a far unit wakes it with the call's question.
  const std::string far = farUnitCalls(u);
  EXPECT_NE(far.find("ringing"), std::string::npos) << far << "\n" << callReport(u);
  EXPECT_TRUE(
      u.shows("woken-by-the-call", [] { return !uitest::saverShown() && uitest::questionShown(); }))
      << far << "\n"
      << callReport(u);
}

}  // namespace
}  // namespace qntest::panel
