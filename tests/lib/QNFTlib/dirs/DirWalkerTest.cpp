/*
 * Checks the directory walker, and the file scan built on it, against a small tree that each test
 * builds under its own unit root, with the listing of `find` as the independent answer. Recorder
 * turns the walker's hooks into a list of event strings, and the helpers below reduce that list to
 * a set of files or judge its order. StopScan overrides the scan's hooks to log its questions and
 * to disturb the tree in mid-walk. Sets are compared rather than sequences, because the order in
 * which a file system returns entries is not fixed.
 */
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DirsTestTree.h"
#include "QNFTlib/dirs/QNTdirFilescan.h"
#include "QNFTlib/dirs/QNTdirwalker.h"
#include "support/UnitRoot.h"

namespace {

namespace fs = std::filesystem;

// Records the walk: "F <relative file path>" and "D <relative directory path>".
class Recorder : public QNTdirwalker {
 public:
  std::vector<std::string> events;
  std::string stopAtFile;

 protected:
  // relDir brings its own trailing '/', so plain joining gives "bravo/Foxtrot/hotel.txt". The
  // event is stored before the comparison, which makes the file that stops the walk the last event
  // of the list.
  bool onFile(const QNTastr& relDir, QNTdirReader& entry) override {
    const std::string path = std::string(relDir.text()) + entry.name().text();
    events.push_back("F " + path);
    return path != stopAtFile;
  }
  void onDirDone(const QNTastr& relPath) override {
    events.push_back(std::string("D ") + relPath.text());
  }
};

// A set would hide a file visited twice, so the result of insert is checked and a repeat fails the
// test here. substr(2) drops the "F " mark.
std::set<std::string> filesOf(const std::vector<std::string>& events) {
  std::set<std::string> files;
  for (const std::string& e : events) {
    if (e[0] == 'F') {
      EXPECT_TRUE(files.insert(e.substr(2)).second) << "twice: " << e;
    }
  }
  return files;
}

// Lists the regular files relative to the tree, in the form the walker reports. extra is pasted
// into the shell text as it is, so patterns and parentheses in it must already be quoted for the
// shell; the directory goes in as $1 and needs no quoting by the caller. Without -L, find neither
// follows symbolic links nor counts them as files.
std::set<std::string> findFiles(const qntest::UnitRoot& root, const std::string& extra = "") {
  const std::vector<std::string> found = dirstest::lines(
      "cd \"$1\" && find . -type f " + extra + " | sed 's|^\\./||'", {root.real(dirstest::kTree)});
  return std::set<std::string>(found.begin(), found.end());
}

// The directory of a relative path ("" at the top), with its '/'.
std::string dirOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Whether every file of each directory comes before (filesFirst) or after everything
// below its subdirectories.
bool levelsOrdered(const std::vector<std::string>& events, bool filesFirst) {
  // Compares every file with every event. For "bravo/echo.txt" dir is "bravo/", and
  // "bravo/Foxtrot/hotel.txt" is below it because another '/' follows the prefix; "bravo/golf.dat"
  // is a neighbour and is passed over. At the top dir is empty, so each path that contains a '/'
  // counts as below.
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i][0] != 'F') continue;
    const std::string dir = dirOf(events[i].substr(2));
    for (size_t j = 0; j < events.size(); ++j) {
      const std::string other = events[j].substr(2);
      const bool below = other.size() > dir.size() && other.compare(0, dir.size(), dir) == 0 &&
                         other.find('/', dir.size()) != std::string::npos;
      if (below && (filesFirst ? j < i : j > i)) return false;
    }
  }
  return true;
}

