// The front panel and the web interface of one unit together: the logs page's screenshot
// is the panel's picture, a device name set on the web comes up on the panel's main
// menu, and the display dim time-out chosen on the panel's system page is what the web's
// system page shows.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <vector>

#include <gtest/gtest.h>

#include "PanelScenario.h"
#include "QNFTlib/shm/QNTpanelFrame.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/CoreUnit.h"
#include "support/Wait.h"
#include "support/WebClient.h"

namespace qntest::panel {
namespace {

// The web's picture of a grey level (its screenshot's colour table).
uint32_t webGrey(int level) { return level >= 15 ? 0xFF : static_cast<uint32_t>(level) * 0x10; }

// An 8-bit RGB PNG of 256 x 64 pixels decoded with python3's zlib: one pixel a line of
// six hex digits, or the reason it is no such picture.
constexpr const char* kDecodePng = R"(import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
if data[:8] != b'\x89PNG\r\n\x1a\n':
    sys.exit('no PNG signature')
at, chunks = 8, {}
while at < len(data):
    length, kind = struct.unpack('>I4s', data[at:at + 8])
    chunks.setdefault(kind, b'')
    chunks[kind] += data[at + 8:at + 8 + length]
    at += 12 + length
width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', chunks[b'IHDR'])
if (width, height, depth, colour, interlace) != (256, 64, 8, 2, 0):
    sys.exit('not 256x64 8-bit RGB: %r' % ((width, height, depth, colour, interlace),))
raw, stride, rows, prior = zlib.decompress(chunks[b'IDAT']), 256 * 3, [], bytearray(256 * 3)
for y in range(64):
    kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - 3] if i >= 3 else 0
        b = prior[i]
        c = prior[i - 3] if i >= 3 else 0
        if kind == 1: line[i] = (line[i] + a) & 255
        elif kind == 2: line[i] = (line[i] + b) & 255
        elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prior = line
print('\n'.join('%02x%02x%02x' % tuple(r[3 * x:3 * x + 3]) for r in rows for x in range(256)))
)";

// The frame buffer the unit's ui draws into, read in the unit's IPC namespace; empty when
// there is none.
std::vector<uint32_t> frameBuffer(PanelUnit& u) {
  UnitNamespace::Scope inside(u.unit.space());
  const int id = shmget(kShmPanelFrameKey, kShmPanelFrameBytes, 0);
  if (id < 0) return {};
  void* at = shmat(id, nullptr, SHM_RDONLY);
  if (at == reinterpret_cast<void*>(-1)) return {};
  const auto* words = static_cast<const uint32_t*>(at);
  std::vector<uint32_t> frame(words, words + kShmPanelFrameWidth * kShmPanelFrameHeight);
  (void)shmdt(at);
  return frame;
}

// Asks for the logs page, fetches its screenshot and compares it with the panel and the
// frame buffer as they stand; "" when all three agree, else what differed.
std::string screenshotDifference(PanelUnit& u) {
  const WebAnswer logs = webGet(u, "/logs");
  if (logs.code != "200") return "the logs page answered " + logs.code;
  if (logs.body.find("/tmp/screenshot.png") == std::string::npos)
    return "no screenshot on the logs page:\n" + logs.body.substr(0, 2000);
  const std::string file = u.unit.root().real("/tmp/fetched-screenshot.png");
  {
    UnitNamespace::Scope inside(u.unit.space());
    const Reply picture = curl("/tmp/screenshot.png", {"-u", "admin:", "-o", file}, 10);
    if (picture.code != "200") return "the screenshot answered " + picture.code;
  }
  const std::vector<int> shown = uitest::panelPicture();
  const std::vector<uint32_t> frame = frameBuffer(u);
  int status = -1;
  const std::string decoded = commandOutput({"python3", "-c", kDecodePng, file}, &status);
  if (status != 0) return "the screenshot is no picture of the panel: " + decoded;
  if (frame.size() != shown.size()) return "no frame buffer";
  std::vector<uint32_t> web;
  for (size_t at = 0; at + 6 <= decoded.size(); at += 7)
    web.push_back(static_cast<uint32_t>(std::stoul(decoded.substr(at, 6), nullptr, 16)));
  if (web.size() != shown.size())
    return "the screenshot has " + std::to_string(web.size()) + " pixels";
  int differ = 0, first = -1;
  for (size_t i = 0; i < web.size(); ++i) {
    const uint32_t grey = webGrey(shown[i]);
    const uint32_t panelRgb = grey << 16 | grey << 8 | grey;
    const uint32_t frameGrey = webGrey(static_cast<int>(frame[i] & 0xF));
    const uint32_t frameRgb = frameGrey << 16 | frameGrey << 8 | frameGrey;
    if (web[i] != panelRgb || web[i] != frameRgb) {
      ++differ;
      if (first < 0) first = static_cast<int>(i);
    }
  }
  if (differ == 0) return "";
  return std::to_string(differ) + " pixels differ, the first at (" + std::to_string(first % 256) +
         ", " + std::to_string(first / 256) + ")";
}

