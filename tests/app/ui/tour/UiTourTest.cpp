// The screen tour: units with core, storage and ui on fresh roots, walked through the
// front panel's screens with the panel driver. Each screen is kept as a PNG of what the
// panel shows in <build>/screen-tour/, with index.txt naming it, the keys that led there
// and the window it shows. The tour runs in parts, each on a unit of its own that starts
// on the main menu (the parts can run side by side); together they show every window of
// the desktop's table, and a part fails when a window it stands for did not appear or a
// screen did not. Every picture equals the shared frame buffer that ui draws into.
// Nothing depends on the clock: notices have no time, the board's clock stands still and
// ui sees UTC.
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "UiUnit.h"
#include "app/common/MessageCodes.h"
#include "app/common/SysvarTable.h"
#include "app/ui/desktop/R7desktop.h"
#include "platform/portio/sim/SimPanel.h"
#include "platform/system/SystemControl.h"
#include "support/CoreUnit.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"

namespace uitest {
namespace {

const std::string kFolder = std::string(QN_BINARY_DIR) + "/screen-tour";

// The windows of the desktop's table, in its order (0 for the two without an id).
struct TourWindow {
  int32_t id;
  const char* name;
};
constexpr TourWindow kTourWindows[] = {
    {6, "main menu"},
    {3, "setup menu"},
    {2, "status"},
    {7, "network"},
    {8, "call history"},
    {5, "disconnect question"},
    {9, "LAN"},
    {10, "WAN"},
    {4, "phonebook"},
    {29, "manual dial"},
    {11, "directory server"},
    {12, "audio"},
    {13, "parallel port"},
    {14, "system"},
    {16, "codec"},
    {30, "WiFi list"},
    {17, "WiFi"},
    {18, "UMTS/EVDO"},
    {19, "SIP"},
    {20, "TL stream"},
    {21, "software"},
    {22, "contacts"},
    {23, "buddy editor"},
    {26, "device browser"},
    {25, "group browser"},
    {27, "group creation"},
    {28, "incoming call"},
    {15, "popup"},
    {0, "volume overlay"},
    {31, "setup wizard"},
    {0, "screen saver"},
};
constexpr int kTourWindowCount = static_cast<int>(sizeof kTourWindows / sizeof kTourWindows[0]);
// Positions in kTourWindows; kNoWindow for the boot picture, which ui does not draw.
enum Window {
  kNoWindow = -1,
  kMainMenuW,
  kSetupMenuW,
  kStatusW,
  kNetworkW,
  kHistoryW,
  kDisconnectW,
  kLanW,
  kWanW,
  kPhonebookW,
  kManualDialW,
  kTavixServerW,
  kAudioW,
  kParportW,
  kSystemW,
  kCodecW,
  kWifiListW,
  kWifiW,
  kUmtsW,
  kSipW,
  kTlnetW,
  kSoftwareW,
  kContactsW,
  kEditBuddyW,
  kBrowseDevicesW,
  kBrowseGroupsW,
  kTavixGroupW,
  kAcceptW,
  kPopupW,
  kVolumeW,
  kWizardW,
  kSaverW,
};

// The parts of the tour, in the order of the index, and the windows each must show.
struct TourPart {
  const char* name;
  std::vector<int> windows;
};
const TourPart kParts[] = {
    {"menus",
     {kMainMenuW, kSetupMenuW, kSystemW,   kNetworkW,    kWanW,         kLanW,        kTlnetW,
      kSipW,      kWifiW,      kWifiListW, kUmtsW,       kTavixServerW, kTavixGroupW, kStatusW,
      kPopupW,    kPhonebookW, kAcceptW,   kDisconnectW, kVolumeW,      kSaverW}},
    {"pages",
     {kCodecW, kSoftwareW, kParportW, kAudioW, kContactsW, kBrowseGroupsW, kBrowseDevicesW,
      kEditBuddyW, kManualDialW, kPopupW, kHistoryW}},
    {"wizard", {kWizardW}},
    {"analog", {kAudioW}},
};

const TourPart& part(const std::string& name) {
  for (const TourPart& p : kParts)
    if (name == p.name) return p;
  ADD_FAILURE() << "no part " << name;
  return kParts[0];
}

std::string partIndex(const std::string& name) { return kFolder + "/index-" + name + ".txt"; }

// Where ui writes the census of its texts for a part (see UItextCensus.h).
std::string partCensus(const std::string& name) { return kFolder + "/.census-" + name + ".txt"; }

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  bool meets(const Box& o) const {
    return !empty() && !o.empty() && x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
  bool inside(const Box& o) const {
    return x >= o.x && y >= o.y && x + w <= o.x + o.w && y + h <= o.y + o.h;
  }
};
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << b.x << "," << b.y << " " << b.w << "x" << b.h;
}

// One text of the census: its window's number, its control's rectangle, its ink box.
struct CensusText {
  int window = -1;
  Box control;
  Box ink;
  std::string text;
};

// What the census says is wrong with the texts on the screen, one line each. The rules:
// - only texts with ink count; a text under a window painted after its own (a popup, the
//   volume overlay over part of a menu) is hidden there and does not count;
// - a text's ink must lie inside the screen and inside the control that drew it; a list
//   draws its rows itself, so a row's control is the list, and a row scrolled half out of
//   the list shows as cut;
// - no two texts may share ink box pixels, whichever controls drew them (two texts of one
//   control, like a label and a value, count too);
// - meters, lamps, icons and frames are no texts and are not looked at; a blinking cursor
//   or an edit field's text counts as drawn in the state the still picture shows.
std::vector<std::string> censusFaults(const std::string& file) {
  std::ifstream in(file);
  if (!in) return {"no census of the texts in " + file};
  std::vector<std::pair<int, Box>> windows;
  std::vector<CensusText> texts;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string word;
    fields >> word;
    if (word == "paint") {
      std::pair<int, Box> w;
      fields >> w.first >> w.second.x >> w.second.y >> w.second.w >> w.second.h;
      windows.push_back(w);
      continue;
    }
    CensusText t;
    Box window;
    std::string c, i;
    fields >> t.window >> window.x >> window.y >> window.w >> window.h >> c >> t.control.x >>
        t.control.y >> t.control.w >> t.control.h >> i >> t.ink.x >> t.ink.y >> t.ink.w >> t.ink.h;
    const size_t tab = line.rfind('\t');
    t.text = tab == std::string::npos ? "" : line.substr(tab + 1);
    if (!t.ink.empty()) texts.push_back(t);
  }
  const auto hidden = [&windows](const CensusText& t) {
    for (const auto& [n, box] : windows) {
      if (n > t.window && box.meets(t.ink)) return true;
    }
    return false;
  };
  std::vector<const CensusText*> shown;
  for (const CensusText& t : texts) {
    if (!hidden(t)) shown.push_back(&t);
  }
  std::vector<std::string> faults;
  if (windows.empty()) faults.push_back("a census without a window painted");
  const Box screen{0, 0, 256, 64};
  for (const CensusText* t : shown) {
    std::ostringstream f;
    if (!t->ink.inside(screen)) {
      f << "\"" << t->text << "\" (ink " << t->ink << ") cut by the screen's edge";
    } else if (!t->ink.inside(t->control)) {
      f << "\"" << t->text << "\" (ink " << t->ink << ") cut by its control (" << t->control << ")";
    }
    if (!f.str().empty()) faults.push_back(f.str());
  }
  for (size_t a = 0; a < shown.size(); ++a) {
    for (size_t b = a + 1; b < shown.size(); ++b) {
      if (!shown[a]->ink.meets(shown[b]->ink)) continue;
      std::ostringstream f;
      f << "\"" << shown[a]->text << "\" (ink " << shown[a]->ink << ") over \"" << shown[b]->text
        << "\" (ink " << shown[b]->ink << ")";
      faults.push_back(f.str());
    }
  }
  return faults;
}

