// The status page as a browser follows an update on the laid-out unit: the step being
// written shows "NN % complete" while the page reloads every 2 s, and after a failure
// the last row holds the error and the page no longer reloads.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "PageClient.h"
#include "UpdateUnit.h"
#include "support/CoreUnit.h"

namespace {

using renewertest::fetchPage;
using renewertest::UpdateUnit;

constexpr char kReload[] = "<meta http-equiv=\"refresh\" content=\"2\">";

// The pages a browser fetched every 20 ms while the run lasted.
class Browser {
 public:
  Browser()
      : thread_([this] {
          while (!done_) {
            std::string page = fetchPage();
            if (!page.empty()) pages.push_back(std::move(page));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
        }) {}
  ~Browser() { stop(); }
  void stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }

  std::vector<std::string> pages;

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// The first page whose last row is the step with "NN % complete" for 0 < NN < 100.
std::string pageInProgress(const std::vector<std::string>& pages, const std::string& step) {
  const std::string row = step + "</td><td style=\"width: 220px;\">";
  for (const std::string& page : pages) {
    const size_t at = page.find(row);
    if (at == std::string::npos) continue;
    const std::string cell =
        page.substr(at + row.size(), page.find("</td>", at + row.size()) - (at + row.size()));
    const size_t percent = cell.find(" % complete");
    if (percent == std::string::npos || cell != cell.substr(0, percent) + " % complete") continue;
    const int value = std::stoi(cell.substr(0, percent));
    if (value > 0 && value < 100) return page;
  }
  return {};
}

struct ModeCase {
  uint32_t mode;
  const char* step;
};

class PageDuringUpdate : public ::testing::TestWithParam<ModeCase> {};

TEST_P(PageDuringUpdate, TheWrittenStepShowsItsPercentageAndThePageReloads) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(qntest::bringLoopbackUp());
  UpdateUnit unit;
  ASSERT_TRUE(unit.ready);
  if (GetParam().mode == 0) {
    // Simulated programming takes real time here, so that the browser sees it.
    unit.hooks.enginePause = [&unit](int64_t us) {
      unit.paused += us;
      std::this_thread::sleep_for(std::chrono::microseconds(us / 5));
    };
  }
  std::string atEnd;
  unit.hooks.wait = [&](int64_t us) {
    if (us == renewer::kEndWaitUs) atEnd = fetchPage();
  };
  Browser browser;
  EXPECT_EQ(unit.run(GetParam().mode), 0) << unit.console.text();
  browser.stop();

  const std::string page = pageInProgress(browser.pages, GetParam().step);
  ASSERT_FALSE(page.empty()) << browser.pages.size() << " pages";
  EXPECT_NE(page.find(kReload), std::string::npos);
  EXPECT_NE(page.find("<title>Studio 1 Status</title>"), std::string::npos);
  // The steps before it are done.
  EXPECT_NE(page.find("Unmount flash memory:</td><td style=\"width: 220px;\">Done.</td>"),
            std::string::npos)
      << page;
  // The end of a run without restart: the page stops reloading, every step is there.
  EXPECT_EQ(atEnd.find("refresh"), std::string::npos) << atEnd;
  EXPECT_NE(atEnd.find("Write version info file:</td>"), std::string::npos) << atEnd;
  // The server has gone with the run.
  EXPECT_TRUE(fetchPage().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, PageDuringUpdate,
                         ::testing::Values(ModeCase{0, "Simulate flash programming:"},
                                           ModeCase{4, "Program flash memory:"}),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

TEST(PageAfterFailure, TheLastRowHoldsTheErrorAndThePageNoLongerReloads) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(qntest::bringLoopbackUp());
  UpdateUnit unit;
  ASSERT_TRUE(unit.ready);
  unit.root.writeFile("/etc/mtab", "");
  std::string atEnd;
  unit.hooks.wait = [&](int64_t us) {
    if (us == renewer::kEndWaitUs) atEnd = fetchPage();
  };
  EXPECT_EQ(unit.run(15), -5825);
  EXPECT_NE(atEnd.find("Examine flash configuration:</td><td style=\"width: 220px;\"> "
                       "(-5825)</td></tr>\r\n</tbody>"),
            std::string::npos)
      << atEnd;
  EXPECT_EQ(atEnd.find("refresh"), std::string::npos) << atEnd;
  EXPECT_EQ(atEnd.find("% complete"), std::string::npos);
}

}  // namespace
