/*
 * Checks directory listing, sorting, searching and file-by-file stepping through a tree, along
 * with path and time helpers. The tests build files below a private root, and the lister is given
 * unit paths such as /tmp/tree while shell tools get the real path from root.real(). Many expected
 * orders come from find and sort, so they do not depend on the lister's own comparison. A lister
 * keeps its table, sort mode and last error between calls, and several tests rely on what an
 * earlier call left behind.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

#include <gtest/gtest.h>

#include "DirsTestTree.h"
#include "QNFTlib/dirs/QNFfileTime.h"
#include "QNFTlib/dirs/QNTdirLister.h"
#include "QNFTlib/dirs/QNTdirsErrors.h"
#include "support/UnitRoot.h"

namespace {

using namespace QNNdirError;

std::vector<std::string> namesOf(const QNTdirLister& lister) {
  std::vector<std::string> names;
  for (int i = 0; i < lister.count(); ++i) names.push_back(lister.entryName(i).text());
  return names;
}

// The names of one level as find lists them, ordered by `sort -f` (or as the pipe says).
std::vector<std::string> findLevel(const qntest::UnitRoot& root, const std::string& dir,
                                   const std::string& test,
                                   const std::string& sort = "LC_ALL=C sort -f") {
  // -mindepth 1 leaves out the directory itself and -maxdepth 1 keeps find from descending. An
  // empty test selects files and subdirectories alike. The C locale makes the order independent of
  // the machine's settings.
  return dirstest::lines(
      "find \"$1\" -mindepth 1 -maxdepth 1 " + test + " -printf '%f\\n' | " + sort,
      {root.real(dir)});
}

std::vector<std::string> reversed(std::vector<std::string> a) {
  std::reverse(a.begin(), a.end());
  return a;
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(QNTdirLister, ListingsAndSortModes) {
  qntest::UnitRoot root;
  dirstest::buildTree(root);
  const std::string t = dirstest::kTree;
  QNTdirLister lister;
  // Extensions are given without the dot and end with a null pointer. They match in either case,
  // hence -iname in the expected list.
  const char* const texts[] = {"txt", nullptr};
  ASSERT_TRUE(lister.list(QNTastr("/tmp/tree/bravo/Foxtrot"), texts, false));
  EXPECT_EQ(namesOf(lister), findLevel(root, t + "/bravo/Foxtrot", "-type f -iname '*.txt'"));

  const std::vector<std::string> files = findLevel(root, t, "-type f");
  const std::vector<std::string> dirs = findLevel(root, t, "-type d");
  // Mode 1 mixes files and directories by name, 4 puts directories first and 7 puts files first. A
  // negative mode reverses the whole result, not just the names within each group, so -4 starts
  // with the last file and ends with the first directory.
  const struct {
    int mode;
    std::vector<std::string> expected;
  } cases[] = {
      {1, findLevel(root, t, "", "LC_ALL=C sort -f")},
      {-1, findLevel(root, t, "", "LC_ALL=C sort -f -r")},
      {4, concat(dirs, files)},
      {7, concat(files, dirs)},
      {-4, reversed(concat(dirs, files))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    lister.setSortMode(c.mode);
    ASSERT_TRUE(lister.list(QNTastr(t.c_str()), true, true));
    EXPECT_EQ(namesOf(lister), c.expected);
  }
  lister.setSortMode(QNTdirLister::kSortName);
  ASSERT_TRUE(lister.list(QNTastr(t.c_str()), false, true));
  EXPECT_EQ(namesOf(lister), (std::vector<std::string>{"bravo", "delta"}));
  // Asking for neither files nor directories fails but keeps the table of the previous call, so
  // the count is still 2. A directory that cannot be read empties it.
  EXPECT_FALSE(
      lister.list(QNTastr("/tmp/tree/delta"), false, false));  // nothing asked: nothing changes
  EXPECT_EQ(lister.count(), 2);
  EXPECT_FALSE(lister.list(QNTastr("/tmp/none"), true, true));
  EXPECT_EQ(lister.count(), 0);
}

TEST(QNTdirLister, SizeAndTimeOrdersFallBackToNames) {
  qntest::UnitRoot root;
  const char* names[] = {"e.bin", "B.bin", "a.bin", "d.bin", "C.bin"};
  // Sizes and times contain pairs of equal values, so that the name has to decide: B.bin and C.bin
  // share size 10, B.bin and d.bin share time 1000.
  const int sizes[] = {30, 10, 30, 5, 10};
  const long times[] = {5000, 1000, 3000, 1000, 9000};
  for (int i = 0; i < 5; ++i) {
    const std::string path = std::string("/tmp/s/") + names[i];
    root.writeFile(path, std::string(static_cast<size_t>(sizes[i]), 'x'));
    // Access and modification time are both set, as the order by time must not depend on when the
    // files were written.
    const utimbuf when{times[i], times[i]};
    ASSERT_EQ(utime(root.real(path).c_str(), &when), 0);
  }
  QNTdirLister lister;
  // Ties are ordered by name without regard to case, and a negative mode turns the ties round too:
  // size order ends a.bin, e.bin, so -2 begins e.bin, a.bin.
  const struct {
    int mode;
    std::vector<std::string> expected;
  } cases[] = {
      {2,
       dirstest::lines(
           "find \"$1\" -type f -printf '%s %f\\n' | LC_ALL=C sort -k1,1n -k2,2f | cut -d' ' -f2",
           {root.real("/tmp/s")})},
      {-2, {"e.bin", "a.bin", "C.bin", "B.bin", "d.bin"}},
      {3, {"B.bin", "d.bin", "a.bin", "e.bin", "C.bin"}},
      {-9, {"C.bin", "e.bin", "a.bin", "d.bin", "B.bin"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    lister.setSortMode(c.mode);
    // A null extension list selects files of every kind.
    ASSERT_TRUE(lister.list(QNTastr("/tmp/s"), nullptr, false));
    EXPECT_EQ(namesOf(lister), c.expected);
  }
  lister.setSortMode(QNTdirLister::kSortSize);
  ASSERT_TRUE(lister.list(QNTastr("/tmp/s"), nullptr, false));
  EXPECT_EQ(lister.entry(0)->size, 5);
  EXPECT_EQ(lister.entry(0)->mtime, 1000);
  EXPECT_EQ(lister.entry(0)->type, QNTdirLister::FI::kFile);
}

TEST(QNTdirLister, ListAllKeepsTheSelectionAndDoesNotSort) {
  qntest::UnitRoot root;
  dirstest::buildTree(root);
  QNTdirLister lister;
  const char* const logs[] = {"LOG", nullptr};
  ASSERT_TRUE(lister.list(QNTastr("/tmp/tree/bravo"), logs, true));
  // listAll takes no selection of its own. It reuses the one from the list call before, "LOG"
  // files and subdirectories, and only records the sort mode.
  ASSERT_TRUE(lister.listAll(QNTastr("/tmp/tree"), -3));
  EXPECT_EQ(lister.sortMode(), -3);
  std::vector<std::string> names = namesOf(lister);
  // The entries come in no promised order, so the test sorts them itself. This is a plain byte
  // order, which puts "Charlie.log" before "bravo".
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Charlie.log", "bravo", "delta"}));  // one level only
}

TEST(QNTdirLister, FindEntries) {
  qntest::UnitRoot root;
  dirstest::buildTree(root);
  QNTdirLister lister;
  // find must work whether or not the table is in ascending name order, so it is tried by name, by
  // size and by descending name.
  for (int mode : {1, 2, -1}) {
    SCOPED_TRACE(mode);
    lister.setSortMode(mode);
    ASSERT_TRUE(lister.list(QNTastr("/tmp/tree"), true, true));
    for (int i = 0; i < lister.count(); ++i) EXPECT_EQ(lister.find(lister.entryName(i)), i);
    EXPECT_EQ(lister.find("alpha.txt"), -1);  // exact names only
    EXPECT_EQ(lister.find("zulu"), -1);
  }
  lister.setSortMode(1);
  ASSERT_TRUE(lister.list(QNTastr("/tmp/tree"), true, true));
  EXPECT_EQ(namesOf(lister),
            (std::vector<std::string>{"Alpha.txt", "bravo", "Charlie.log", "delta", "README"}));
  const char* const logs[] = {"log", "TXT", nullptr};
  // The search begins beside the given index, not at it: forward from -1 reaches 0, forward from 0
  // reaches Charlie.log at 2. Backward from 5, one past the last entry, also reaches 2, and
  // backward from 0 finds nothing.
  EXPECT_EQ(lister.findByExt(true, -1, logs), 0);
  EXPECT_EQ(lister.findByExt(true, 0, logs), 2);
  EXPECT_EQ(lister.findByExt(true, 2, logs), -1);
  EXPECT_EQ(lister.findByExt(false, 5, logs), 2);
  EXPECT_EQ(lister.findByExt(false, 0, logs), -1);
  EXPECT_STREQ(lister.entryPath(3).text(), "/tmp/tree/delta");
  EXPECT_STREQ(lister.entryPath(9).text(), "");
}

// Every file of the tree in the order of a whole-path `sort -f`.
std::vector<std::string> treeOrder(const qntest::UnitRoot& root) {
  // The cd makes find print paths that start with "tree", and sed then puts /tmp/ in front, so the
  // lines equal the unit paths the lister reports.
  return dirstest::lines("cd \"$1\" && find tree -type f | LC_ALL=C sort -f | sed 's|^|/tmp/|'",
                         {root.real("/tmp")});
}

TEST(QNTdirLister, StepsAcrossTheTreeInSortedOrder) {
  qntest::UnitRoot root;
  dirstest::buildTree(root);
  const std::vector<std::string> expected = treeOrder(root);
  ASSERT_EQ(expected.size(), 9u);
  QNTdirLister lister;
  EXPECT_FALSE(lister.nextFile());  // nothing listed yet
  EXPECT_EQ(lister.error(), kListerNotListed);
  ASSERT_EQ(lister.open(QNTastr("/tmp/tree"), 1, false), 0);
  std::vector<std::string> forward;
  while (lister.nextFile()) {
    forward.push_back(lister.currentPath().text());
    EXPECT_EQ(lister.current()->type, QNTdirLister::FI::kFile);
  }
  EXPECT_EQ(forward, expected);
  // Error 0 tells a finished walk from a broken one, since nextFile returns false for both.
  EXPECT_EQ(lister.error(), 0);
  EXPECT_EQ(lister.depth(), 0);
  EXPECT_EQ(lister.current(), nullptr);

  ASSERT_EQ(lister.open(QNTastr("/tmp/tree/"), 1, false), 0);
  // Right after open, prevFile starts with the last file of the tree, so no forward walk is needed
  // first.
  std::vector<std::string> backward;
  while (lister.prevFile()) backward.push_back(lister.currentPath().text());
  EXPECT_EQ(backward, std::vector<std::string>(expected.rbegin(), expected.rend()));
}

TEST(QNTdirLister, StepsFromAnEntryAndAboveTheStart) {
  qntest::UnitRoot root;
  dirstest::buildTree(root);
  QNTdirLister lister;
  ASSERT_EQ(lister.openAt(QNTastr("/tmp/tree/bravo/Foxtrot/hotel.txt"), 1, false), 0);
  EXPECT_STREQ(lister.currentPath().text(), "/tmp/tree/bravo/Foxtrot/hotel.txt");
  ASSERT_TRUE(lister.nextFile());
  EXPECT_STREQ(lister.currentPath().text(), "/tmp/tree/bravo/Foxtrot/India.TXT");
  EXPECT_FALSE(lister.nextFile());  // the start directory's end

  // With true as the last argument the walk does not end with the start directory but goes on in
  // the directories above it.
  ASSERT_EQ(lister.openAt(QNTastr("/tmp/tree/bravo/Foxtrot/hotel.txt"), 1, true), 0);
  std::vector<std::string> climbed;
  while (lister.nextFile()) climbed.push_back(lister.currentPath().text());
  const std::vector<std::string> all = treeOrder(root);
  EXPECT_EQ(climbed,
            std::vector<std::string>(all.begin() + 3, all.end()));  // after hotel.txt, to the top
  EXPECT_EQ(lister.error(), 0);

  ASSERT_EQ(lister.openAt(QNTastr("/tmp/tree/delta/juliet.txt"), 1, true), 0);
  ASSERT_TRUE(lister.prevFile());
  EXPECT_STREQ(lister.currentPath().text(), "/tmp/tree/Charlie.log");
  // Depth counts from the start directory, so its parent is -1.
  EXPECT_EQ(lister.depth(), -1);
}

TEST(QNTdirLister, OpenAtErrors) {
  qntest::UnitRoot root;
  dirstest::buildTree(root);
  QNTdirLister lister;
  // A name without a directory part, a directory that cannot be listed and a name absent from its
  // directory each give a different error.
  EXPECT_EQ(lister.openAt(QNTastr("hotel.txt"), 1, false), kListerNoDir);
  EXPECT_EQ(lister.openAt(QNTastr("/tmp/none/x.txt"), 1, false), kListerListFailed);
  EXPECT_EQ(lister.error(), kListerListFailed);
  EXPECT_FALSE(lister.nextFile());
  EXPECT_EQ(lister.openAt(QNTastr("/tmp/tree/nothing.txt"), 1, false), kListerAtName);
  EXPECT_EQ(lister.open(QNTastr("/tmp/none"), 1, false), kListerListFailed);
}

TEST(QNTdirLister, ADirectoryRemovedWhileSteppingIsReported) {
  qntest::UnitRoot root;
  dirstest::buildTree(root);
  QNTdirLister lister;
  ASSERT_EQ(lister.openAt(QNTastr("/tmp/tree/bravo/Foxtrot/hotel.txt"), 1, true), 0);
  // The new name sorts after the old one, so bravo still has a later entry to go to. The lister
  // must report the lost place instead of carrying on there.
  std::filesystem::rename(root.real("/tmp/tree/bravo/Foxtrot"), root.real("/tmp/tree/bravo/Zulu"));
  ASSERT_TRUE(lister.nextFile());  // India.TXT, from the table already read
  EXPECT_FALSE(lister.nextFile());
  EXPECT_EQ(lister.error(), kListerLostDir);
}

TEST(QNTdirLister, PathHelpers) {
  const struct {
    const char* path;
    const char* name;
    const char* dir;
  } splits[] = {
      {"/tmp/tree/a.txt", "a.txt", "/tmp/tree/"},
      {"/tmp/tree/", "tree", "/tmp/"},
      {"a/b", "b", "a/"},
      {"/etc", "/etc", ""},
      {"plain", "plain", ""},
      {"", "", ""},
  };
  for (const auto& c : splits) {
    SCOPED_TRACE(c.path);
    QNTastr path(c.path);
    // splitName cuts the name off its argument and leaves the directory with its '/'. A trailing
    // '/' is ignored first, and a '/' at the very start does not split, so "/etc" stays whole.
    EXPECT_STREQ(QNTdirLister::splitName(path).text(), c.name);
    EXPECT_STREQ(path.text(), c.dir);
  }
  const struct {
    const char* path;
    const char* base;
  } bases[] = {
      {"/tmp/a.tar.gz", "a.tar"}, {"/x.d/file", "file"}, {"name", "name"},
      {"dir/name.", "name"},      {"v1.2/", ""},
  };
  for (const auto& c : bases) {
    SCOPED_TRACE(c.path);
    // Only the last dot after the last '/' counts, so the dot in "/x.d/file" cuts nothing. Unlike
    // splitName, a trailing '/' leaves an empty name.
    EXPECT_STREQ(QNTdirLister::baseName(c.path).text(), c.base);
  }
}

TEST(QNTdirLister, EntryOfAPath) {
  qntest::UnitRoot root;
  dirstest::buildTree(root);
  const QNTdirLister::FI file = QNTdirLister::FI::fromPath("/tmp/tree/Charlie.log");
  // An entry made from a path keeps the whole path as its name, where listed entries have the bare
  // name.
  EXPECT_STREQ(file.name.text(), "/tmp/tree/Charlie.log");
  EXPECT_EQ(file.type, QNTdirLister::FI::kFile);
  EXPECT_EQ(file.size, 7);
  EXPECT_EQ(QNTdirLister::FI::fromPath("/tmp/tree/delta").type, QNTdirLister::FI::kDir);
  const QNTdirLister::FI gone = QNTdirLister::FI::fromPath("/tmp/tree/none");
  EXPECT_EQ(gone.type, QNTdirLister::FI::kOther);
  EXPECT_EQ(gone.size, 0);
}

TEST(QNFfileTime, NowAndLocalTimes) {
  EXPECT_NEAR(static_cast<double>(QNFnow()), static_cast<double>(time(nullptr)), 2.0);
  const std::vector<std::string> date = dirstest::lines("date -d '2026-12-26 13:45:10' +%s");
  ASSERT_EQ(date.size(), 1u);
  // The month counts from 1, and the fields are local time, as date reads them.
  EXPECT_EQ(QNFmakeTime(2026, 12, 26, 13, 45, 10), std::stoll(date[0]));
}

}  // namespace
