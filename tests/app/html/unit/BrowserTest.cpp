// The web interface in Debian's Chromium driven by playwright-core (node's test runner
// runs tests/app/html/browser/*.test.mjs): the status page without credentials follows
// a call-state message within about one refresh period, and leaves a screenshot in the
// build tree. Skipped when the set-up script could not bring playwright-core or the
// machine has no chromium.
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "WebAppUnit.h"
#include "support/ClientTypes.h"
#include "support/CoreUnit.h"
#include "support/UnitDriver.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"
#include "support/WebUnit.h"

namespace qntest {
namespace {

using namespace std::chrono_literals;

bool isFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The browser: the setting QN_CHROMIUM, else chromium on PATH.
std::string chromiumPath() {
  if (const char* chosen = std::getenv("QN_CHROMIUM"); chosen != nullptr && *chosen != '\0')
    return chosen;
  int status = -1;
  std::string found = commandOutput({"sh", "-c", "command -v chromium"}, &status);
  while (!found.empty() && found.back() == '\n') found.pop_back();
  return status == 0 ? found : "";
}

TEST(Browser, StatusPageFollowsTheCallStateWithoutALogin) {
  const std::string playwright = playwrightDir();
  const std::string chromium = chromiumPath();
  if (playwright.empty() || chromium.empty() || !isFile("/usr/bin/node"))
    GTEST_SKIP() << "playwright-core (scripts/setup.sh), chromium or node missing";
  QN_IN_PRIVATE_NETWORK();
  WebUnit unit;
  UnitRoot& root = unit.root();
  const std::string pictures = QN_BINARY_DIR "/tests/html-pictures";
  (void)mkdir(pictures.c_str(), 0755);
  const std::string screenshot = pictures + "/status-page.png";
  (void)std::remove(screenshot.c_str());
  const std::string loaded = root.real("/tmp/browser-loaded");
  const std::string home = root.real("/tmp");
  const std::string out = root.real("/var/log/browser.out");
  const pid_t node = spawn(
      {"env", "HOME=" + home, "TMPDIR=" + home, "XDG_CONFIG_HOME=" + home, "XDG_CACHE_HOME=" + home,
       "QN_PLAYWRIGHT_DIR=" + playwright, "QN_CHROMIUM=" + chromium,
       "QN_BASE_URL=http://127.0.0.1:80", "QN_PROFILE_DIR=" + root.real("/tmp/chromium-profile"),
       "QN_LOADED_FILE=" + loaded, "QN_SCREENSHOT=" + screenshot, "node", "--test",
       QN_SOURCE_DIR "/tests/app/html/browser/status.test.mjs"},
      out.c_str(), true);
  ASSERT_GT(node, 0);
  ASSERT_TRUE(waitUntil(
      "the page in the browser", [&] { return isFile(loaded); }, 60s))
      << root.readFile("/var/log/browser.out");
  // Connected, directly (cause 16).
  constexpr uint32_t kCall = 39, kConnected = 11, kDirect = 16;
  ASSERT_TRUE(unit.driver().send(kCall, u32(kConnected) + u32(1) + u32(kDirect), kHTML));
  EXPECT_EQ(0, waitChild(node, 60s)) << root.readFile("/var/log/browser.out");
  int status = -1;
  const std::string check = commandOutput({"pngcheck", screenshot}, &status);
  EXPECT_EQ(0, status) << check;
}

}  // namespace
}  // namespace qntest
