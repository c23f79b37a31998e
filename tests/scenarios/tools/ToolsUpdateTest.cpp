// A software update from the browser on a unit the run command started: a full flash
// image uploaded to "/update" is handed to the updater, whose status page on port 80 shows
// the steps while it runs, also after the web process has ended, up to the restart.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/CoreUnit.h"
#include "support/RunUnit.h"
#include "support/UpdateArchive.h"
#include "support/Wait.h"

namespace qntest {
namespace {

using namespace std::chrono_literals;

// Signal 0 delivers nothing and only asks whether the process exists. The check for pid > 0
// matters because kill() takes 0 and negative numbers as process groups, so a failed lookup could
// otherwise pass for a living process.
bool alive(pid_t pid) { return pid > 0 && kill(pid, 0) == 0; }

// Counts exact matches only: a recorded line with anything before or after the command adds
// nothing.
int restarts(const UnitRoot& root) {
  int n = 0;
  for (const std::string& line : root.actions()) n += line == "shutdown -r now";
  return n;
}

TEST(ToolsUpdate, AFullImageFromTheBrowserIsProgrammedWithItsStepsShownUpToTheRestart) {
  // Outside the private network the test only starts itself again inside one and passes on that
  // run's result; the steps below belong to the inner run.
  if (!insidePrivateNetwork()) {
    ASSERT_EQ(0, rerunInPrivateNetwork(std::chrono::seconds(280)));
    return;
  }
  const UpdateArchive& made = updateArchive();
  ASSERT_FALSE(made.image.empty());
  RunUnit unit;
  ASSERT_TRUE(unit.start()) << unit.failure();
  // Starting at -1 makes the check below fail if the command never reports a status. The password
  // has to be in place before curl logs in with it.
  int status = -1;
  (void)unit.shell("passwd s3cret", &status);
  ASSERT_EQ(status, 0);
  // The store writes the changed password into its file a little later.
  std::string settings;
  // The text read here is also the baseline that the settings file is compared with after the
  // update, so it must be read before the upload starts.
  ASSERT_TRUE(waitUntil(
      "the stored settings",
      [&] {
        settings = unit.root().readFile("/flash/conf/dovuvez.conf");
        return !settings.empty();
      },
      40s));
  // Looked up while the programs still run, because the later checks need the process ids of
  // programs that have ended by then.
  const pid_t html = unit.pidOf("html");
  const pid_t logger = unit.pidOf("logger");
  const pid_t tracestore = unit.pidOf("tracestore");

  // The browser: the upload, then the page on port 80 every 100 ms, whoever serves it.
  // The step rows of the updater's page, each with when a page first showed it.
  const std::vector<std::string> stepNames{
      "Initialize Webserver:",        "Kill loggers:",
      "Examine flash configuration:", "Determine update version:",
      "Determine update type:",       "Save config files:",
      "Unmount flash memory:",        "Program flash memory:",
      "Analyze partitions:",          "Activate new configuration:",
      "Restore configuration data:",  "Write version info file:",
      "Update ok - Rebooting!"};
  // -1 stands for "not seen yet". Elapsed times are never negative, so only the first sighting is
  // stored, and a step that no page showed prints as -1.00.
  std::vector<double> firstSeen(stepNames.size(), -1);
  const auto began = std::chrono::steady_clock::now();
  const auto since = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  };
  std::vector<std::string> pages;
  std::vector<std::string> pagesAfterHtml;
  std::mutex lock;
  std::atomic<bool> done{false};
  const std::string page = unit.root().real("/tmp/page.html");
  std::thread browser([&] {
    for (int i = 0; !done; ++i) {
      // Sampled before the request: a page counts as served after the web process only if that
      // process was already gone when curl started. Sampled afterwards, its own last page could be
      // counted too.
      const bool htmlGone = !alive(html);
      // The output alternates between two files: i = 0 writes page.html0, i = 1 page.html1, i = 2
      // page.html0 again. The read below has to use the same i % 2.
      const std::string file = page + std::to_string(i % 2);
      const pid_t curl = unit.spawnInside(
          {"curl", "-s", "-m", "3", "-u", "admin:s3cret", "-o", file, "http://127.0.0.1/"},
          unit.root().real("/tmp/page.curl"));
      // A request that fails, for instance while nobody listens on the port, is dropped and the
      // loop tries again. curl's own limit of 3 s ends it well within the 10 s allowed here.
      if (curl > 0 && waitChild(curl, 10s) == 0) {
        std::string text = unit.root().readFile("/tmp/page.html" + std::to_string(i % 2));
        std::lock_guard<std::mutex> hold(lock);
        for (size_t k = 0; k < stepNames.size(); ++k) {
          if (firstSeen[k] < 0 && text.find(stepNames[k]) != std::string::npos)
            firstSeen[k] = since();
        }
        // The copy has to come before the next line, which moves the text away.
        if (htmlGone) pagesAfterHtml.push_back(text);
        pages.push_back(std::move(text));
      }
      std::this_thread::sleep_for(100ms);
    }
  });
  const pid_t upload = unit.spawnInside(
      {"curl", "-s", "-m", "120", "-u", "admin:s3cret", "-o", unit.root().real("/tmp/upload.html"),
       "-F", "sUPLOADFILE=@" + made.archive, "http://127.0.0.1/update"},
      unit.root().real("/tmp/upload.curl"));
  ASSERT_GT(upload, 0);
  // The outcome is kept instead of asserted at once, so that after a timeout the thread is still
  // stopped and the figures are still printed.
  const bool restarted = waitUntil(
      "the recorded restart", [&] { return restarts(unit.root()) > 0; }, 200s, 100ms);
  const double restartAt = since();
  // Set before the join, since the browser loop ends only on this flag. Once joined, the vectors
  // it filled can be read without the lock.
  done = true;
  browser.join();
  // The figures: when each step first showed, and the restart record.
  for (size_t k = 0; k < stepNames.size(); ++k) {
    std::printf("update step %-30s first shown at %6.2f s\n", stepNames[k].c_str(), firstSeen[k]);
  }
  std::printf("update restart recorded at %6.2f s\n", restartAt);
  RecordProperty("restart_recorded_s", std::to_string(restartAt));
  (void)waitChild(upload, 10s);
  ASSERT_TRUE(restarted) << unit.output() << unit.root().readFile("/tmp/upload.html");

