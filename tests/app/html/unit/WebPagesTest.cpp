// The connect, meters, reboot and classic connect pages of a running web unit: Debian's
// chromium driven by playwright-core (pages.js) over the scripts of the connect and
// meters pages while core-link clients play the call control and the front panel, and
// curl over the reboot page and the applet aliases. Pictures of the pages go to the build
// tree (tests/html-pictures).
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/shm/QNTsharedMem.h"
#include "WebAppUnit.h"
#include "support/ClientTypes.h"

namespace qntest {
namespace {

using namespace std::chrono_literals;

// The codes that open the bodies exchanged with the telephony client and the driver; sendTo writes
// one first, and the loop below reads it back with readU32.
constexpr uint32_t kCodecQuality = 34, kConnName = 73, kDisconnect = 74, kConnStatus = 33;
constexpr uint32_t kGroupQuery = 94, kBrowseDevices = 96, kClientList = 7, kGroupList = 13;
constexpr int kMeterKey = 0x76135902;
constexpr const char* kPictures = QN_BINARY_DIR "/tests/html-pictures";

// The zero is part of the returned text, so joined names stay separate: "alpha" becomes six bytes.
std::string text0(const std::string& text) { return text + '\0'; }

// The body goes in byte by byte by its length, so zeros inside it travel as data and do not end
// it.
void sendTo(QNTudpClient& client, uint32_t code, const std::string& body) {
  QNTudpcommMsg& message = client.newMsg();
  message.putU32(code);
  for (char c : body) message.putU8(static_cast<uint8_t>(c));
  (void)client.sendMsg(message, 0);
}

// With -c jq prints each result on one line with a newline after it, which is why the expectations
// below compare with "true\n" or "[]\n".
std::string jq(const std::string& filter, const std::string& json) {
  return commandOutput({"jq", "-c", filter}, nullptr, json);
}

bool havePlaywright() { return !playwrightDir().empty() && access("/usr/bin/chromium", X_OK) == 0; }

// The node script drives the browser while this process plays the other end: it feeds codec
// statistics, answers the pages' requests and counts them. The checks run on the JSON the script
// leaves once it has ended.
TEST_F(WebApp, TheConnectAndMetersPagesInTheBrowser) {
  if (!havePlaywright()) GTEST_SKIP() << "no playwright-core (scripts/setup.sh) or chromium";
  // Outside the private network the test only runs itself again inside it and takes over the
  // result. The 240 seconds have to exceed the 180 of the loop below, or the inner run could be
  // cut off before it reports.
  if (!insidePrivateNetwork()) {
    ASSERT_EQ(0, rerunInPrivateNetwork(240s));
    return;
  }
  start();
  // Attached before the browser starts, so the pages' calls and queries have a client that counts
  // and answers them.
  std::unique_ptr<QNTudpClient> telephony = unit_->attach(kTelephony);
  QNTsharedMem meters;
  ASSERT_EQ(0, meters.open(kMeterKey, 16));
  // Sixteen bytes hold four 32-bit values; clearing them first leaves the input's left peak as the
  // only one that is not zero.
  std::memset(meters.address, 0, 16);
  static_cast<int32_t*>(meters.address)[0] = 16384;  // the input's left peak
  (void)mkdir(kPictures, 0755);
  const std::string resultFile = unit_->root().real("/tmp/pages.json");
  const pid_t node = spawn({"node", QN_SOURCE_DIR "/tests/app/html/unit/pages.js", playwrightDir(),
                            "http://127.0.0.1:80", "s3cret", kPictures, resultFile},
                           unit_->root().real("/tmp/pages.out").c_str(), true);
  ASSERT_GT(node, 0);
  int calls = 0, disconnects = 0, groupQueries = 0, deviceQueries = 0;
  uint32_t frames = 0;
  // If time runs out this stays -1, whose low seven bits are all set, so WIFEXITED is false and
  // the assertion after the loop fails.
  int status = -1;
  const auto end = std::chrono::steady_clock::now() + 180s;
  while (std::chrono::steady_clock::now() < end) {
    // WNOHANG keeps the wait from blocking, since the statistics and the answers must go on while
    // the script runs.
    if (waitpid(node, &status, WNOHANG) == node) break;
    // The last word is the rate and moves with the frame count: 50 frames give 146, 100 give 132,
    // 150 give 118. It stays within 96 to 159, which the check of lastRate relies on.
    frames += 50;
    std::string stats;
    for (uint32_t v : {0u, 1u, 2u, 3u, 4u, frames, 0u, 5u, 96u + frames % 64}) stats += u32(v);
    (void)unit_->driver().send(kCodecQuality, stats, kHTML);
    // Waiting here paces the loop, so statistics go out a few times a second. A message under four
    // bytes, the empty one included, has no code to read.
    const std::string message = nextMessage(*telephony, 250);
    if (message.size() < 4) continue;
    switch (readU32(message)) {
      case kConnName: ++calls; break;
      case kDisconnect:
        ++disconnects;
        sendTo(*telephony, kConnStatus, u32(0) + u32(0));
        break;
      case kGroupQuery:
        ++groupQueries;
        // The second group carries markup on purpose: the page has to show it as plain text, which
        // the groups and groupMarkup checks confirm.
        sendTo(*telephony, kGroupList, text0("alpha") + text0("<b>beta</b>"));
        break;
      case kBrowseDevices:
        ++deviceQueries;
        // Each device is two texts with their zeros and then one byte, 1 for the first device and
        // 0 for the second. That last zero is built by count, because a "\0" literal would add
        // nothing.
        sendTo(*telephony, kClientList,
               text0("dev<i>1</i>") + text0("alpha") + std::string(1, '\x01') + text0("dev2") +
                   text0("alpha") + std::string(1, '\0'));
        break;
      default: break;
    }
  }
  // The script must have ended by itself; its own output is shown otherwise, as it is when the
  // result file is empty.
  ASSERT_TRUE(WIFEXITED(status)) << unit_->root().readFile("/tmp/pages.out");
  std::ifstream in(resultFile);
  const std::string result((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(result.empty()) << unit_->root().readFile("/tmp/pages.out");
  // Four characters leave out jq's newline. An error key that is absent also reads as null.
  EXPECT_EQ("null", jq(".error", result).substr(0, 4)) << jq(".error", result);
  EXPECT_EQ("true\n", jq(".fallbackGone", result));
  EXPECT_EQ("true\n", jq(".pointsAfter >= .pointsBefore + 3", result)) << result;
  EXPECT_EQ("true\n", jq(".lastRate >= 96 and .axisMax >= .lastRate", result)) << result;
  EXPECT_EQ("true\n", jq(".storedCount > 0 and .tableCount == .storedCount", result)) << result;
  EXPECT_EQ("false\n", jq(".injected", result));
  EXPECT_EQ("0\n", jq(".imagesInTable", result));
  EXPECT_EQ(1, calls);
  EXPECT_EQ(1, disconnects);
  // The filter collects every entry of that name, so a duplicate left by the edit would fail here
  // as well as a missing one.
  EXPECT_EQ("[\"Edited entry\"]\n",
            jq("[.afterEdit[] | select(.name == \"pagepeer\") | .alias]", result));
  EXPECT_EQ("[]\n", jq("[.afterDelete[] | select(.name == \"pagepeer\")]", result));
  EXPECT_EQ(1, groupQueries);
  EXPECT_EQ(1, deviceQueries);
  EXPECT_EQ("[\"alpha\",\"<b>beta</b>\"]\n", jq(".groups", result));
  EXPECT_EQ("0\n", jq(".groupMarkup", result));
  EXPECT_EQ("[\"dev<i>1</i>\",\"dev2\"]\n", jq(".devices", result));
  // In jq, index gives null when the value is not found; 16384 is the peak written to shared
  // memory above.
  EXPECT_EQ("true\n", jq(".meters | index(\"16384\") != null", result)) << result;
  EXPECT_EQ("[]\n", jq(".pageErrors", result));
  EXPECT_EQ("[true,true]\n", jq("[.noScriptTexts[] | .visible]", result));
  EXPECT_EQ("[\"rgb(255, 0, 0)\",\"rgb(255, 0, 0)\"]\n", jq("[.noScriptTexts[] | .color]", result));
  EXPECT_EQ("true\n", jq(".noScriptTexts[0].text | contains(\"connection stats graph\")", result));
  EXPECT_EQ("true\n", jq(".noScriptTexts[1].text | contains(\"autodial app\")", result));
  // pngcheck ends with 0 only for a picture that exists and is intact.
  for (const char* picture : {"connect-page", "connect-directory", "meters-page",
                              "connect-no-scripts", "reboot-page", "classic-connect-page"}) {
    int check = -1;
    (void)commandOutput({"pngcheck", std::string(kPictures) + "/" + picture + ".png"}, &check);
    EXPECT_EQ(0, check) << picture;
  }
}

// The alias in the archive attribute of the classic connect page.
std::string archiveOf(const std::string& page) {
  // For archive="/0a1b2c3d.jar" the text starts nine characters after the match and runs to the
  // next quote, 13 characters. Without the attribute the result is empty, which the length check
  // in the test refuses.
  const std::string key = "archive=\"";
  const size_t at = page.find(key);
  if (at == std::string::npos) return {};
  return page.substr(at + key.size(), page.find('"', at + key.size()) - at - key.size());
}

TEST_F(WebApp, TheRebootPageAndTheAppletAliases) {
  QN_IN_PRIVATE_NETWORK();
  start();
  // A stand-in for the applet file, which is not shipped.
  unit_->root().writeFile(std::string(WebUnit::kWebDir) + "/htdocs/DoVuvezAutoMenu.jar",
                          "stand-in applet");
  const std::string first = archiveOf(curl("/connect_old", kAuth).body);
  const std::string second = archiveOf(curl("/connect_old", kAuth).body);
  ASSERT_EQ(13u, first.size()) << first;  // "/" + eight hexadecimal digits + ".jar"
  EXPECT_NE(first, second);
  EXPECT_NE(
      std::string::npos,
      curl("/connect_old", kAuth).body.find("<applet code=\"DoVuvezAutoMenu.class\" archive=\"/"));
  for (const std::string& alias : {first, second}) {
    // Fetched without the password: a live alias is enough by itself, and both aliases work side
    // by side.
    const Reply reply = curl(alias);
    EXPECT_EQ("200", reply.code) << alias;
    EXPECT_EQ("stand-in applet", reply.body) << alias;
  }
  // Taken after both aliases were handed out, so at the end of the sleep each is at least 11
  // seconds old and must be refused with 401.
  const auto issued = std::chrono::steady_clock::now();
  std::this_thread::sleep_until(issued + 11s);  // the aliases' lifetime is the subject here
  EXPECT_EQ("401", curl(first).code);
  EXPECT_EQ("401", curl(second).code);

  const Reply plain = curl("/reboot", kAuth);
  EXPECT_NE(std::string::npos, plain.body.find("Rebooting now!<BR>The browser will reconnect in 90 "
                                               "seconds..."))
      << plain.body;
  // The tag repeats the 90 seconds of the visible text and leads the browser to the status page;
  // both replies below have to carry it.
  const std::string refresh = "<meta http-equiv=\"refresh\" content=\"90; URL=/status\">";
  EXPECT_NE(std::string::npos, plain.body.find(refresh)) << plain.body;
  // The bank POST ends on the page too (the bank of the simulated flash holds no software,
  // so no reboot starts).
  const Reply posted = curl("/update", {"-u", "admin:s3cret", "-F", "FIRMWARE_BANK=1"});
  EXPECT_EQ("200", posted.code);
  EXPECT_NE(std::string::npos, posted.body.find(refresh)) << posted.body;
  EXPECT_NE(std::string::npos, posted.body.find("Rebooting now!")) << posted.body;
}

}  // namespace
}  // namespace qntest
