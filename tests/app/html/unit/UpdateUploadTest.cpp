// Uploads to a running web unit through curl: a partition image programmed into the
// other bank and shown on the software page, a full image handed to the hub, the bank
// choice with its delayed reboot, backup and restore through the built storage, one
// upload at a time, and nothing stored for a request without the password.
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "WebAppUnit.h"
#include "support/ClientTypes.h"
#include "support/CoreUnit.h"
#include "support/UnitDriver.h"
#include "support/UnitRoot.h"
#include "support/UpdateTestSupport.h"
#include "support/Wait.h"
#include "support/WebUnit.h"

namespace qntest {
namespace {

using namespace std::chrono_literals;
constexpr uint32_t kVersionsMessage = 115;

// Uploads and programming take longer than a page.
Reply fetch(const std::string& path, std::vector<std::string> extra = {}) {
  return curl(path, std::move(extra), 30);
}

// The next message of that code within the deadline: its bytes, else empty.
std::string nextOfCode(QNTudpClient& client, uint32_t code, int timeoutMs) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < limit) {
    const std::string m = nextMessage(client, 200);
    if (m.size() >= 4 && readU32(m) == code) return m;
  }
  return "";
}

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The names in the unit's /tmp that begin with prefix.
std::vector<std::string> tmpFiles(const UnitRoot& root, const std::string& prefix) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(root.real("/tmp").c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

class UpdateUpload : public ::testing::Test {
 protected:
  // otherBank: the version of the software in the other bank, none when empty.
  void start(bool withStorage = true, const char* otherBank = "") {
    unit_ = std::make_unique<WebUnit>(withStorage);
    if (*otherBank != '\0')
      root().writeFile("/flash/alt/version.txt",
                       versionText("partition", otherBank, "2026-06-01 08:00"));
    // The running bank's version record as an update leaves it (its third line is the
    // version the processes print), read by html at its start.
    root().writeFile("/flash/dovuvez/version.txt", "SoftwareUpdateArchive V1\nOrvane\n" +
                                                       std::string(CoreUnit::kVersion) +
                                                       "\n2026-01-01\npartition\n");
    // What storage keeps besides the record: the network settings and the phonebook.
    root().writeFile("/etc/network/.keep", "");
    root().writeFile("/flash/conf/interfaces",
                     "auto lo\niface lo inet loopback\n\nauto eth0\niface eth0 inet static\n"
                     "  address 192.168.0.241\n  netmask 255.255.255.0\n");
    restart();
  }
  // The unit started again on its root, with the password and the unit name.
  void restart() {
    unit_->restart();
    ASSERT_TRUE(unit_->driver().attached());
    ASSERT_TRUE(
        unit_->driver().send(kSysvarUpdate, textItem(0, "s3cret") + textItem(2, "Studio_1")));
    ASSERT_TRUE(waitUntil(
        "the password in html", [] { return fetch("/system", kAuth).code == "200"; }, 10s));
  }
  // A partition archive of version under the root, with an image of size bytes.
  std::string partitionArchive(const std::string& version, long size) {
    ArchiveMaker maker(root(), "p" + version);
    maker.version(versionText("partition", version.c_str(), "2026-12-01 12:30"));
    maker.image(size);
    image_ = maker.real("image");
    return root().real(maker.archive("/tmp/src-p" + version + ".tgz"));
  }
  // The software page once programming has ended, polled as the browser does.
  Reply resultPage() {
    Reply result;
    EXPECT_TRUE(waitUntil(
        "the result page",
        [&] {
          result = fetch("/update", kAuth);
          return result.body.find("Programming: ") == std::string::npos;
        },
        60s, 200ms));
    return result;
  }
  UnitRoot& root() { return unit_->root(); }
  std::unique_ptr<WebUnit> unit_;
  std::string image_;
};

TEST_F(UpdateUpload, APartitionImageIsProgrammedIntoTheOtherBankAndShown) {
  QN_IN_PRIVATE_NETWORK();
  start();
  const long size = 3 * 1024 * 1024 + 17;
  const std::string archive = partitionArchive("V7.7.7", size);
  auto ui = unit_->attach(kUI);
  ASSERT_NE(ui, nullptr);

  const Reply first = fetch("/update", with(kAuth, {"-F", "sUPLOADFILE=@" + archive}));
  EXPECT_EQ(first.code, "200");
  EXPECT_NE(first.body.find("Programming: "), std::string::npos) << first.body;
  EXPECT_NE(first.body.find("<meta http-equiv=\"refresh\" content=\"3\">"), std::string::npos);
  EXPECT_NE(first.body.find("(/dev/sda6)"), std::string::npos);

  const Reply result = resultPage();
  EXPECT_NE(result.body.find("Update was successful. Installed version is V7.7.7 2026-12-01 12:30"),
            std::string::npos)
      << result.body;
  EXPECT_NE(result.body.find("Studio_1  :  Info"), std::string::npos) << result.body;
  EXPECT_NE(result.body.find("<a href=\"/update\">Click here</a>"), std::string::npos);

  int status = -1;
  (void)commandOutput({"cmp", "-n", std::to_string(size), image_, root().real("/dev/sda6")},
                      &status);
  EXPECT_EQ(status, 0) << "the bank's image differs";
  EXPECT_NE(root().readFile("/flash/alt/version.txt").find("V7.7.7"), std::string::npos);
  const Reply page = fetch("/update", kAuth);
  const size_t secondary = page.body.find("<b>Secondary bank:</b>");
  ASSERT_NE(secondary, std::string::npos) << page.body;
  EXPECT_NE(page.body.find("V7.7.7", secondary), std::string::npos);
  int versions = 0;
  for (int i = 0; i < 2; ++i) versions += nextOfCode(*ui, kVersionsMessage, 3000).empty() ? 0 : 1;
  EXPECT_EQ(versions, 2);
  EXPECT_TRUE(tmpFiles(root(), "upload").empty());
  EXPECT_TRUE(unit_->log().waitFor("HTML-1: Programming successful!"));

  // The same image again: already in the other bank.
  const Reply again = fetch("/update", with(kAuth, {"-F", "sUPLOADFILE=@" + archive}));
  EXPECT_NE(again.body.find("This version is already installed!<BR><BR>Did you press the "
                            "browser's 'reload' button?"),
            std::string::npos)
      << again.body;
  EXPECT_TRUE(waitUntil(
      "the refused upload's file gone", [&] { return tmpFiles(root(), "upload").empty(); }, 5s));
}

// An image larger than the other bank: the check measured it, so it is refused with its
// reason before anything of the bank, its version or the boot choice changes.
TEST_F(UpdateUpload, AnImageLargerThanTheOtherBankIsRefusedBeforeAnythingIsWritten) {
  QN_IN_PRIVATE_NETWORK();
  start(true, "V6.6.6");
  const std::string bank = root().real("/dev/sda6");
  const auto bankSize = static_cast<long>(std::filesystem::file_size(bank));
  const std::string archive = partitionArchive("V7.7.7", bankSize + (9l << 20));
  const std::string before = mustRun({"sha256sum", bank});
  const std::string version = root().readFile("/flash/alt/version.txt");
  const std::string boot = root().readFile("/flash/boot/grub.conf");
  const Reply reply = fetch("/update", with(kAuth, {"-F", "sUPLOADFILE=@" + archive}));
  const std::string refusal = "The uploaded image of " + std::to_string(bankSize + (9l << 20)) +
                              " bytes is larger than the other bank of " +
                              std::to_string(bankSize) + " bytes";
  EXPECT_NE(reply.body.find(refusal), std::string::npos) << reply.body;
  EXPECT_EQ(reply.body.find("Programming: "), std::string::npos);
  EXPECT_TRUE(unit_->log().waitFor("HTML-3: " + refusal, 5s)) << unit_->htmlOut();
  EXPECT_EQ(before, mustRun({"sha256sum", bank}));
  EXPECT_EQ(version, root().readFile("/flash/alt/version.txt"));
  EXPECT_EQ(boot, root().readFile("/flash/boot/grub.conf"));
  EXPECT_FALSE(std::filesystem::exists(root().real("/flash/conf/BANK_SWAPPED")));
  const Reply page = fetch("/update", kAuth);
  EXPECT_NE(page.body.find("V6.6.6", page.body.find("<b>Secondary bank:</b>")), std::string::npos)
      << page.body;
  EXPECT_TRUE(waitUntil(
      "the refused upload's file gone", [&] { return tmpFiles(root(), "upload").empty(); }, 5s));
}

// The web process killed while it writes the other bank: that bank's version went before
// its first byte, so the bank shows no software, and neither the software page's choice
// nor message 157 boots it; the boot files stay and nothing restarts.
TEST_F(UpdateUpload, ABankLeftHalfWrittenHoldsNoSoftwareAndIsNeverBooted) {
  QN_IN_PRIVATE_NETWORK();
  start(true, "V6.6.6");
  const auto bankSize = static_cast<long>(std::filesystem::file_size(root().real("/dev/sda6")));
  const std::string archive = partitionArchive("V7.7.7", bankSize - (1l << 20));
  const std::string boot = root().readFile("/flash/boot/grub.conf");
  const Reply first = fetch("/update", with(kAuth, {"-F", "sUPLOADFILE=@" + archive}));
  ASSERT_NE(first.body.find("Programming: "), std::string::npos) << first.body;
  ASSERT_TRUE(unit_->html()->signal(SIGKILL));
  (void)unit_->html()->wait(5s);
  EXPECT_FALSE(std::filesystem::exists(root().real("/flash/alt/version.txt")));

  restart();
  const Reply page = fetch("/update", kAuth);
  const size_t secondary = page.body.find("<b>Secondary bank:</b>");
  ASSERT_NE(secondary, std::string::npos) << page.body;
  EXPECT_EQ(page.body.find("V6.6.6"), std::string::npos) << page.body;
  EXPECT_NE(page.body.find("(none)", secondary), std::string::npos) << page.body;
  // The page's choice of that bank answers, but chooses nothing.
  (void)fetch("/update", with(kAuth, {"-F", "FIRMWARE_BANK=1"}));
  // Message 157 from a hub client: refused and logged.
  ASSERT_TRUE(
      unit_->driver().send(157, std::string("\x01\0\0\0", 4) + std::string(1, '\1'), kHTML));
  EXPECT_TRUE(unit_->log().waitFor("HTML-1: Changed bank to secondary, res=-5848", 10s))
      << unit_->htmlOut();
  EXPECT_TRUE(unit_->log().waitFor("HTML-1: Bootmgr error: 'No software in that bank'", 5s));
  EXPECT_TRUE(staysFalse(
      "a restart or a bank change",
      [&] {
        for (const std::string& action : root().actions())
          if (action.find("reboot") != std::string::npos) return true;
        return unit_->log().contains("Reboot issued") ||
               unit_->log().contains("Changed bank to secondary, res=0");
      },
      3s));
  EXPECT_EQ(boot, root().readFile("/flash/boot/grub.conf"));
  EXPECT_TRUE(unit_->html()->running());

  // The killed run's upload file is still at the first name the new run uses: the next
  // upload is taken all the same and programmed.
  const std::string next = partitionArchive("V7.7.8", 256 * 1024);
  const Reply again = fetch("/update", with(kAuth, {"-F", "sUPLOADFILE=@" + next}));
  EXPECT_NE(again.body.find("Programming: "), std::string::npos) << again.body;
  EXPECT_NE(resultPage().body.find("Update was successful. Installed version is V7.7.8"),
            std::string::npos)
      << unit_->htmlOut();
  EXPECT_FALSE(unit_->log().contains("Cannot create file"));
  EXPECT_NE(root().readFile("/flash/alt/version.txt").find("V7.7.8"), std::string::npos);
}

// What an earlier run left at the upload names, a file and a link to a file elsewhere,
// is replaced by the uploads of the next run; the link's target stays as it is.
TEST_F(UpdateUpload, FilesLeftAtTheUploadNamesGiveWayToTheNextRunsUploads) {
  QN_IN_PRIVATE_NETWORK();
  start();
  const std::string archive = partitionArchive("V7.7.7", 256 * 1024);
  root().writeFile("/tmp/upload0.bin", "left by an earlier run");
  root().writeFile("/flash/conf/elsewhere.txt", "not an upload");
  std::filesystem::create_symlink(root().real("/flash/conf/elsewhere.txt"),
                                  root().real("/tmp/upload1.bin"));
  restart();

  const Reply first = fetch("/update", with(kAuth, {"-F", "sUPLOADFILE=@" + archive}));
  EXPECT_NE(first.body.find("Programming: "), std::string::npos) << first.body;
  EXPECT_NE(resultPage().body.find("Update was successful. Installed version is V7.7.7"),
            std::string::npos)
      << unit_->htmlOut();
  int status = -1;
  (void)commandOutput({"cmp", "-n", std::to_string(256 * 1024), image_, root().real("/dev/sda6")},
                      &status);
  EXPECT_EQ(status, 0) << "the bank's image differs";
  // The second upload goes to the link's name: read from the upload, not through the link.
  const Reply second = fetch("/update", with(kAuth, {"-F", "sUPLOADFILE=@" + archive}));
  EXPECT_NE(second.body.find("This version is already installed!"), std::string::npos)
      << second.body;
  EXPECT_TRUE(waitUntil(
      "the uploads' files gone", [&] { return tmpFiles(root(), "upload").empty(); }, 5s));
  EXPECT_EQ(root().readFile("/flash/conf/elsewhere.txt"), "not an upload");
  EXPECT_FALSE(unit_->log().contains("Cannot create file"));
}

TEST_F(UpdateUpload, AFullImageGoesToTheHubWhichStartsTheUpdaterAndEndsTheUnit) {
  QN_IN_PRIVATE_NETWORK();
  start();
  root().writeFile("/flash/dovuvez/current/bin/renewer", "updater");
  ArchiveMaker maker(root(), "full");
  maker.version(versionText("fullimage", "V8.0.0", "2026-12-01 12:30"));
  maker.image(200000);
  const std::string archive = root().real(maker.archive("/tmp/src-full.tgz"));
  const Reply reply = fetch("/update", with(kAuth, {"-F", "sUPLOADFILE=@" + archive}));
  EXPECT_NE(reply.body.find("The uploaded file is a full flash update, version V8.0.0<BR>"),
            std::string::npos)
      << reply.body;
  EXPECT_NE(reply.body.find("content=\"4\""), std::string::npos);
  EXPECT_NE(reply.body.find("DO NOT POWER DOWN THE UNIT!!"), std::string::npos);
  EXPECT_EQ(0, unit_->html()->wait(20s)) << unit_->htmlOut();
  EXPECT_NE(unit_->htmlOut().find("Exiting."), std::string::npos);
  bool started = false;
  for (const std::string& action : root().actions())
    started = started || action == "/tmp/renewer /tmp/upload0.bin Studio_1 15";
  EXPECT_TRUE(started) << [&] {
    std::string all;
    for (const std::string& action : root().actions()) all += action + "\n";
    return all;
  }();
  // The archive stays for the updater.
  EXPECT_EQ(tmpFiles(root(), "upload0.bin").size(), 1u);
}

TEST_F(UpdateUpload, ABankChoiceRebootsTwoSecondsAfterTheRebootPage) {
  QN_IN_PRIVATE_NETWORK();
  start();
  // An empty bank: back to the software page, nothing recorded.
  const Reply empty = fetch("/reboot?sREBOOT=1", kAuth);
  EXPECT_EQ(empty.code, "303");
  EXPECT_NE(empty.header.find("Location: /update\r\n"), std::string::npos);
  // Bank 0 holds the running software.
  const auto sent = std::chrono::steady_clock::now();
  const Reply bank = fetch("/update", with(kAuth, {"-F", "FIRMWARE_BANK=0"}));
  const auto answered = std::chrono::steady_clock::now();
  EXPECT_NE(bank.body.find("Rebooting ..."), std::string::npos) << bank.body;
  EXPECT_LT(answered - sent, 1500ms);
  EXPECT_TRUE(unit_->log().waitFor("HTML-1: Changed bank to primary, res=0", 10s));
  const auto changed = std::chrono::steady_clock::now();
  EXPECT_GE(changed - answered, 1500ms);
  EXPECT_TRUE(unit_->log().waitFor("HTML-1: Reboot issued...", 10s)) << unit_->htmlOut();
  bool recorded = false;
  for (const std::string& action : root().actions())
    recorded = recorded || action.find("reboot") != std::string::npos;
  EXPECT_TRUE(recorded);
}

TEST_F(UpdateUpload, TheGetFormChoiceOfABankWithSoftwareReboots) {
  QN_IN_PRIVATE_NETWORK();
  start();
  const Reply choice = fetch("/reboot?sREBOOT=0", kAuth);
  EXPECT_EQ(choice.code, "303");
  EXPECT_NE(choice.header.find("Location: /reboot\r\n"), std::string::npos)
      << choice.header << unit_->htmlOut();
  EXPECT_TRUE(unit_->log().waitFor("HTML-1: Changed bank to primary, res=0", 10s));
  EXPECT_TRUE(unit_->log().waitFor("HTML-1: Reboot issued...", 10s));
}

TEST_F(UpdateUpload, OneUploadAtATimeAndNothingStoredWithoutThePassword) {
  QN_IN_PRIVATE_NETWORK();
  start();
  const std::string big = root().real("/tmp/src-big.bin");
  mustPipe("head -c 3000000 /dev/urandom > \"$1\"", {big});
  // Without credentials, slowly: nothing reaches /tmp while it arrives, or after.
  Program anonymous("/usr/bin/curl",
                    {"-s", "-o", "/dev/null", "--limit-rate", "500K", "-F", "sUPLOADFILE=@" + big,
                     std::string(kBase) + "/update"},
                    "/dev/null");
  std::this_thread::sleep_for(1s);  // a moment of the transfer, not an ordering
  EXPECT_TRUE(tmpFiles(root(), "upload").empty());
  // The slot is free meanwhile: an upload with the password starts.
  Program slow("/usr/bin/curl",
               {"-s", "-o", "/dev/null", "-u", "admin:s3cret", "--limit-rate", "500K", "-F",
                "sUPLOADFILE=@" + big, std::string(kBase) + "/update"},
               "/dev/null");
  EXPECT_TRUE(waitUntil(
      "the first upload's file", [&] { return !tmpFiles(root(), "upload").empty(); }, 5s));
  const Reply second = fetch("/update", with(kAuth, {"-F", "sUPLOADFILE=@" + big}));
  EXPECT_EQ(second.code, "000");
  EXPECT_TRUE(unit_->log().waitFor("getPostTarget: Upload already in progress", 5s));
  EXPECT_EQ(0, slow.wait(30s));
  EXPECT_EQ(0, anonymous.wait(30s));
  EXPECT_TRUE(waitUntil(
      "the upload files gone", [&] { return tmpFiles(root(), "upload").empty(); }, 5s));
  // Only the accepted upload took a file name: the next one is the second.
  const Reply next = fetch("/update", with(kAuth, {"-F", "FIRMWARE=@" + big}));
  EXPECT_NE(next.body.find("not an update archive"), std::string::npos);
  EXPECT_TRUE(unit_->log().waitFor("getPostTarget: /update: Writing to /tmp/upload1.bin"));
}

TEST_F(UpdateUpload, BackupAndRestoreThroughStorage) {
  QN_IN_PRIVATE_NETWORK();
  start();
  // The first change above gave storage its record: both downloads work.
  Reply zip;
  ASSERT_TRUE(waitUntil(
      "the zip backup",
      [&] {
        zip = fetch("/getSettings", with(kAuth, {"-o", "/dev/null"}));
        return zip.header.find("application/zip") != std::string::npos;
      },
      10s, 300ms))
      << zip.header;
  EXPECT_NE(zip.header.find("Content-Disposition: attachment; filename=\"config-Studio_1.zip\""),
            std::string::npos)
      << zip.header;
  const std::string saved = root().real("/tmp/src-backup.zip");
  const Reply download = fetch("/getSettings", with(kAuth, {"-o", saved}));
  EXPECT_EQ(download.code, "200");
  int status = -1;
  (void)commandOutput({"unzip", "-t", saved}, &status);
  EXPECT_EQ(status, 0);
  const std::string xml = root().real("/tmp/src-backup.xml");
  EXPECT_EQ(fetch("/config.xml", with(kAuth, {"-o", xml})).code, "200");
  (void)commandOutput({"xmllint", "--noout", xml}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(tmpFiles(root(), "config").empty());

  // A change after the backup, then the restore in the page's part order.
  ASSERT_TRUE(unit_->driver().send(kSysvarUpdate, textItem(2, "Changed")));
  ASSERT_TRUE(waitUntil(
      "the new name",
      [] { return fetch("/system", kAuth).body.find("Changed  :") != std::string::npos; }, 10s,
      200ms));
  const Reply restore =
      fetch("/putSettings",
            with(kAuth, {"-F", "system=on", "-F", "network=on", "-F", "zipfn=@" + saved}));
  EXPECT_EQ(restore.code, "303");
  EXPECT_NE(restore.header.find("Location: /update\r\n"), std::string::npos);
  EXPECT_TRUE(waitUntil(
      "the restored name",
      [] { return fetch("/system", kAuth).body.find("Studio_1  :") != std::string::npos; }, 15s,
      300ms));

  // The same restore slowed down while another browser polls the status fragment.
  ASSERT_TRUE(unit_->driver().send(kSysvarUpdate, textItem(2, "Changed")));
  ASSERT_TRUE(waitUntil(
      "the new name",
      [] { return fetch("/system", kAuth).body.find("Changed  :") != std::string::npos; }, 10s,
      200ms));
  Program slowRestore(
      "/usr/bin/curl",
      {"-s", "-o", "/dev/null", "-u", "admin:s3cret", "--limit-rate", "2K", "-F", "system=on", "-F",
       "network=on", "-F", "zipfn=@" + saved, std::string(kBase) + "/putSettings"},
      "/dev/null");
  for (int i = 0; i < 10 && slowRestore.running(); ++i) {
    EXPECT_EQ(fetch("/status?sUPDATE=1").code, "200");
    std::this_thread::sleep_for(300ms);  // the poll's pace, not an ordering
  }
  EXPECT_EQ(0, slowRestore.wait(60s));
  EXPECT_TRUE(waitUntil(
      "the restored name",
      [] { return fetch("/system", kAuth).body.find("Studio_1  :") != std::string::npos; }, 15s,
      300ms));
}

TEST_F(UpdateUpload, BeforeTheFirstChangeBothDownloadsAnswerWithTheErrorPage) {
  QN_IN_PRIVATE_NETWORK();
  unit_ = std::make_unique<WebUnit>();
  // A fresh unit: storage has no record yet, and the password is the default's.
  for (const char* path : {"/getSettings", "/config.xml"}) {
    const Reply reply = fetch(path, {"-u", "admin:"});
    SCOPED_TRACE(path);
    if (reply.code == "401") GTEST_SKIP() << "the default password is not empty";
    EXPECT_EQ(reply.code, "200");
    EXPECT_NE(reply.body.find("Cannot open XML/ZIP response file"), std::string::npos)
        << reply.body;
  }
}

// A browser on the software page: the file chosen into the upload form, the progress page
// reloading itself every 3 s, then the result; the pictures stay in the build tree.
TEST_F(UpdateUpload, ABrowserFollowsAnUploadToItsResult) {
  QN_IN_PRIVATE_NETWORK();
  if (access("/usr/bin/chromium", X_OK) != 0) GTEST_SKIP() << "no chromium";
  start();
  // As large as the bank, for the programming to outlast a reload where it can.
  const auto bankSize = static_cast<long>(std::filesystem::file_size(root().real("/dev/sda6")));
  const std::string archive = partitionArchive("V7.8.9", bankSize);
  const std::string pictures = QN_BINARY_DIR "/tests/html-pictures";
  (void)mkdir(pictures.c_str(), 0755);
  const std::string profile = root().real("/tmp/chromium-profile");
  int status = -1;
  const std::string out = commandOutput(
      {"env", "HOME=" + root().real("/tmp"), "XDG_CONFIG_HOME=" + root().real("/tmp"),
       "XDG_CACHE_HOME=" + root().real("/tmp"), "node", "--experimental-websocket",
       QN_SOURCE_DIR "/tests/app/html/unit/software_page_browser.js", "/usr/bin/chromium", profile,
       "http://admin:s3cret@127.0.0.1:80", archive, pictures},
      &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("\"chosen\":1"), std::string::npos) << out;
  EXPECT_NE(out.find("Update was successful. Installed version is V7.8.9"), std::string::npos)
      << out;
  // The progress pages and their reloads, about 3 s apart, up to the result page. A fast
  // machine may finish the programming before the first reload.
  std::vector<double> reloads;  // from the first progress page on
  for (size_t at = out.find("{\"at\":"); at != std::string::npos;
       at = out.find("{\"at\":", at + 1)) {
    const double when = std::stod(out.substr(at + 6));
    const bool isProgress = out.compare(out.find("\"progress\":", at) + 11, 4, "true") == 0;
    if (isProgress || !reloads.empty()) reloads.push_back(when);
  }
  ASSERT_GE(reloads.size(), 2u) << out;  // at least one progress page and the result
  for (size_t i = 1; i < reloads.size(); ++i) {
    EXPECT_GE(reloads[i] - reloads[i - 1], 2.5) << out;
    EXPECT_LE(reloads[i] - reloads[i - 1], 5.0) << out;
  }
  EXPECT_NE(out.find("\"refresh\":true"), std::string::npos) << out;
  for (const char* name : {"software-page", "software-progress", "software-result"}) {
    int check = -1;
    (void)commandOutput({"pngcheck", pictures + "/" + name + ".png"}, &check);
    EXPECT_EQ(check, 0) << name;
  }
}

}  // namespace
}  // namespace qntest
