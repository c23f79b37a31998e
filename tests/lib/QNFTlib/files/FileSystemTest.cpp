/*
 * Checks copying, status queries, directory changes and path splitting against real files and
 * fixed texts. Tests that touch files first build a qntest::UnitRoot, then hand unit paths such as
 * /tmp/f to QNTfileSystem, while direct system calls and outside commands get the same file
 * through root.real(). Results are compared as error codes from QNNfileError, as texts in a
 * QNTastrs, and as the state left on disk. The QNTfilePath tests and the path text tests need no
 * root, since they work on strings alone.
 */
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QNFTlib/files/QNTfileErrors.h"
#include "QNFTlib/files/QNTfilePath.h"
#include "QNFTlib/files/QNTfileSystem.h"
#include "QNFTlib/print/QNTastrs.h"
#include "support/UnitRoot.h"

namespace {

using namespace QNNfileError;

// Bytes that differ from position to position, so that a misplaced piece shows.
std::string pattern(size_t n) {
  std::string s(n, '\0');
  // The factor 7 alone repeats after 256 bytes; i / 251 breaks that period. Position 0 gives 0,
  // position 256 gives 1792 + 1, which is 1 after the mask, and position 10000 gives 151, so
  // swapped or repeated blocks do not compare equal.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

TEST(QNTfileSystem, CopiesMatchTheirSourceByteForByte) {
  // The copy moves 10000 bytes at a time, as the full device test's error text shows, so the sizes
  // lie just below, on and just above one block, beside the empty file and one of many blocks.
  for (size_t n :
       {size_t{0}, size_t{1}, size_t{9999}, size_t{10000}, size_t{10001}, size_t{5} << 20}) {
    SCOPED_TRACE(n);
    qntest::UnitRoot root;
    root.writeFile("/tmp/src.bin", pattern(n));
    QNTastrs errors;
    EXPECT_EQ(QNTfileSystem().copy("/tmp/src.bin", "/flash/conf/dst.bin", &errors), 0);
    EXPECT_STREQ(errors.text(), "");
    // Starts at a value that cmp does not return for equal files, so a command that never ran
    // cannot pass as a match.
    int status = -1;
    qntest::commandOutput({"cmp", root.real("/tmp/src.bin"), root.real("/flash/conf/dst.bin")},
                          &status);
    EXPECT_EQ(status, 0);
  }
}

TEST(QNTfileSystem, CopyToAFullDeviceFails) {
  qntest::UnitRoot root;
  // Two blocks long, so the copy has to stop at the first one: the text reports 0 bytes taken from
  // a request of 10000, not of 20000.
  root.writeFile("/tmp/src.bin", pattern(20000));
  QNTastrs errors;
  EXPECT_EQ(QNTfileSystem().copy("/tmp/src.bin", "/dev/full", &errors), kCopyWriteError);
  EXPECT_EQ(std::string(errors.text()).rfind("Write error '", 0), 0u) << errors.text();
  // The text names the destination that could not take the bytes, not the source.
  EXPECT_NE(std::string(errors.text()).find("(only 0 from 10000) in /dev/full"), std::string::npos)
      << errors.text();
  EXPECT_EQ(std::string(errors.text()).find("/tmp/src.bin"), std::string::npos) << errors.text();
  struct stat st;
  EXPECT_EQ(stat("/dev/full", &st), 0);  // the device itself is never removed
}

TEST(QNTfileSystem, MissingSourceCreatesNothing) {
  qntest::UnitRoot root;
  // A null error text is allowed; the code is then the only report.
  EXPECT_EQ(QNTfileSystem().copy("/tmp/none", "/tmp/dst", nullptr), kCopySource);
  EXPECT_EQ(QNTfileSystem().type("/tmp/dst"), 0);
  QNTastrs errors;
  // Text left from an earlier call must be replaced, not extended, by the new message.
  errors << "stale";
  EXPECT_EQ(QNTfileSystem().copy("/tmp/none", "/tmp/dst", &errors), kCopySource);
  EXPECT_STREQ(errors.text(), "Cannot open source file /tmp/none");
}

TEST(QNTfileSystem, UnopenableDestination) {
  qntest::UnitRoot root;
  root.writeFile("/tmp/src", "x");
  QNTastrs errors;
  // The parent folders do not exist and copy does not create them.
  EXPECT_EQ(QNTfileSystem().copy("/tmp/src", "/tmp/no/such/dir", &errors), kCopyDestination);
  EXPECT_STREQ(errors.text(), "Cannot open destination file /tmp/no/such/dir");
}

TEST(QNTfileSystem, CopyOntoItselfKeepsTheFile) {
  qntest::UnitRoot root;
  root.writeFile("/flash/conf/a", "precious");
  // Opening the destination for writing would empty the source as well, so the copy must be
  // refused before any truncation. The content check below matters as much as the code.
  EXPECT_EQ(QNTfileSystem().copy("/flash/conf/a", "/flash/conf/a", nullptr), kCopyDestination);
  EXPECT_EQ(root.readFile("/flash/conf/a"), "precious");
}

TEST(QNTfileSystem, StatusQueries) {
  qntest::UnitRoot root;
  root.writeFile("/tmp/f", "12345");
  // The link's target is a real path because the kernel follows it without knowing the unit root.
  ASSERT_EQ(symlink(root.real("/tmp").c_str(), root.real("/tmp/link").c_str()), 0);
  QNTfileSystem fs;
  // The type is 1 for a regular file, 2 for a directory, 3 for something else such as a device,
  // and 0 for nothing there. Links are followed, so one to a directory gives 2.
  EXPECT_EQ(fs.type("/tmp/f"), 1);
  EXPECT_EQ(fs.type("/tmp"), 2);
  EXPECT_EQ(fs.type("/tmp/link"), 2);
  EXPECT_EQ(fs.type("/dev/null"), 3);
  EXPECT_EQ(fs.type("/tmp/none"), 0);
  EXPECT_EQ(fs.size("/tmp/f"), 5);
  EXPECT_EQ(fs.size("/tmp/none"), -1);
  QNTfileInfo info;
  EXPECT_TRUE(fs.info("/tmp/f", info));
  EXPECT_EQ(info.size, 5);
  EXPECT_NEAR(static_cast<double>(info.modTime), static_cast<double>(time(nullptr)), 60);
  // The same info object still holds the values of /tmp/f here; a failed query has to overwrite
  // them with type 0 and time -1.
  EXPECT_FALSE(fs.info("/tmp/none", info));
  EXPECT_EQ(info.type, 0);
  EXPECT_EQ(info.modTime, -1);
}

TEST(QNTfileSystem, SizesBeyondTwoGigabytes) {
  qntest::UnitRoot root;
  root.writeFile("/tmp/sparse", "");
  // The file grows to 5368709120 bytes without data being written. A size cut to 32 bits would
  // come back as 1073741824.
  ASSERT_EQ(truncate(root.real("/tmp/sparse").c_str(), int64_t{5} << 30), 0);
  EXPECT_EQ(QNTfileSystem().size("/tmp/sparse"), int64_t{5} << 30);
}

TEST(QNTfileSystem, ChangesAndTheirFailures) {
  qntest::UnitRoot root;
  QNTfileSystem fs;
  EXPECT_EQ(fs.makeDir("/tmp/d"), 0);
  struct stat st;
  ASSERT_EQ(stat(root.real("/tmp/d").c_str(), &st), 0);
  // A mode written in decimal by mistake would show here: 777 is 01411 in octal, which sets the
  // sticky bit.
  EXPECT_EQ(st.st_mode & (S_ISVTX | S_ISUID | S_ISGID), 0u);
  // Unlike makeDirs, makeDir treats an existing directory as a failure.
  EXPECT_EQ(fs.makeDir("/tmp/d"), kSystemCallFailed);
  root.writeFile("/tmp/d/f", "1");
  EXPECT_EQ(fs.rename("/tmp/d/f", "/tmp/d/g"), 0);
  // The rename took the old name away, so this fails with ENOENT. lastError must be asked before
  // another call on fs can replace that error.
  EXPECT_EQ(fs.remove("/tmp/d/f"), kSystemCallFailed);
  int err = 0;
  EXPECT_FALSE(fs.lastError(&err).isEmpty());
  EXPECT_EQ(err, ENOENT);
  // A directory with an entry left in it is not removed; g has to go first.
  EXPECT_EQ(fs.removeDir("/tmp/d"), kSystemCallFailed);
  EXPECT_EQ(fs.remove("/tmp/d/g"), 0);
  EXPECT_EQ(fs.removeDir("/tmp/d"), 0);
}

TEST(QNTfileSystem, MakeDirsByDepth) {
  qntest::UnitRoot root;
  QNTfileSystem fs;
  // Depth -1 creates the parents and leaves out the last component, as needed before writing a
  // file of that name. Depth 0 creates the whole path, and repeating it succeeds.
  EXPECT_EQ(fs.makeDirs("/tmp/x/y/z", -1), 0);
  EXPECT_EQ(fs.type("/tmp/x/y"), 2);
  EXPECT_EQ(fs.type("/tmp/x/y/z"), 0);
  EXPECT_EQ(fs.makeDirs("/tmp/x/y/z", 0), 0);
  EXPECT_EQ(fs.type("/tmp/x/y/z"), 2);
  EXPECT_EQ(fs.makeDirs("/tmp/x/y/z", 0), 0);
  root.writeFile("/tmp/file", "");
  // A regular file is refused both as a parent and as the final component.
  EXPECT_EQ(fs.makeDirs("/tmp/file/y", 0), kNotADirectory);
  EXPECT_EQ(fs.makeDirs("/tmp/file", 0), kNotADirectory);
  EXPECT_EQ(fs.makeDirs("/tmp//y", 0), kPathUnparsable);
}

TEST(QNTfilePath, ParseResults) {
  struct Case {
    const char* text;
    int rc;
    int count;
    bool absolute;
  };
  // A trailing separator is not counted: "/usr/lib/" gives 2 from three slashes, and "/" gives 0
  // and does not count as absolute.
  const Case cases[] = {
      {"a//b", kPathDoubleSeparator, 0, false},
      {"c:/x", kPathColon, 0, false},
      {"", kPathEmpty, 0, false},
      {"/usr/lib/", 0, 2, true},
      {"a/b/c", 0, 2, false},
      {"/", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QNTfilePath p;
    EXPECT_EQ(p.parse(c.text), c.rc);
    EXPECT_EQ(p.separatorCount(), c.count);
    EXPECT_EQ(p.isAbsolute(), c.absolute);
    if (c.rc != 0) {
      EXPECT_TRUE(p.text().isEmpty());
    }
  }
}

TEST(QNTfilePath, SeparatorTableLimit) {
  std::string fifty, fiftyOne;
  // Builds exactly 50 separators, the largest number that parse accepts.
  for (int i = 0; i < 50; ++i) fifty += "/d";
  fiftyOne = fifty + "/d";
  QNTfilePath p;
  EXPECT_EQ(p.parse(fifty.c_str()), 0);
  EXPECT_EQ(p.separatorCount(), 50);
  // The same object held a valid path before; a failed parse must leave none of it behind.
  EXPECT_EQ(p.parse(fiftyOne.c_str()), kPathTooManySeparators);
  EXPECT_EQ(p.separatorCount(), 0);
  EXPECT_TRUE(p.text().isEmpty());
  // The constructor returns no code, so a path it could not parse shows only as one with no
  // components.
  QNTfilePath longOne((fiftyOne + fiftyOne).c_str());
  EXPECT_EQ(longOne.componentCount(), 0);
}

TEST(QNTfilePath, Parts) {
  QNTfilePath p("/a/b.c/d.tar.gz");
  EXPECT_STREQ(p.extension().text(), "gz");
  EXPECT_STREQ(p.baseName().text(), "d.tar");
  // Components count from 0 at the front for leading and from 0 at the back for trailing. An index
  // past the end gives the whole path, a negative one gives nothing.
  EXPECT_STREQ(p.leading(1).text(), "/a/b.c");
  EXPECT_STREQ(p.leading(5).text(), "/a/b.c/d.tar.gz");
  EXPECT_STREQ(p.leading(-1).text(), "");
  EXPECT_STREQ(p.trailing(0).text(), "/d.tar.gz");
  EXPECT_STREQ(p.trailing(1).text(), "/b.c/d.tar.gz");
  EXPECT_STREQ(p.trailing(7).text(), "/a/b.c/d.tar.gz");
  EXPECT_TRUE(p.hasExtension("GZ", true));
  EXPECT_FALSE(p.hasExtension("GZ", false));
  const char* const list[] = {"tar", "gz", nullptr};
  // Only the part after the last dot counts, so "tar" at index 0 does not match and "gz" gives 1.
  // The list ends with a null pointer.
  EXPECT_EQ(p.extensionIndex(list, false), 1);
  EXPECT_EQ(p.extensionIndex(nullptr, false), -1);
  QNTfilePath usr("/usr/lib/");
  EXPECT_EQ(usr.componentCount(), 2);
  EXPECT_STREQ(usr.leading(0).text(), "/usr");
  EXPECT_STREQ(usr.leading(1).text(), "/usr/lib/");
  // A dot that starts the file name belongs to the name, with or without a directory before it.
  for (const char* dotted : {".profile", "/x/.profile"}) {
    QNTfilePath d(dotted);
    EXPECT_EQ(d.extensionDot(), -1) << dotted;
    EXPECT_STREQ(d.baseName().text(), ".profile");
  }
}

TEST(QNTfileSystem, PathTexts) {
  QNTastr name, ext;
  // splitPath cuts at either kind of slash and keeps the dot in the extension, while splitDir
  // below cuts only at the forward slash.
  EXPECT_STREQ(QNTfileSystem::splitPath("/a/b\\c.txt", name, ext).text(), "/a/b\\");
  EXPECT_STREQ(name.text(), "c");
  EXPECT_STREQ(ext.text(), ".txt");
  EXPECT_STREQ(QNTfileSystem::splitPath(".profile", name, ext).text(), "");
  EXPECT_STREQ(name.text(), ".profile");
  EXPECT_STREQ(ext.text(), "");
  EXPECT_STREQ(QNTfileSystem::splitDir("a\\b", name).text(), "");
  EXPECT_STREQ(name.text(), "a\\b");
  EXPECT_STREQ(QNTfileSystem::splitDir("/x/y", name).text(), "/x/");
  EXPECT_STREQ(name.text(), "y");
  EXPECT_STREQ(QNTfileSystem::fileName("a\\b").text(), "b");
  EXPECT_STREQ(QNTfileSystem::fileName("plain").text(), "plain");
  EXPECT_STREQ(QNTfileSystem::dirName("/x/y").text(), "/x/");
  // withSeparator turns an empty text into "/", but setSeparator further down leaves an empty text
  // empty.
  EXPECT_STREQ(QNTfileSystem::withSeparator("", true).text(), "/");
  EXPECT_STREQ(QNTfileSystem::withSeparator("dir/", false).text(), "dir");
  EXPECT_STREQ(QNTfileSystem::withSeparator("dir\\", true).text(), "dir\\");
  QNTastr empty;
  QNTfileSystem::setSeparator(empty, true);
  EXPECT_TRUE(empty.isEmpty());
  QNTastr mixed("a/b\\c");
  EXPECT_FALSE(QNTfileSystem::hasSeparator("a\\b"));
  QNTfileSystem::replaceSeparators(mixed, '_');
  EXPECT_STREQ(mixed.text(), "a_b_c");
}

}  // namespace