class Tour {
 public:
  // Writes into the folder; the pictures of this part's last run go first.
  explicit Tour(const std::string& partName, UiUnit* unit = nullptr)
      : unit_(unit), part_(part(partName)) {
    std::filesystem::create_directories(kFolder);
    std::ifstream last(partIndex(part_.name));
    std::string line;
    while (std::getline(last, line))
      std::filesystem::remove(kFolder + "/" + line.substr(0, line.find('\t')));
    last.close();
    index_.open(partIndex(part_.name), std::ios::trunc);
  }
  // Rewrites index.txt from the parts' indexes, under a lock: parts may end together.
  ~Tour() {
    index_.close();
    const int lock = ::open((kFolder + "/.index.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (lock >= 0) (void)::flock(lock, LOCK_EX);
    const std::string fresh = kFolder + "/.index." + std::to_string(::getpid());
    {
      std::ofstream all(fresh, std::ios::trunc);
      for (const TourPart& p : kParts) {
        std::ifstream in(partIndex(p.name));
        if (in) all << in.rdbuf();
      }
    }
    std::filesystem::rename(fresh, kFolder + "/index.txt");
    if (lock >= 0) ::close(lock);
  }
  Tour(const Tour&) = delete;
  Tour& operator=(const Tour&) = delete;

  // The window the next screens show.
  void in(int window) { window_ = window; }

  // Waits for the screen, then keeps it as <name>.png with the keys that led there.
  void keep(const std::string& name, const std::string& keys, const std::function<bool()>& shown,
            bool fromFrame = true) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(unit_ == nullptr ? qntest::waitUntil(name, shown, 15s)
                                 : unit_->until(name, shown, 15s));
    // The screen stands still: no change for a poll and more (a slow machine writes a
    // big change into the display over several polls).
    std::vector<int> last = panelPicture();
    auto stillSince = std::chrono::steady_clock::now();
    EXPECT_TRUE(qntest::waitUntil(
        "a still picture",
        [&] {
          std::vector<int> now = panelPicture();
          if (now != last) {
            last = std::move(now);
            stillSince = std::chrono::steady_clock::now();
          }
          return std::chrono::steady_clock::now() - stillSince >= 150ms;
        },
        10s));
    if (fromFrame) {
      EXPECT_EQ(frameMismatches(), 0);
      // The texts of the screen: none over another, none cut.
      for (const std::string& fault : censusFaults(partCensus(part_.name)))
        ADD_FAILURE() << name << ": " << fault;
    }
    const std::string path = kFolder + "/" + name + ".png";
    ASSERT_EQ(platform::SimPanel::writePng(path), 0);
    int status = -1;
    qntest::commandOutput({"pngcheck", "-q", path}, &status);
    EXPECT_EQ(status, 0) << path;
    index_ << name << ".png\t" << keys << "\t"
           << (window_ == kNoWindow ? "no window: the boot picture" : kTourWindows[window_].name)
           << "\n";
    index_.flush();
    if (window_ != kNoWindow) shown_.insert(window_);
  }
  void setUnit(UiUnit* unit) { unit_ = unit; }

  // Every window this part stands for was kept at least once.
  void expectEveryWindow() const {
    for (int w : part_.windows)
      EXPECT_TRUE(shown_.count(w) != 0) << "the tour did not show the " << kTourWindows[w].name
                                        << " window (id " << kTourWindows[w].id << ")";
  }

 private:
  UiUnit* unit_;
  const TourPart& part_;
  std::ofstream index_;
  int window_ = kMainMenuW;
  std::set<int> shown_;
};

// Turns the knob one step and waits until the picture changed.
bool step(UiUnit& u, int steps) {
  const std::vector<int> before = panelPicture();
  u.panel->turnMain(steps);
  return u.until(
      "the picture to change", [&] { return panelPicture() != before; }, 15s);
}

// The picture differs from the one before the keys.
std::function<bool()> changedFrom(std::vector<int> before) {
  return [before = std::move(before)] { return panelPicture() != before; };
}

// A fresh driver for ui's messages: the hub drops a driver whose keep-alive answers came
// too late while the tour waited for still pictures.
void freshDriver(UiUnit& u) {
  u.shell = std::make_unique<qntest::UnitDriver>();
  ASSERT_TRUE(u.shell->attached());
}

// Presses the knob and waits until the picture changed.
bool pressKnob(UiUnit& u) {
  const std::vector<int> before = panelPicture();
  u.panel->click(14);
  return u.until(
      "the picture to change", [&] { return panelPicture() != before; }, 15s);
}

// Back to the main menu: ESC until it shows.
bool home(UiUnit& u) {
  for (int i = 0; i < 8 && !mainMenuShown(); ++i) {
    u.panel->click(15);
    (void)u.until("the main menu", mainMenuShown, 3s);
  }
  return mainMenuShown();
}

std::string le32s(std::initializer_list<uint32_t> values) {
  std::string bytes;
  for (uint32_t v : values) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  return bytes;
}

// The texts of a kept screen drawn whole and alone, found by their ink: a text drawn
// over another one or cut by its box does not show.
void expectWhole(const std::string& screen, const std::vector<std::string>& texts) {
  for (const std::string& text : texts)
    EXPECT_TRUE(textShown(text, "F9x5p")) << screen << ": \"" << text << "\"";
}

// The volume overlay's percentage, whatever the level: "<n> %" drawn whole.
bool percentageShown() {
  for (int n = 0; n <= 100; ++n) {
    if (textShown(std::to_string(n) + " %", "F9x5p")) return true;
  }
  return false;
}

// The status window's eight pages with fixed inputs: no call, so that the status text
// stays "Idle" without a clock; levels in the meter share; one report of everything else.
void tourStatusWindow(UiUnit& u, Tour& t) {
  auto ifc = [](uint32_t address, uint32_t mask, uint32_t gateway, uint64_t mac, uint8_t dhcp,
                uint8_t configured, uint8_t link) {
    return le32s({address, mask, gateway, static_cast<uint32_t>(mac),
                  static_cast<uint32_t>(mac >> 32)}) +
           std::string{static_cast<char>(dhcp), static_cast<char>(configured),
                       static_cast<char>(link)};
  };
  const std::pair<uint32_t, std::string> reports[] = {
      {ipd_tel_natType, le32s({2})},
      {ipd_sip_regStatus, le32s({200})},
      {ipd_codec_decoderLock, le32s({1, 0})},
      {ipd_codec_clockSync, le32s({4})},
      {ipd_codec_aesInfo, std::string("\x01\x00", 2) + le32s({48000, 48000, 1})},
      {ipd_hw_ppStatus, le32s({0x05, 0x81})},
      {ipd_codec_modeStatus, le32s({3, 0, 0, 128})},
      {ipd_codec_modeStatus2, le32s({3, 0, 0, 0})},
      {ipd_rs232_control, le32s({5, 1}) + std::string("ttyUSB0\0", 8)},
      {ipd_html_swVersions, std::string("tour 1.0\0other\0", 15) + le32s({0})},
      {ipd_net_ifcStatus, ifc(0xC0A80114, 0xFFFFFF00, 0xC0A80101, 0x5E4D3C2B1A02ULL, 1, 1, 1) +
                              ifc(0x0A000002, 0xFF000000, 0, 0, 0, 1, 0) +
                              ifc(0, 0, 0, 0, 1, 0, 0) + ifc(0, 0, 0, 0, 0, 0, 0)},
  };
  freshDriver(u);
  for (const auto& [code, body] : reports) ASSERT_TRUE(u.toUi(code, body)) << code;
  ASSERT_TRUE(writeMeterShare(-40, -120, -200, -280));
  // ESC held: the version page.
  t.in(kStatusW);
  ASSERT_TRUE(u.panel->press(15));
  ASSERT_TRUE(u.until("the version page", statusVersionPageShown, 15s));
  t.keep("status-page-7", "ESC held 4 s on system-page-2, after the status reports",
         [] { return statusVersionPageShown() && scrollThumbAtBottom(); });
  ASSERT_TRUE(u.panel->release(15));
  for (int page = 6; page >= 0; --page) {
    ASSERT_TRUE(step(u, -1)) << page;
    t.keep(
        "status-page-" + std::to_string(page),
        "main knob -" + std::to_string(7 - page) + " from status-page-7",
        page == 0 ? std::function<bool()>(statusOverviewShown) : [] { return true; });
  }
  // The overview's lamps: each label beside its lamp, none under the next one.
  expectWhole("status-page-0", {"Connect", "LAN", "WAN", "TAVIX", "SIP", "RcvLock", "Tessline"});
}

// Keeps the screen an action leads to: the first picture that differs from the one
// before it.
void keepAfter(UiUnit& u, Tour& t, const std::string& name, const std::string& keys,
               const std::function<void()>& action) {
  const std::vector<int> before = panelPicture();
  action();
  t.keep(name, keys, [&] { return panelPicture() != before; });
  (void)u;
}

// One network of a scan list (message 51): SSID, 16-bit level, 32-bit encryption code.
std::string scanEntry(const std::string& ssid, uint16_t level, uint32_t code) {
  std::string e = ssid + '\0';
  e += static_cast<char>(level & 0xFF);
  e += static_cast<char>(level >> 8);
  for (int i = 0; i < 4; ++i) e += static_cast<char>((code >> (8 * i)) & 0xFF);
  return e;
}

// A scan of several levels and encryptions.
const std::string kScan = scanEntry("Studio-5G", 240, 3) + scanEntry("Newsroom", 180, 2) +
                          scanEntry("Guest", 128, 0) + scanEntry("Legacy", 90, 1) +
                          scanEntry("Unknown", 40, 4) + scanEntry("Outdoor unit far away", 10, 3);

// The network and directory-server pages, from the system page's last page: the setup
// menu's "Network" button, each interface page through the network page's buttons (the
// WiFi page's network list with a scan of several levels and encryptions), the network
// page's other pages, then "TAVIX Server" and its group creation page.
void tourNetwork(UiUnit& u, Tour& t) {
  const auto press = [&u] { u.panel->click(14); };
  const auto esc = [&u] { u.panel->click(15); };
  esc();
  ASSERT_TRUE(u.until("the setup menu", setupMenuShown));
  ASSERT_TRUE(step(u, -2));  // System to Network
  t.in(kNetworkW);
  keepAfter(u, t, "network-page-0", "main knob -2 from the setup menu's System, knob press", press);
  struct Page {
    const char* name;
    int hubSteps;  // from the button before
    int pages;
    Window window;
  };
  const Page pages[] = {{"wan", 0, 2, kWanW}, {"lan", 1, 2, kLanW},   {"tlnet", 1, 1, kTlnetW},
                        {"sip", 1, 2, kSipW}, {"wifi", 1, 2, kWifiW}, {"umts", 1, 2, kUmtsW}};
  for (const Page& p : pages) {
    for (int i = 0; i < p.hubSteps; ++i) ASSERT_TRUE(step(u, 1)) << p.name;
    const std::string first = std::string(p.name) + "-page-0";
    t.in(p.window);
    keepAfter(u, t, first,
              "main knob +" + std::to_string(p.hubSteps) + " on network-page-0, knob press", press);
    if (std::string(p.name) == "tlnet") {
      // The receive list opened on the streams of the network, the choice kept.
      ASSERT_TRUE(step(u, 1));
      t.keep("tlnet-receive-list-focused",
             "main knob +1 on tlnet-page-0, streams in /tmp/tlstreams",
             [] { return litPixels(98, 0, 150, 64) > 200; });
      keepAfter(u, t, "tlnet-receive-list", "knob press on tlnet-receive-list-focused", press);
      const std::vector<int> open = panelPicture();
      press();
      ASSERT_TRUE(u.until("the list closed", changedFrom(open), 15s));
    }
    if (std::string(p.name) == "wifi") {
      ASSERT_TRUE(u.toUi(ipd_net_wifiScan, kScan));
      const std::vector<int> wifiPage = panelPicture();
      t.in(kWifiListW);
      keepAfter(u, t, "wifi-network-list", "a scan (message 51), knob press on wifi-page-0", press);
      // The fresh list is open: the first ESC ends the choice, the next leaves the list.
      const auto backOnWifi = [&] { return panelPicture() == wifiPage; };
      esc();
      if (!u.until("the WiFi page", backOnWifi, 2s)) {
        esc();
        ASSERT_TRUE(u.until("the WiFi page", backOnWifi, 15s));
      }
      t.in(kWifiW);
    }
    for (int n = 1; n < p.pages; ++n) {
      for (int i = 0; i < 3; ++i) ASSERT_TRUE(step(u, 1)) << p.name;
      keepAfter(u, t, std::string(p.name) + "-page-" + std::to_string(n),
                "main knob +4 from " + first, [&u] { u.panel->turnMain(1); });
    }
    esc();
    ASSERT_TRUE(u.until(
        "the network page", [] { return litPixels(0, 0, 240, 48) > 400; }, 15s));
  }
  t.in(kNetworkW);
  ASSERT_TRUE(step(u, 1));  // the router mode
  keepAfter(u, t, "network-page-1", "main knob +2 from UMTS/EVDO on network-page-0",
            [&u] { u.panel->turnMain(1); });
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(step(u, 1));
  keepAfter(u, t, "network-page-2", "main knob +4 from network-page-1",
            [&u] { u.panel->turnMain(1); });

  esc();
  ASSERT_TRUE(u.until("the setup menu", setupMenuShown));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(step(u, 1));  // Network to TAVIX Server
  t.in(kTavixServerW);
  keepAfter(u, t, "tavix-server-page-0", "main knob +5 from the setup menu's Network, knob press",
            press);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(step(u, 1));
  keepAfter(u, t, "tavix-server-page-1", "main knob +4 from tavix-server-page-0",
            [&u] { u.panel->turnMain(1); });
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(step(u, 1));  // to "Create Group"
  t.in(kTavixGroupW);
  keepAfter(u, t, "tavix-group", "main knob +3 on tavix-server-page-1, knob press", press);
  esc();
  ASSERT_TRUE(u.until("the directory-server page", [] { return litPixels(0, 0, 240, 64) > 400; }));
  esc();
  ASSERT_TRUE(u.until("the setup menu", setupMenuShown));
}

// A unit for the tour's part: ui sees UTC and a clock that stands still, and writes the
// census of its texts.
UiOptions tourOptions(const std::string& partName) {
  UiOptions options;
  options.environment = {"TZ=UTC", "QN_UI_TEXT_CENSUS=" + partCensus(partName)};
  options.beforeUi = [partName](qntest::UnitRoot& root) {
    std::filesystem::remove(partCensus(partName));
    // The call status's time stamp stands still: 2026-01-02 03:04:05 UTC.
    root.writeFile(platform::SystemControl::kFixedClockPath, "1767323045\n");
    // Streams of other units on the TL network, as the TL daemon lists them.
    root.writeFile("/tmp/tlstreams",
                   "# TL streams\nSxxx 239.192.0.101\t'Studio A'\nSxxx 239.192.0.7\t'Newsroom'\n"
                   "Sxxx 239.193.0.5\t'To: Outside van'\n");
  };
  return options;
}

// The tour's list is the desktop's table, window by window.
TEST(UiTour, WindowsAreTheDesktopTable) {
  ASSERT_EQ(kTourWindowCount, R7desktop::kWindowCount);
  for (int i = 0; i < kTourWindowCount; ++i)
    EXPECT_EQ(kTourWindows[i].id, R7desktop::kWindows[i].id) << kTourWindows[i].name;
}

// The census rules on made-up screens: what overlaps or is cut is found, a text under a
// window painted later is not looked at.
TEST(UiTour, CensusFindsOverlapsAndCutsOfTexts) {
  const std::string main = "paint 0 0 0 256 64\n";
  const std::string overlay = "paint 1 28 17 200 25\n";
  const auto text = [](int window, const std::string& control, const std::string& ink,
                       const std::string& shown) {
    return "window " + std::to_string(window) + " 0 0 256 64\tcontrol " + control + "\tink " + ink +
           "\t" + shown + "\n";
  };
  struct Case {
    const char* what;
    std::string census;
    std::vector<std::string> faults;
  };
  const Case cases[] = {
      {"apart",
       main + text(0, "0 0 128 16", "4 5 40 6", "LAN") +
           text(0, "128 0 128 16", "132 5 40 6", "WAN"),
       {}},
      {"over another",
       main + text(0, "28 17 200 25", "163 26 45 6", "Rcv Audio") +
           text(0, "28 17 200 25", "200 25 19 8", "62 %"),
       {"\"Rcv Audio\" (ink 163,26 45x6) over \"62 %\" (ink 200,25 19x8)"}},
      {"cut by its control",
       main + text(0, "118 21 30 10", "128 23 26 6", "TAVIX"),
       {"\"TAVIX\" (ink 128,23 26x6) cut by its control (118,21 30x10)"}},
      {"cut by the screen",
       main + text(0, "0 0 256 64", "230 5 40 6", "Outdoor"),
       {"\"Outdoor\" (ink 230,5 40x6) cut by the screen's edge"}},
      {"under a later window",
       main + overlay + text(0, "186 22 70 18", "196 28 51 6", "Audio I/O") +
           text(1, "28 17 200 25", "163 26 45 6", "Xmt Audio"),
       {}},
      {"no ink",
       main + text(0, "0 0 10 10", "0 0 0 0", " ") + text(0, "0 0 10 10", "0 0 0 0", " "),
       {}},
      {"nothing painted", "", {"a census without a window painted"}},
  };
  const std::string file = ::testing::TempDir() + "/census-rules.txt";
  for (const Case& c : cases) {
    {
      std::ofstream out(file, std::ios::trunc);
      out << c.census;
    }
    EXPECT_EQ(censusFaults(file), c.faults) << c.what;
  }
  std::filesystem::remove(file);
  EXPECT_EQ(censusFaults(file).size(), 1u);
}

// The parts together stand for every window of the table.
TEST(UiTour, PartsCoverEveryWindow) {
  std::set<int> covered;
  for (const TourPart& p : kParts) covered.insert(p.windows.begin(), p.windows.end());
  for (int i = 0; i < kTourWindowCount; ++i)
    EXPECT_TRUE(covered.count(i) != 0) << kTourWindows[i].name;
}

// The boot picture, the main menu, its popups, the setup menu, the system, network and
// directory-server pages, the status window, the call windows and the screen saver.
TEST(UiTour, Screens) {
  QN_IN_PRIVATE_NETWORK();
  UiOptions options = tourOptions("menus");
  const auto clock = options.beforeUi;
  options.beforeUi = [clock](qntest::UnitRoot& root) {
    clock(root);
    // The boot picture, as the unit's start shows it before ui.
    std::filesystem::copy_file(std::string(QN_BINARY_DIR) + "/share/panelpic/boot.png",
                               root.real("/flash/dovuvez/bootpic.png"));
    // A version of its own, so that the picture is the same on every run.
    root.writeFile("/tmp/tour-version.txt",
                   "SoftwareUpdateArchive V1\nOrvane\ntour\n2026-01-01\npartition\n");
    int status = -1;
    const std::string said = qntest::commandOutput(
        {qntest::programPath("panelpic"), "/flash/dovuvez/bootpic.png", "/tmp/tour-version.txt"},
        &status, {}, true);
    EXPECT_EQ(status, 0) << said;
  };
  Tour tour("menus");
  options.afterBoot = [&] {
    tour.in(kNoWindow);
    tour.keep(
        "boot", "none: the boot picture tool before ui", [] { return !panelDark(); }, false);
  };
  UiUnit u(options);
  tour.setUnit(&u);
  Tour* const t = &tour;
  ASSERT_TRUE(u.firstPoll());

  t->in(kMainMenuW);
  const char* const buttons[] = {"status", "phonebook", "audio", "setup", "help", "history"};
  t->keep("main-menu-status", "none: the start", [] { return focusedMenuButton() == kStatus; });
  for (int i = 1; i < 6; ++i) {
    u.panel->turnMain(1);
    t->keep(std::string("main-menu-") + buttons[i],
            "main knob +" + std::to_string(i) + " from main-menu-status",
            [i] { return focusedMenuButton() == i; });
  }

  t->in(kPopupW);
  u.panel->click(1);
  t->keep("popup-help", "help key (1) on main-menu-history", popupShown);
  u.panel->click(15);
  ASSERT_TRUE(u.until("the main menu", [] { return focusedMenuButton() == kHistory; }));
  ASSERT_TRUE(u.toUi(ipd_core_notice, std::string("Notices of the unit show here.\0", 31) +
                                          std::string("\x04\0\0\0", 4) + std::string(8, '\0')));
  t->keep("popup-notice", "a notice (message 40, type 4, no time) on main-menu-history",
          popupShown);
  u.panel->click(15);
  ASSERT_TRUE(u.until("the main menu", [] { return focusedMenuButton() == kHistory; }));

  ASSERT_TRUE(u.variables(slongItem(QNNsysvar::kWizardState, 1)));
  u.panel->turnMain(-2);
  ASSERT_TRUE(u.until("Setup focused", [] { return focusedMenuButton() == kSetup; }));
  t->in(kSetupMenuW);
  u.panel->click(14);
  t->keep("setup-menu-page-0", "knob press on main-menu-setup (setup done)", setupMenuShown);
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(step(u, 1)) << i;
  t->keep("setup-menu-page-1", "main knob +7 from setup-menu-page-0",
          [] { return litPixels(0, 20, 240, 44) == 0 && litPixels(0, 0, 240, 16) > 100; });

  for (int i = 0; i < 4; ++i) ASSERT_TRUE(step(u, -1)) << i;  // back to "System"
  t->in(kSystemW);
  u.panel->click(14);
  t->keep("system-page-0", "main knob -4 from setup-menu-page-1, knob press (System)",
          [] { return !setupMenuShown() && litPixels(0, 48, 240, 16) > 50; });
  for (int page = 1; page <= 2; ++page) {
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(step(u, 1)) << page << " " << i;
    t->keep("system-page-" + std::to_string(page),
            "main knob +4 from system-page-" + std::to_string(page - 1),
            [] { return litPixels(0, 0, 240, 16) > 50; });
  }
  tourNetwork(u, tour);
  // ESC held on any window brings the status window's last page.
  tourStatusWindow(u, *t);

  // Calls: the phonebook grid, the incoming call, both disconnect questions, the volume
  // overlay.
  freshDriver(u);
  for (int i = 0; i < 4 && !mainMenuShown(); ++i) {
    u.panel->click(15);
    (void)u.until("the main menu", mainMenuShown, 2s);
  }
  ASSERT_TRUE(mainMenuShown());
  const auto nul = [](const std::string& t) { return t + std::string(1, '\0'); };
  const auto le32 = [](uint32_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    return b;
  };
  const auto buddy = [&](const std::string& name, const std::string& group,
                         const std::string& nickname, uint32_t protocol) {
    std::string e = nul(name) + nul(group) + nul("") + nul(nickname) + le32(protocol) + le32(0) +
                    le32(0xFFFFFFFF) + le32(0xFFFFFFFF);
    for (int i = 0; i < 4; ++i) e += le32(0);
    return e;
  };
  ASSERT_TRUE(u.toUi(ipd_core_buddyList,
                     buddy("studio-a", "public", "Studio A", 1) +
                         buddy("studio-b", "public", "Studio B", 1) +
                         buddy("10.0.0.9", "", "Outside broadcast van", 4) +
                         buddy("far@sip.example", "", "A nickname far too long for its cell", 2)));
  ASSERT_TRUE(u.outputHas("Buddy list received, 4 entries")) << u.output();
  ASSERT_TRUE(u.toUi(ipd_tel_peerStatus, nul("studio-a") + nul("public") + std::string(1, '\1') +
                                             nul("studio-b") + nul("public") +
                                             std::string(1, '\0')));
  t->in(kPhonebookW);
  u.panel->click(16);
  t->keep("phonebook", "phonebook key (16) on main-menu, a phonebook of four (message 25)",
          [] { return !mainMenuShown() && litPixels(22, 4, 100, 13) > 20; });
  u.panel->click(15);
  ASSERT_TRUE(u.until("the main menu", mainMenuShown));
  const auto question = [] {
    return !mainMenuShown() && litPixels(18, 44, 3, 15) > 10 && litPixels(0, 0, 256, 42) > 50;
  };
  ASSERT_TRUE(u.toUi(ipd_core_call, le32(13) + le32(4) + le32(0) + nul("rvcpd:10.99.0.1:9150")));
  t->in(kAcceptW);
  t->keep("incoming-call", "call state 13 (message 39) on main-menu", question);
  u.panel->click(15);
  ASSERT_TRUE(u.until("the main menu", mainMenuShown));
  ASSERT_TRUE(u.toUi(ipd_core_call, le32(12) + le32(0) + le32(0) + nul("")));
  t->in(kDisconnectW);
  u.panel->click(18);
  t->keep("disconnect-idle", "disconnect key (18) on main-menu while idle", question);
  u.panel->click(15);
  ASSERT_TRUE(u.until("the main menu", mainMenuShown));
  ASSERT_TRUE(u.toUi(ipd_core_call, le32(11) + le32(1) + le32(16) + nul("rvcp:studio-b@public")));
  ASSERT_TRUE(u.outputHas("Call status received: 11"));
  u.panel->click(18);
  t->keep("disconnect-connected", "disconnect key (18) on main-menu while connected", question);
  u.panel->click(15);
  ASSERT_TRUE(u.until("the main menu", mainMenuShown));
  // The headphone key switches the source (the knob needs the mixer the tour lacks).
  t->in(kVolumeW);
  u.panel->click(19);
  t->keep("volume-overlay", "headphone key (19) on main-menu",
          [] { return litPixels(60, 40, 140, 2, 15) > 150; });
  // The source's label and the bar's percentage, apart.
  expectWhole("volume-overlay", {"Xmt Audio"});
  EXPECT_TRUE(percentageShown()) << "volume-overlay: the percentage";

  // The screen saver: the shortest dim time-out (5 s) on the main menu, while connected
  // (four meters) and idle (two).
  ASSERT_TRUE(u.until("the overlay gone", mainMenuShown, 15s));
  t->in(kSaverW);
  ASSERT_TRUE(u.variables(ulongItem(QNNsysvar::SCREENTIMO, 1)));
  t->keep("saver-connected",
          "dim time-out 5 s (variable SCREENTIMO 1), no key on main-menu while connected",
          saverShown);
  const int connectedLit = litPixels(0, 0, 256, 64);
  ASSERT_TRUE(u.toUi(ipd_core_call, le32(12) + le32(0) + le32(0) + nul("")));
  t->keep("saver-idle", "call state 12 (message 39) on saver-connected", [connectedLit] {
    return saverShown() && 4 * litPixels(0, 0, 256, 64) < 3 * connectedLit;
  });
  u.panel->click(0);
  ASSERT_TRUE(u.until("the main menu awake", mainMenuShown, 15s));
  ASSERT_TRUE(u.variables(ulongItem(QNNsysvar::SCREENTIMO, 0)));
  tour.expectEveryWindow();
}

// One phonebook entry of message 25.
std::string buddyEntry(const std::string& name, const std::string& group, const std::string& nick,
                       uint32_t protocol) {
  std::string e = name + '\0' + group + '\0' + '\0' + nick + '\0' + qntest::u32(protocol);
  for (int32_t word : {0, -1, -1, 0, 0, 0, 0}) e += qntest::u32(static_cast<uint32_t>(word));
  return e;
}

// Names of a message 13 (groups) or 7 (devices, each with a detail text and a flag).
std::string names(const std::vector<std::string>& all, bool devices) {
  std::string body;
  for (const std::string& n : all) body += n + '\0' + (devices ? std::string("\0\x01", 2) : "");
  return body;
}

// A unit on the main menu with the setup done, ready for a part of the tour.
class TourUnit {
 public:
  explicit TourUnit(const std::string& partName, const UiOptions& options)
      : u(options), t(partName, &u) {}
  explicit TourUnit(const std::string& partName) : TourUnit(partName, tourOptions(partName)) {}
  // Keeps the screen the keys lead to: the first picture that differs from the one before.
  void press(int code, const std::string& name, const std::string& keys) {
    std::vector<int> before = panelPicture();
    u.panel->click(code);
    t.keep(name, keys, changedFrom(std::move(before)));
  }
  void turn(int steps, const std::string& name, const std::string& keys) {
    std::vector<int> before = panelPicture();
    for (int i = 0; i < steps; ++i) ASSERT_TRUE(step(u, 1)) << name << " " << i;
    t.keep(name, keys, changedFrom(std::move(before)));
  }
  // Pages 1.. of a window of four rows a page, from page 0 on.
  void pages(int count, const std::string& stem) {
    for (int page = 1; page < count; ++page)
      turn(4, stem + "-page-" + std::to_string(page),
           "main knob +4 from " + stem + "-page-" + std::to_string(page - 1));
  }
  // From the main menu to the setup menu, focus where it was left.
  void setupMenu() {
    ASSERT_TRUE(home(u));
    ASSERT_TRUE(turnUntil(*u.panel, kSetup));
    u.panel->click(14);
    ASSERT_TRUE(u.until("the setup menu", setupMenuShown, 15s));
  }
  UiUnit u;
  Tour t;
};

// The codec, software, parallel-port and audio pages from the setup menu and the main
// menu; the contacts page with the directory browsers and the buddy editor; manual
// dialling with its two refusals; the call history.
TEST(UiTour, Pages) {
  QN_IN_PRIVATE_NETWORK();
  TourUnit tu("pages");
  UiUnit& u = tu.u;
  Tour& t = tu.t;
  ASSERT_TRUE(u.firstPoll());
  ASSERT_TRUE(u.variables(slongItem(QNNsysvar::kWizardState, 1)));
  ASSERT_TRUE(u.toUi(ipd_html_swVersions,
                     std::string("V2.4 2026-01-01\0\0", 17) + std::string("\0\0\0\0", 4)));

  // The setup menu's focus order: the streaming interface, Network, Audio Codec, System,
  // Software, Setup Wizard, TAVIX Server, Parallel Port.
  tu.setupMenu();
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(step(u, 1)) << i;
  t.in(kCodecW);
  tu.press(14, "codec-page-0", "setup menu, main knob +2 (Audio Codec), knob press");
  tu.pages(2, "codec");
  u.panel->click(15);
  ASSERT_TRUE(u.until("the setup menu", setupMenuShown, 15s));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(step(u, 1)) << i;
  t.in(kSoftwareW);
  tu.press(14, "software-page",
           "setup menu, main knob +2 from Audio Codec (Software), knob press, versions of "
           "message 115");
  u.panel->click(15);
  ASSERT_TRUE(u.until("the setup menu", setupMenuShown, 15s));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(step(u, 1)) << i;
  u.panel->click(14);
  ASSERT_TRUE(u.until(
      "the parallel-port page", [] { return fullRowsShown() && litPixels(232, 2, 12, 60) > 20; },
      15s));
  // Outputs 0, inputs 0x21: lamps 0 and 5 lit.
  ASSERT_TRUE(u.toUi(ipd_hw_ppStatus, std::string(4, '\0') + std::string("\x21\0\0\0", 4)));
  t.in(kParportW);
  const bool lamps[4][4] = {{true, false, false, false}, {false, true, false, false}, {}, {}};
  for (int page = 0; page < 5; ++page) {
    if (page > 0) {
      for (int i = 0; i < 4; ++i) ASSERT_TRUE(step(u, 1)) << page << " " << i;
    }
    t.keep("parport-page-" + std::to_string(page),
           page == 0 ? "setup menu, main knob +3 from Software (Parallel Port), knob press, "
                       "message 116 with outputs 0 and inputs 0x21"
                     : "main knob +4 from parport-page-" + std::to_string(page - 1),
           [page, &lamps] {
             // Page 4's rows run under the lamp column; its pictures show no lamps.
             if (page == 4) return litPixels(0, 0, 240, 16) > 50;
             for (int k = 0; k < 4; ++k) {
               if (!parportLampShown(k) || parportLampLit(k) != lamps[page][k]) return false;
             }
             return true;
           });
  }

  ASSERT_TRUE(home(u));
  ASSERT_TRUE(turnUntil(*u.panel, kAudio));
  t.in(kAudioW);
  tu.press(14, "audio-aes-page-0", "main menu, main knob to Audio, knob press (AES/EBU board)");
  tu.pages(3, "audio-aes");

  // Contacts: a phonebook of four; the focus order Browse TAVIX Server, the list,
  // Remove!, Edit selected, Manual add.
  ASSERT_TRUE(u.toUi(ipd_core_buddyList, buddyEntry("studio", "public", "Studio", 1) +
                                             buddyEntry("4711", "", "Phone", 2) +
                                             buddyEntry("10.0.0.8", "", "push", 3) +
                                             buddyEntry("alpha", "public", "alpha", 1)));
  ASSERT_TRUE(home(u));
  ASSERT_TRUE(turnUntil(*u.panel, kPhonebook));
  t.in(kContactsW);
  tu.press(14, "contacts",
           "main menu, main knob to Phonebook, knob press, after a phonebook of four "
           "(message 25)");
  t.in(kBrowseGroupsW);
  tu.press(14, "browse-groups", "knob press on contacts (Browse TAVIX Server)");
  tu.press(14, "browse-groups-waiting", "knob press on browse-groups (Find Groups!)");
  ASSERT_TRUE(u.toUi(ipd_tel_groupList, names({"Zulu", "public", "alpha", "Newsroom"}, false)));
  t.keep("browse-groups-list",
         "groups Zulu, public, alpha, Newsroom (message 13) on browse-groups-waiting",
         [] { return litPixels(128, 0, 122, 64) > 300; });
  t.in(kBrowseDevicesW);
  tu.press(14, "browse-devices", "knob press on browse-groups-list (public)");
  tu.press(14, "browse-devices-waiting", "knob press on browse-devices (Browse 'public')");
  ASSERT_TRUE(u.toUi(ipd_tel_clientList, names({"studio-b", "van-3", "studio-a"}, true)));
  t.keep("browse-devices-list",
         "devices studio-b, van-3, studio-a (message 7) on browse-devices-waiting",
         [] { return litPixels(128, 0, 122, 64) > 300; });
  const std::vector<int> devices = panelPicture();
  u.panel->click(14);  // the choice made: the focus on "Add..."
  ASSERT_TRUE(u.until("the focus on Add...", changedFrom(devices), 15s));
  t.in(kEditBuddyW);
  tu.press(14, "edit-buddy-browsed",
           "knob press on browse-devices-list (studio-a), knob press (Add...)");

  ASSERT_TRUE(home(u));
  ASSERT_TRUE(turnUntil(*u.panel, kPhonebook));
  u.panel->click(14);
  ASSERT_TRUE(u.until(
      "the contacts page", [] { return !mainMenuShown(); }, 15s));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(step(u, 1)) << i;  // "Manual add"
  tu.press(14, "edit-buddy-page-0",
           "main menu, main knob to Phonebook, knob press, main knob +4 (Manual add), knob press");
  tu.pages(2, "edit-buddy");

  t.in(kManualDialW);
  tu.press(17, "manual-dial-page-0", "dial key (17) on edit-buddy-page-1");
  tu.pages(2, "manual-dial");
  ASSERT_TRUE(step(u, -1));  // "Call !"
  t.in(kPopupW);
  u.panel->click(14);
  t.keep("popup-empty-name", "main knob -1 (Call !), knob press on manual-dial-page-1", popupShown);
  u.panel->click(15);
  ASSERT_TRUE(u.until(
      "the popup gone", [] { return !popupShown(); }, 15s));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(step(u, -1)) << i;  // the name
  for (int code : {14, 0, 0, 14}) u.panel->click(code);       // one blank typed
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(step(u, 1)) << i;
  u.panel->click(14);
  t.keep("popup-invalid-address",
         "ESC on popup-empty-name, main knob -3, knob press, key 0 twice (a blank), knob press, "
         "main knob +3 (Call !), knob press",
         popupShown);
  u.panel->click(15);
  ASSERT_TRUE(u.until(
      "the popup gone", [] { return !popupShown(); }, 15s));

  // An incoming call answered automatically from a buddy and an outgoing one to an address.
  const auto callState = [](uint32_t state, uint32_t protocol, const std::string& peer) {
    return qntest::u32(state) + qntest::u32(protocol) + qntest::u32(12) + peer + '\0';
  };
  freshDriver(u);
  ASSERT_TRUE(u.toUi(ipd_core_call, callState(14, 1, "rvcp:studio@public")));
  ASSERT_TRUE(u.toUi(ipd_core_call, callState(4, 2, "sip:0301234")));
  ASSERT_TRUE(u.outputHas("Call status received: 4", 15s)) << u.output();
  ASSERT_TRUE(home(u));
  ASSERT_TRUE(turnUntil(*u.panel, kHistory));
  t.in(kHistoryW);
  tu.press(14, "history",
           "main menu, main knob to History, knob press, after call states 14 and 4 (message 39)");
  t.expectEveryWindow();
}

// The setup wizard from the setup menu's "Setup Wizard", through its main paths. Each
// answer: knob turns to the button, then a knob press.
TEST(UiTour, Wizard) {
  QN_IN_PRIVATE_NETWORK();
  TourUnit tu("wizard");
  UiUnit& u = tu.u;
  Tour& t = tu.t;
  ASSERT_TRUE(u.firstPoll());
  ASSERT_TRUE(u.variables(slongItem(QNNsysvar::kWizardState, 1)));
  tu.setupMenu();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(step(u, 1)) << i;
  t.in(kWizardW);
  std::string from = "setup menu, main knob +5 (Setup Wizard), knob press";
  ASSERT_TRUE(pressKnob(u));
  t.keep("wizard-welcome", from, wizardWelcomeShown);
  // Answers on one path: the turns before each press, and the screen reached named.
  struct Answer {
    int turns;
    const char* screen;
  };
  struct WizardPath {
    const char* name;
    std::vector<Answer> answers;
  };
  const WizardPath paths[] = {
      {"lan-analog",
       {{0, "interface"},
        {3, "audio"},
        {0, "lan-dhcp"},
        {1, "lan-addresses"},
        {4, "device-name"},
        {1, "end"}}},
      {"wan",
       {{0, "interface"},
        {0, "audio"},
        {0, "web-access"},
        {1, "sip"},
        {0, "wan-dhcp"},
        {1, "wan-addresses"},
        {4, "sip-account"},
        {3, "device-name"},
        {1, "end"}}},
      {"wifi-tl",
       {{0, "interface"},
        {1, "audio"},
        {1, "lan-dhcp"},
        {0, "wifi-networks"},
        {1, "wifi-network-chosen"},
        {1, "wifi-key"},
        {1, "tl-transmit"},
        {1, "tl-receive"},
        {1, "sip-account"},
        {3, "device-name"},
        {1, "end"}}},
      {"umts",
       {{0, "interface"},
        {2, "audio"},
        {0, "web-access"},
        {1, "sip"},
        {1, "umts"},
        {7, "device-name"},
        {1, "end"}}},
  };
  for (const WizardPath& path : paths) {
    if (std::string(path.name) == "wifi-tl") {
      // The networks the WiFi step lists.
      freshDriver(u);
      ASSERT_TRUE(u.toUi(ipd_net_wifiScan, kScan));
    }
    for (const Answer& a : path.answers) {
      for (int i = 0; i < a.turns; ++i) ASSERT_TRUE(step(u, 1)) << path.name << " " << a.screen;
      const std::string name = std::string("wizard-") + path.name + "-" + a.screen;
      ASSERT_TRUE(pressKnob(u)) << name;
      t.keep(name, "main knob +" + std::to_string(a.turns) + ", knob press on " + from,
             [] { return true; });
      from = name;
    }
    // "OK" on the end screen: the main menu, the setup menu keeps its focus on "Setup
    // Wizard".
    ASSERT_TRUE(pressKnob(u));
    tu.setupMenu();
    ASSERT_TRUE(pressKnob(u));
    ASSERT_TRUE(u.until("the welcome step", wizardWelcomeShown, 15s));
    from = std::string("wizard-welcome after the ") + path.name + " path";
  }
  t.expectEveryWindow();
}

// The audio page of the analog board: two pages without the AES/EBU rows.
TEST(UiTour, AnalogBoard) {
  QN_IN_PRIVATE_NETWORK();
  UiOptions options = tourOptions("analog");
  options.boardType = 1;
  TourUnit tu("analog", options);
  UiUnit& u = tu.u;
  ASSERT_TRUE(u.firstPoll());
  ASSERT_TRUE(turnUntil(*u.panel, kAudio));
  tu.t.in(kAudioW);
  tu.press(14, "audio-analog-page-0",
           "main menu on the analog board, main knob to Audio, knob press");
  tu.pages(2, "audio-analog");
  tu.t.expectEveryWindow();
}

}  // namespace
}  // namespace uitest