TEST(PanelWeb, TheScreenshotTheDeviceNameAndTheDimTimeOutAgree) {
  QN_IN_PRIVATE_NETWORK();
  PanelUnit u("unit");
  ASSERT_TRUE(u.start()) << u.report();
  ASSERT_TRUE(u.shows("main-menu", uitest::mainMenuShown)) << u.report();

  // The logs page's screenshot of the main menu, and of the setup menu, are the panel.
  std::string difference;
  EXPECT_TRUE(waitUntil(
      "the screenshot of the main menu",
      [&] { return (difference = screenshotDifference(u)).empty(); }, 30s, 500ms))
      << difference << "\n"
      << u.report();

  // A device name set on the web's streaming page comes up on the main menu, drawn in
  // the menu's font at its middle.
  const std::string name = "Studio_Web";
  const WebAnswer set = webGet(u, "/streaming?DEVNAME=" + name);
  EXPECT_TRUE(set.code == "200" || set.code == "303") << set.code << "\n" << u.report();
  const Ink expected = inkOfText("F9x5p", name, 1);
  ASSERT_GT(expected.width, 30);
  // Between the left and right button columns, clear of the rows of buttons.
  EXPECT_TRUE(u.shows(
      "main-menu-with-the-web-name", [&] { return inkOfPanel(71, 21, 114, 21) == expected; }, 20s))
      << "the name's ink " << inkOfPanel(71, 21, 114, 21).width << " x "
      << inkOfPanel(71, 21, 114, 21).height << ", expected " << expected.width << " x "
      << expected.height << "\n"
      << u.report();
  EXPECT_NE(webGet(u, "/streaming").body.find("value=\"" + name + "\""), std::string::npos);
  EXPECT_TRUE(waitUntil(
      "the screenshot with the name",
      [&] { return (difference = screenshotDifference(u)).empty(); }, 30s, 500ms))
      << difference << "\n"
      << u.report();

  // The dim time-out chosen on the panel ("1 hour") is what the web's system page shows.
  const std::string before = selectedOption(webGet(u, "/system").body, "SCREENTIMO");
  EXPECT_NE(before, "4") << "the factory setting is already the one the test chooses";
  ASSERT_TRUE(setDimTimeoutOnPanel(u, 4, "")) << u.report();
  std::string shown;
  EXPECT_TRUE(waitUntil(
      "the web's dim time-out",
      [&] { return (shown = selectedOption(webGet(u, "/system").body, "SCREENTIMO")) == "4"; }, 20s,
      500ms))
      << "the system page shows " << shown << "\n"
      << u.report();
  // The setup menu on the web's screenshot too.
  ASSERT_TRUE(openSetupMenu(u, "again-"));
  EXPECT_TRUE(waitUntil(
      "the screenshot of the setup menu",
      [&] { return (difference = screenshotDifference(u)).empty(); }, 30s, 500ms))
      << difference << "\n"
      << u.report();
}

