/*
 * Saves the unit's configuration files from /flash/conf to /tmp/confbak and restores them, on a
 * simulated root. A save clears the old backup, copies the listed files that exist and returns the
 * number that do not, so a positive result is no error. A restore needs a backup made by a save
 * and empties it when done. The tests compare whole folder listings, which also exposes files that
 * should not be there, and then cover failed copies and a backup name already taken by something
 * else.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/update/QNTupdateErrors.h"
#include "QNFTlib/update/QNTvknSwUpdate.h"
#include "support/UnitRoot.h"

namespace {

namespace fs = std::filesystem;

// Written out by hand to hold the engine's own list against. The order matters, since a failing
// copy stops the save at that name.
const std::vector<std::string> kAllFiles = {"buddies.conf", "buddies2.conf",      "history.conf",
                                            "dovuvez.conf", "tlr.conf",           "interfaces",
                                            "resolv.conf",  "wpa_supplicant.conf"};

// The regular files of a unit folder, sorted; "<dir>" marks a folder.
std::vector<std::string> listing(const qntest::UnitRoot& root, const std::string& dir) {
  std::vector<std::string> names;
  // With the error code a missing folder gives an empty listing instead of an exception, so an
  // empty result does not prove that the folder exists.
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(root.real(dir), ec)) {
    names.push_back(e.path().filename().string() + (e.is_directory() ? "<dir>" : ""));
  }
  // A directory is read in no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

class ConfigBackup : public testing::Test {
 protected:
  void writeConfig(const std::vector<std::string>& names) {
    // Each file's content carries its own name, so a copy under the wrong name is noticed.
    for (const std::string& n : names) root_.writeFile("/flash/conf/" + n, "content of " + n);
  }
  qntest::UnitRoot root_;
  QNTvknSwUpdate engine_;
};

TEST_F(ConfigBackup, TheListIsTheEightFilesInOrder) {
  std::vector<std::string> listed;
  // The list ends with a null pointer and has no separate length.
  for (const char* const* n = QNTvknSwUpdate::kConfigFiles; *n != nullptr; ++n)
    listed.push_back(*n);
  EXPECT_EQ(kAllFiles, listed);
}

TEST_F(ConfigBackup, SaveCopiesWhatIsThereAndCountsWhatIsNot) {
  struct Case {
    const char* name;
    std::vector<std::string> present;  // in /flash/conf
    std::vector<std::string> earlier;  // files of an earlier backup
    int result;
  };
  // The result is eight less the files present: two present give 6, one gives 7. In the last case
  // old.conf and buddies.conf from the earlier backup must vanish, although buddies.conf is a
  // listed name.
  const Case cases[] = {
      {"all eight", kAllFiles, {}, 0},
      {"only two", {"dovuvez.conf", "interfaces"}, {}, 6},
      {"none", {}, {}, 8},
      {"earlier backup", {"tlr.conf"}, {"old.conf", "buddies.conf"}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one root, so both folders are cleared first.
    fs::remove_all(root_.real("/flash/conf"));
    fs::remove_all(root_.real("/tmp/confbak"));
    fs::create_directories(root_.real("/flash/conf"));
    writeConfig(c.present);
    // A file outside the list must stay out of the backup.
    root_.writeFile("/flash/conf/other.conf", "not listed");
    for (const std::string& n : c.earlier) root_.writeFile("/tmp/confbak/" + n, "earlier");
    EXPECT_EQ(c.result, engine_.saveConfig(QNTvknSwUpdate::kConfigFiles));
    // Equality of the complete listing also rules out other.conf and leftovers of the earlier
    // backup.
    EXPECT_EQ(sorted(c.present), listing(root_, "/tmp/confbak"));
    for (const std::string& n : c.present)
      EXPECT_EQ("content of " + n, root_.readFile("/tmp/confbak/" + n));
    struct stat st;
    ASSERT_EQ(0, lstat(root_.real("/tmp/confbak").c_str(), &st));
    // The mask includes the set-id and sticky bits, so the mode must be exactly owner-only. The
    // backup can hold wpa_supplicant.conf.
    EXPECT_EQ(0700u, st.st_mode & 07777);

    // The restore brings back exactly what was saved and empties the backup.
    fs::remove_all(root_.real("/flash/conf"));
    // Starting from an empty folder, whatever is found after the restore came from the backup.
    fs::create_directories(root_.real("/flash/conf"));
    // Also 0 in the case "none": a backup without files is still a backup, unlike the missing one
    // in Refusals.
    EXPECT_EQ(0, engine_.restoreConfig());
    EXPECT_EQ(sorted(c.present), listing(root_, "/flash/conf"));
    for (const std::string& n : c.present)
      EXPECT_EQ("content of " + n, root_.readFile("/flash/conf/" + n));
    EXPECT_EQ(std::vector<std::string>{}, listing(root_, "/tmp/confbak"));
  }
}

TEST_F(ConfigBackup, Refusals) {
  // A list holding just its terminator names no file and is refused like a null list, before a
  // backup folder is made.
  const char* const empty[] = {nullptr};
  EXPECT_EQ(QNNupdateError::kBadArgument, engine_.saveConfig(nullptr));
  EXPECT_EQ(QNNupdateError::kBadArgument, engine_.saveConfig(empty));
  EXPECT_FALSE(fs::exists(root_.real("/tmp/confbak")));
  EXPECT_EQ(QNNupdateError::kNoConfigBackup, engine_.restoreConfig());
  // The backup folder cannot be made where its parent is missing.
  fs::remove_all(root_.real("/tmp"));
  EXPECT_EQ(QNNupdateError::kBackupCreateFailed, engine_.saveConfig(QNTvknSwUpdate::kConfigFiles));
}

TEST_F(ConfigBackup, ACopyThatFailsStopsTheSave) {
  writeConfig(kAllFiles);
  // A folder of the third name in the old backup survives the clearing, and the copy
  // onto it fails.
  fs::create_directories(root_.real("/tmp/confbak/history.conf"));
  // history.conf is third in the list, so the two names before it are already copied and the five
  // after it are not tried. The partial backup stays behind.
  EXPECT_EQ(QNNupdateError::kCopyFailed, engine_.saveConfig(QNTvknSwUpdate::kConfigFiles));
  EXPECT_EQ((std::vector<std::string>{"buddies.conf", "buddies2.conf", "history.conf<dir>"}),
            listing(root_, "/tmp/confbak"));
  EXPECT_NE(std::string::npos, std::string(engine_.errorText().text())
                                   .find("Cannot open destination file /tmp/confbak/history.conf"));
}

TEST_F(ConfigBackup, ACopyThatFailsStopsTheRestore) {
  writeConfig({"buddies.conf", "tlr.conf"});
  // Eight listed less two present gives 6, and the backup is good. The folder put in place of
  // tlr.conf next makes the restore fail, not the save.
  ASSERT_EQ(6, engine_.saveConfig(QNTvknSwUpdate::kConfigFiles));
  fs::remove(root_.real("/flash/conf/tlr.conf"));
  fs::create_directories(root_.real("/flash/conf/tlr.conf"));
  EXPECT_EQ(QNNupdateError::kCopyFailed, engine_.restoreConfig());
  EXPECT_FALSE(engine_.errorText().isEmpty());
}

// Whatever stands at the backup's name and is no folder is removed, never followed.
TEST_F(ConfigBackup, APlantedLinkOrFileIsReplacedByAPrivateFolder) {
  // Lies beside the root and not in it, so the test has to remove it itself. The root's name in it
  // keeps parallel runs apart.
  const fs::path victim = fs::path(root_.path()).parent_path() /
                          (fs::path(root_.path()).filename().string() + "-victim");
  struct Case {
    const char* name;
    bool link;
  };
  for (const Case c : {Case{"link", true}, Case{"plain file", false}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_.real("/tmp/confbak"));
    fs::remove_all(victim);
    fs::create_directories(victim);
    std::ofstream(victim / "keep.txt") << "victim's";
    writeConfig({"wpa_supplicant.conf", "interfaces"});
    if (c.link) {
      fs::create_directory_symlink(victim, root_.real("/tmp/confbak"));
      // A restore does not take a link for its backup either.
      EXPECT_EQ(QNNupdateError::kNoConfigBackup, engine_.restoreConfig());
    } else {
      root_.writeFile("/tmp/confbak", "plain");
    }
    EXPECT_EQ(6, engine_.saveConfig(QNTvknSwUpdate::kConfigFiles));
    struct stat st;
    // lstat looks at the entry itself. stat would follow a link that was left in place and report
    // the victim's folder as a directory.
    ASSERT_EQ(0, lstat(root_.real("/tmp/confbak").c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(0700u, st.st_mode & 07777);
    EXPECT_EQ((std::vector<std::string>{"interfaces", "wpa_supplicant.conf"}),
              listing(root_, "/tmp/confbak"));
    // The victim must still hold its one file: clearing through the link would have removed it,
    // copying through the link would have added others.
    std::vector<std::string> left;
    for (const fs::directory_entry& e : fs::directory_iterator(victim))
      left.push_back(e.path().filename().string());
    EXPECT_EQ(std::vector<std::string>{"keep.txt"}, left);
  }
  fs::remove_all(victim);
}

}  // namespace