TEST(QNTdirwalker, WalksEveryFileOnceInEachOrder) {
  qntest::UnitRoot root;
  dirstest::buildTree(root);
  const std::set<std::string> expected = findFiles(root);
  // Pins the number of files buildTree makes, so that a failed or empty find cannot agree with an
  // equally empty walk.
  ASSERT_EQ(expected.size(), 9u);
  // 5 lies above the named orders; the >= below expects it to behave like kOrderDirsFirst.
  for (int order : {QNTdirwalker::kOrderAsRead, QNTdirwalker::kOrderFilesFirst,
                    QNTdirwalker::kOrderDirsFirst, 5}) {
    SCOPED_TRACE(order);
    Recorder walker;
    walker.setOrder(order);
    ASSERT_TRUE(walker.walk(root.real(dirstest::kTree).c_str(), true));
    EXPECT_EQ(filesOf(walker.events), expected);
    if (order == QNTdirwalker::kOrderFilesFirst) {
      EXPECT_TRUE(levelsOrdered(walker.events, true));
    }
    if (order >= QNTdirwalker::kOrderDirsFirst) {
      EXPECT_TRUE(levelsOrdered(walker.events, false));
    }
    // Each directory is reported once, after its contents.
    std::set<std::string> dirs;
    // No event after a directory's own may start with its path. The added '/' limits the match to
    // real contents, and rfind with position 0 tests only the start of the string.
    for (size_t i = 0; i < walker.events.size(); ++i) {
      if (walker.events[i][0] != 'D') continue;
      const std::string dir = walker.events[i].substr(2) + "/";
      dirs.insert(dir);
      for (size_t j = i + 1; j < walker.events.size(); ++j)
        EXPECT_NE(walker.events[j].substr(2).rfind(dir, 0), 0u);
    }
    // delta/Kilo/ is empty and still reported, while the top of the tree itself gets no event.
    EXPECT_EQ(dirs, (std::set<std::string>{"bravo/", "bravo/Foxtrot/", "delta/", "delta/Kilo/",
                                           "delta/lima/"}));
  }
}

TEST(QNTdirwalker, UnitPathsAndOneLevel) {
  qntest::UnitRoot root;
  dirstest::buildTree(root);
  Recorder walker;
  // The path is given as the unit sees it, without root.real(), and root() keeps that form with a
  // '/' added. Without recursion only the files directly in the tree are left, which is what
  // -maxdepth 1 lists.
  ASSERT_TRUE(walker.walk("/tmp/tree", false));
  EXPECT_STREQ(walker.root().text(), "/tmp/tree/");
  EXPECT_EQ(filesOf(walker.events), findFiles(root, "-maxdepth 1"));
}

TEST(QNTdirwalker, FalseFromAHookStopsTheWalk) {
  qntest::UnitRoot root;
  dirstest::buildTree(root);
  Recorder walker;
  walker.stopAtFile = "bravo/Foxtrot/hotel.txt";
  EXPECT_FALSE(walker.walk("/tmp/tree", true));
  // Nothing follows the stopping file, so the directories still open at that moment, Foxtrot and
  // bravo, are not reported as done.
  EXPECT_EQ(walker.events.back(), "F bravo/Foxtrot/hotel.txt");
  Recorder missing;
  EXPECT_FALSE(missing.walk("/tmp/none", true));  // an unreadable directory stops by default
}

// The additional files in bravo surround the links with ordinary entries, so a walk that ended at
// a link would be likely to miss some of them.
TEST(QNTdirwalker, DanglingLinksAndLinkCyclesDoNotCutTheWalk) {
  qntest::UnitRoot root;
  dirstest::buildTree(root);
  for (int i = 0; i < 20; ++i)
    root.writeFile("/tmp/tree/bravo/n" + std::to_string(i) + ".txt", "n");
  fs::create_symlink("missing-target", root.real("/tmp/tree/bravo/dangling"));
  // Points from bravo back to the tree. Following it would bring the same files up again under
  // bravo/up/, and the comparison with find would fail.
  fs::create_symlink("..", root.real("/tmp/tree/bravo/up"));
  Recorder walker;
  ASSERT_TRUE(walker.walk("/tmp/tree", true));
  EXPECT_EQ(filesOf(walker.events), findFiles(root));
}

// Logs each question the scan asks through stopAt and answers yes for one file name or, on
// request, for an unreadable directory.
class StopScan : public QNTdirFilescan {
 public:
  using QNTdirFilescan::QNTdirFilescan;
  std::vector<std::pair<std::string, int>> asked;
  std::string stopName;
  bool stopOnDir = false;