// The status window follows the directory settings set on the web's streaming form: the
// version page's name line reads NAME@GROUP, and the LAN page's state, "No Gateway!"
// while a directory server is set (the network keeper reports the LAN port without a
// gateway), turns to "UP & RUNNING" once the server is cleared.
TEST(PanelWeb, TheStatusWindowFollowsTheNameAndTheServerSetOnTheWeb) {
  QN_IN_PRIVATE_NETWORK();
  PanelUnit u("unit");
  // The run command's network keeper reports the loopback port: an address, no gateway.
  u.unit.runCommandStandIns = true;
  ASSERT_TRUE(u.start()) << u.report();
  ASSERT_TRUE(u.shows("main-menu", uitest::mainMenuShown)) << u.report();
  const WebAnswer named = webGet(u, "/streaming?DEVNAME=Studio_7&TAVIXGROUP=Newsroom");
  EXPECT_TRUE(named.code == "200" || named.code == "303") << named.code << "\n" << u.report();
  // ESC held: the version page.
  ASSERT_TRUE(u.panel.press(15));
  EXPECT_TRUE(u.shows("status-version-with-the-web-name", [] {
    return uitest::statusVersionPageShown() && textShown("Studio_7@Newsroom", "F9x5p");
  })) << u.report();
  ASSERT_TRUE(u.panel.release(15));
  ASSERT_TRUE(turnAndSee(u, -4)) << u.report();
  EXPECT_TRUE(u.shows("status-lan-with-a-server", [] { return textShown("No Gateway!", "F9x5p"); }))
      << u.report();
  const WebAnswer cleared = webGet(u, "/streaming?TAVIXSERVER=");
  EXPECT_TRUE(cleared.code == "200" || cleared.code == "303") << cleared.code;
  EXPECT_TRUE(u.shows("status-lan-without-a-server", [] {
    return textShown("UP & RUNNING", "F9x5p");
  })) << u.report();
}

// The status texts a stamp of the call state's time could read under the zone, for each
// second of the span.
std::vector<std::string> idleTexts(std::chrono::system_clock::time_point from,
                                   std::chrono::system_clock::time_point to, int zoneMinutes) {
  std::vector<std::string> texts;
  for (auto t = from; t <= to; t += std::chrono::seconds(1)) {
    const time_t local = std::chrono::system_clock::to_time_t(t) + zoneMinutes * 60;
    tm parts{};
    (void)gmtime_r(&local, &parts);
    char text[48];
    std::snprintf(text, sizeof text, "Idle, %02d-%02d:%02d:%02d", parts.tm_mday, parts.tm_hour,
                  parts.tm_min, parts.tm_sec);
    texts.emplace_back(text);
  }
  return texts;
}

// The first call state after a start comes before the time zone has arrived: its stamp on
// the status window is in the zone set on the web all the same, not in UTC.
TEST(PanelWeb, TheFirstCallStatusAfterAStartIsInLocalTime) {
  QN_IN_PRIVATE_NETWORK();
  constexpr int kZone = -300;
  PanelUnit u("unit");
  ASSERT_TRUE(u.start()) << u.report();
  ASSERT_TRUE(u.shows("main-menu", uitest::mainMenuShown)) << u.report();
  const WebAnswer zone = webGet(u, "/system?TIMEZONE=" + std::to_string(kZone));
  EXPECT_TRUE(zone.code == "200" || zone.code == "303") << zone.code;
  ASSERT_TRUE(waitUntil(
      "the zone on the web's system page",
      [&] { return selectedOption(webGet(u, "/system").body, "TIMEZONE") == "-300"; }, 20s, 500ms));
  const auto before = std::chrono::system_clock::now() - std::chrono::seconds(1);
  ASSERT_TRUE(u.restart()) << u.report();
  ASSERT_TRUE(u.shows("main-menu-after-the-restart", uitest::mainMenuShown)) << u.report();
  u.panel.click(14);
  ASSERT_TRUE(u.shows("status-after-the-restart", uitest::statusOverviewShown)) << u.report();
  // The call status page, next to the overview.
  ASSERT_TRUE(turnAndSee(u, 1)) << u.report();
  const auto after = std::chrono::system_clock::now() + std::chrono::seconds(1);
  const std::vector<std::string> local = idleTexts(before, after, kZone);
  const std::vector<std::string> utc = idleTexts(before, after, 0);
  const auto anyShown = [](const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
      if (textShown(text, "F9x5p")) return true;
    }
    return false;
  };
  EXPECT_TRUE(u.shows("status-first-state-in-local-time", [&] { return anyShown(local); }))
      << u.report();
  EXPECT_FALSE(anyShown(utc));
}

}  // namespace
}  // namespace qntest::panel
