/*
 * Drives and reads one unit's simulated panel by pointing this process's board access at that
 * unit's root for the length of each call. Key presses and knob turns go through the hands object,
 * while screen reads go straight to the simulated panel. Every method that touches the board holds
 * a scope object that puts the former root back on return, so drivers for different units can be
 * used in turn. The root is one setting for the whole process, so calls for two boards must not
 * overlap.
 */
#include "support/PanelDriver.h"

#include <cctype>
#include <filesystem>
#include <utility>

#include <gtest/gtest.h>

#include "graphics/CHfpKeyRing.h"
#include "platform/board/Board.h"
#include "platform/portio/sim/SimPanel.h"
#include "platform/portio/sim/SimPortIO.h"

namespace qntest {

namespace {

// While it lives, the board accesses of this process go to root's board file.
class OnBoard {
 public:
  // The former root is copied before the switch, which lets the destructor restore it on every way
  // out of a method, early returns included.
  explicit OnBoard(const std::string& root) : previous_(platform::unitRoot()) { switchTo(root); }
  ~OnBoard() { switchTo(previous_); }
  OnBoard(const OnBoard&) = delete;
  OnBoard& operator=(const OnBoard&) = delete;

 private:
  // The root must change before the reset, so that the port accesses that follow start on the new
  // root's board file.
  static void switchTo(const std::string& root) {
    platform::setUnitRoot(root);
    platform::simPortIO().reset();
  }
  std::string previous_;
};

// Turns a test or screen name into one file name: "Menu/Keys.Opens/0" becomes "Menu_Keys_Opens_0",
// so a slash in a parameterized test's name cannot act as a folder separator.
std::string safeName(std::string s) {
  for (char& c : s) {
    // The cast is needed because isalnum is undefined for negative char values.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  }
  return s;
}

}  // namespace

PanelDriver::PanelDriver(std::string unitRoot, std::string name, std::chrono::milliseconds hold)
    : root_(std::move(unitRoot)), name_(std::move(name)), hands_(hold) {}

bool PanelDriver::press(int code) {
  OnBoard board(root_);
  return hands_.press(code);
}

bool PanelDriver::release(int code) {
  OnBoard board(root_);
  return hands_.release(code);
}

bool PanelDriver::click(int code) {
  OnBoard board(root_);
  return hands_.click(code);
}

bool PanelDriver::use(int code) {
  OnBoard board(root_);
  switch (code) {
    case CHfpKeyRing::kMainBack: hands_.turn(SimPanelHands::Knob::kMain, -1); return true;
    case CHfpKeyRing::kMainForward: hands_.turn(SimPanelHands::Knob::kMain, 1); return true;
    case CHfpKeyRing::kHeadphoneBack: hands_.turn(SimPanelHands::Knob::kHeadphone, -1); return true;
    case CHfpKeyRing::kHeadphoneForward:
      hands_.turn(SimPanelHands::Knob::kHeadphone, 1);
      return true;
    // Codes that are not knob steps are tried as keys, and the result of the click decides what
    // the caller gets.
    default: return hands_.click(code);
  }
}

void PanelDriver::turnMain(int steps) {
  OnBoard board(root_);
  hands_.turn(SimPanelHands::Knob::kMain, steps);
}

void PanelDriver::turnHeadphone(int steps) {
  OnBoard board(root_);
  hands_.turn(SimPanelHands::Knob::kHeadphone, steps);
}

uint32_t PanelDriver::inputs() const {
  OnBoard board(root_);
  return platform::SimPanel::inputs();
}

std::string PanelDriver::pictureFolder() { return std::string(QN_BINARY_DIR) + "/panel-pictures"; }

std::string PanelDriver::keepScreen(const std::string& screen) const {
  // This name stands in when no test is running, for example in a fixture's suite-wide set-up.
  std::string test = "test";
  if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
    test = std::string(info->test_suite_name()) + "." + info->name();
  }
  std::error_code ec;
  std::filesystem::create_directories(pictureFolder(), ec);
  const std::string path =
      pictureFolder() + "/" + safeName(test + "-" + name_ + "-" + screen) + ".png";
  OnBoard board(root_);
  if (platform::SimPanel::writePng(path) != 0) return {};
  // Set only after a successful write, so it keeps naming the last picture that was written.
  lastKept_ = path;
  return path;
}

std::string PanelDriver::report() const {
  // Must be read before keepScreen, which replaces it with the failure picture's own path.
  const std::string before = lastKept_;
  const std::string now = keepScreen("failure");
  return "\n" + name_ + "'s panel now: " + (now.empty() ? "(not written)" : now) +
         "\nlast screen kept before: " + (before.empty() ? "(none)" : before) + "\n";
}

int PanelDriver::lit(int x, int y, int w, int h, int level) const {
  OnBoard board(root_);
  int n = 0;
  // The far edges are excluded: x = 10 with w = 3 reads columns 10, 11 and 12. A width or height
  // of zero or less gives 0.
  for (int row = y; row < y + h; ++row) {
    for (int column = x; column < x + w; ++column)
      n += platform::SimPanel::pixel(column, row) >= level;
  }
  return n;
}

std::vector<uint8_t> PanelDriver::pixels() const {
  OnBoard board(root_);
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(platform::SimPanel::kWidth) * platform::SimPanel::kHeight);
  // Pixel (x, y) ends up at index y * kWidth + x; with a width of 256, pixel (5, 2) is at 517.
  for (int row = 0; row < platform::SimPanel::kHeight; ++row) {
    for (int column = 0; column < platform::SimPanel::kWidth; ++column)
      out.push_back(static_cast<uint8_t>(platform::SimPanel::pixel(column, row)));
  }
  return out;
}

}  // namespace qntest