 protected:
  bool stopAt(const QNTastr& name, int flag) override {
    asked.emplace_back(name.text(), flag);
    return name.text() == stopName || (flag == kAskUnreadableDir && stopOnDir);
  }
  // Takes the subdirectory away just before it is read, as if removed meanwhile.
  bool onSubdir(const QNTastr& relDir, QNTdirReader& entry, bool recurse) override {
    // The rename has to come before the base call, since that is where the scan goes on to read
    // the directory; it then meets a path that no longer exists.
    if (std::string(entry.name().text()) == "lima")
      fs::rename(entry.fullPath().text(), std::string(entry.fullPath().text()) + "-moved");
    return QNTdirFilescan::onSubdir(relDir, entry, recurse);
  }
};

// Duplicates disappear in the set, so a test that cares about them must look at found().count() as
// well.
std::set<std::string> foundOf(const QNTdirFilescan& scan) {
  std::set<std::string> out;
  for (int i = 0; i < scan.found().count(); ++i) out.insert(scan.found().at(i)->text());
  return out;
}

TEST(QNTdirFilescan, CollectsFilesWithTheirExtensions) {
  qntest::UnitRoot root;
  dirstest::buildTree(root);
  root.writeFile("/tmp/tree/.txt", "hidden, no extension");
  QNTdirFilescan all;
  ASSERT_TRUE(all.scan(root.real(dirstest::kTree).c_str()));
  // Without a list of extensions every file is taken, README and the hidden .txt included.
  EXPECT_EQ(foundOf(all), findFiles(root));
  // The list ends with a null pointer. Matching ignores case, so India.TXT belongs to "txt", but a
  // name that consists only of ".txt" has no extension and is left out.
  const char* const texts[] = {"txt", "log", nullptr};
  QNTdirFilescan some(texts);
  ASSERT_TRUE(some.scan(root.real(dirstest::kTree).c_str()));
  EXPECT_EQ(foundOf(some),
            findFiles(root, "\\( -iname '*.txt' -o -iname '*.log' \\) ! -name .txt"));
  ASSERT_TRUE(some.scan(root.real(dirstest::kTree).c_str()));  // a new scan starts empty
  // Six txt files and one log. Results kept from the first scan would make this 14, which foundOf
  // could not show.
  EXPECT_EQ(some.found().count(), 7);
}

TEST(QNTdirFilescan, StopsWhenAskedAndPassesUnreadableDirectories) {
  qntest::UnitRoot root;
  dirstest::buildTree(root);
  std::set<std::string> expected = findFiles(root);
  expected.erase("delta/lima/mike.txt");  // lima is gone when its turn comes
  StopScan scan;
  ASSERT_TRUE(scan.scan(root.real(dirstest::kTree).c_str()));
  EXPECT_EQ(foundOf(scan), expected);
  // The missing directory is asked about once, by its relative path and with flag 1. The answer is
  // no, so the scan carries on and still succeeds.
  EXPECT_EQ(std::count(scan.asked.begin(), scan.asked.end(),
                       std::make_pair(std::string("delta/lima/"), 1)),
            1);

  StopScan stopping;
  stopping.stopName = "golf.dat";
  EXPECT_FALSE(stopping.scan(root.real(dirstest::kTree).c_str()));
  // The question comes before the file is added, so the file that stops the scan is not among the
  // results. Files are asked about by bare name with flag 0.
  EXPECT_EQ(foundOf(stopping).count("bravo/golf.dat"), 0u);
  EXPECT_EQ(stopping.asked.back(), std::make_pair(std::string("golf.dat"), 0));

  // An unreadable starting directory goes through the same question. With the default answer the
  // scan returns true and finds nothing, where the plain walker above returns false.
  StopScan missing;
  missing.stopOnDir = true;
  EXPECT_FALSE(missing.scan("/tmp/none"));
  QNTdirFilescan passing;
  EXPECT_TRUE(passing.scan("/tmp/none"));
}

}  // namespace