  // The pages are searched as one text, so the two steps may have appeared on different pages.
  std::string steps;
  for (const std::string& p : pagesAfterHtml) steps += p;
  for (const char* step : {"Kill loggers:", "Program flash memory:"}) {
    EXPECT_NE(steps.find(step), std::string::npos)
        << step << " not shown after the web process ended (" << pagesAfterHtml.size() << " pages)";
  }
  EXPECT_FALSE(alive(logger));
  EXPECT_FALSE(alive(tracestore));
  // Without a byte count cmp also reports a difference in length, so the whole device file has to
  // equal the image.
  int same = -1;
  (void)commandOutput({"cmp", "-s", made.image, unit.root().real("/dev/sda")}, &same);
  EXPECT_EQ(same, 0) << "the flash image is not the uploaded one";
  EXPECT_EQ(unit.root().readFile("/flash/conf/dovuvez.conf"), settings);
  EXPECT_EQ(unit.root().readFile("/flash/alt/version.txt"),
            updateVersionText("Orvane", "fullimage"));
  // Once, and nothing restarts it again afterwards.
  EXPECT_TRUE(staysFalse(
      "a second restart", [&] { return restarts(unit.root()) > 1; }, 3s));
}

// A partition image from the same browser goes into the other bank; choosing that bank
// ends in the web process's reboot.
TEST(ToolsUpdate, APartitionImageGoesToTheOtherBankAndItsChoiceReboots) {
  if (!insidePrivateNetwork()) {
    ASSERT_EQ(0, rerunInPrivateNetwork(std::chrono::seconds(280)));
    return;
  }
  RunUnit unit;
  ASSERT_TRUE(unit.start()) << unit.failure();
  int status = -1;
  (void)unit.shell("passwd s3cret", &status);
  ASSERT_EQ(status, 0);
  // The shell receives this path as $1, with "sh" filling $0, so the path is not parsed as part of
  // the script.
  const std::string image = unit.root().real("/tmp/bank.img");
  (void)commandOutput({"sh", "-c", "head -c 2000017 /dev/urandom > \"$1\"", "sh", image}, &status);
  ASSERT_EQ(status, 0);
  const std::string archive = unit.root().real("/tmp/partition.tgz");
  ASSERT_TRUE(packUpdateArchive(archive, updateVersionText("Orvane", "partition"), image));
  // Sends the fields as a multipart form, or makes a plain GET when there are none. A failed
  // request gives an empty string, in which no expected text is found.
  const auto page = [&](const std::vector<std::string>& form) {
    std::vector<std::string> argv{
        "curl", "-s", "-m", "60", "-u", "admin:s3cret", "-o", unit.root().real("/tmp/update.html")};
    for (const std::string& field : form) argv.insert(argv.end(), {"-F", field});
    argv.push_back("http://127.0.0.1/update");
    const pid_t curl = unit.spawnInside(argv, unit.root().real("/tmp/update.curl"));
    return curl > 0 && waitChild(curl, 90s) == 0 ? unit.root().readFile("/tmp/update.html")
                                                 : std::string();
  };
  EXPECT_NE(page({"sUPLOADFILE=@" + archive}).find("Programming: "), std::string::npos);
  std::string result;
  EXPECT_TRUE(waitUntil(
      "the result page",
      [&] {
        // An empty form only fetches the page, so polling does not upload the archive again. The
        // last page is kept for the failure message.
        result = page({});
        return result.find("Update was successful.") != std::string::npos;
      },
      90s, 500ms))
      << result;
  (void)commandOutput({"cmp", "-n", "2000017", image, unit.root().real("/dev/sda6")}, &status);
  // Only the first 2000017 bytes, the length of the image, are compared; whatever follows them in
  // the bank is left unchecked.
  EXPECT_EQ(status, 0) << "the bank's image differs";
  EXPECT_NE(page({"FIRMWARE_BANK=1"}).find("Rebooting ..."), std::string::npos);
  EXPECT_TRUE(waitUntil(
      "the web process's reboot",
      [&] {
        return unit.root().readFile("/var/log/html.out").find("HTML-1: Reboot issued...") !=
               std::string::npos;
      },
      20s));
  // Unlike restarts(), this accepts "reboot" anywhere in a recorded line; "shutdown -r now" would
  // not match.
  bool recorded = false;
  for (const std::string& action : unit.root().actions())
    recorded = recorded || action.find("reboot") != std::string::npos;
  EXPECT_TRUE(recorded);
}

}  // namespace
}  // namespace qntest
