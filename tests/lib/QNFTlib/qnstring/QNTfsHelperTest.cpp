// The older generation's file helpers in temporary folders: copies with their codes and
// kept times, the directory reader, the file collector against find, and the byte list.
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QNFTlib/containers/QNTlistIterC2.h"
#include "QNFTlib/print/QNToutStreamMem.h"
#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/qnstring/QNTfsHelper.h"
#include "support/UnitRoot.h"

namespace {

// Gives each test a temporary folder of its own, made in SetUp and removed with its contents in
// TearDown. The helpers take names relative to that folder, so tests can use plain names without
// touching one another's files.
class FsHelper : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qnfshelperXXXXXX";
    // mkdtemp writes the final name over the six X, so pattern has to be a writable array. The
    // fatal assertion keeps the test body from running without a folder.
    ASSERT_NE(nullptr, mkdtemp(pattern));
    dir_ = pattern;
  }
  void TearDown() override { (void)qntest::commandOutput({"rm", "-rf", dir_}); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // The stream is a temporary that closes at the end of the statement, so the content is on file
  // before the next call looks at it.
  void write(const std::string& name, const std::string& content) const {
    std::ofstream(path(name), std::ios::binary) << content;
  }
  // A file that cannot be opened also reads as an empty string, so an empty result does not prove
  // that the file exists.
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string dir_;
};

// The set drops order and duplicates, which makes the result independent of the order of directory
// entries. The iterator already stands on the first item, so atEnd() is asked before the first
// get().
std::set<std::string> listed(const QNTlist2<QNTstr>& list) {
  std::set<std::string> paths;
  QNTlistIterC2<QNTstr> it(list);
  for (bool more = !it.atEnd(); more; more = it.next()) paths.insert(it.get()->cstr());
  return paths;
}

// With -type f, find lists regular files and leaves out symbolic links, which is the behaviour
// expected from the collector. Each output line is taken as one path, so file names must not
// contain a newline.
std::set<std::string> found(const std::string& dir) {
  std::set<std::string> paths;
  std::istringstream lines(qntest::commandOutput({"find", dir, "-type", "f"}));
  std::string line;
  while (std::getline(lines, line)) paths.insert(line);
  return paths;
}

}  // namespace

TEST_F(FsHelper, CopyFileCodesAndCopies) {
  // At 1024 bytes a block, the 200003 bytes make 195 full blocks and a last one of 323, and the
  // different ending shows whether that short block arrives.
  write("src", std::string(200000, 'x') + "end");
  write("empty", "");
  QNTfsHelper fs;
  fs.setCopyBufferSize(10);  // at least 1024: many blocks
  EXPECT_EQ(1024u, fs.copyBufferSize());
  // A copy returns the number of bytes or one of the error constants. The folder "." can be opened
  // but not read, and /dev/full can be opened but refuses writes, so these two rows reach the read
  // and write errors after both opens have succeeded.
  const struct {
    std::string source, destination;
    int64_t result;
  } cases[] = {
      {path("src"), path("copy"), 200003},
      {path("empty"), path("copy-empty"), 0},
      {"", path("x"), QNTfsHelper::kCopyEmptyName},
      {path("src"), "", QNTfsHelper::kCopyEmptyName},
      {path("missing"), path("y"), QNTfsHelper::kCopyNoSource},
      {path("src"), path("no-such-dir/z"), QNTfsHelper::kCopyNoDestination},
      {path("."), path("from-dir"), QNTfsHelper::kCopyReadError},
      {path("src"), "/dev/full", QNTfsHelper::kCopyWriteError},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.result, fs.copyFile(c.source.c_str(), c.destination.c_str(), false))
        << c.source << " -> " << c.destination;
  EXPECT_EQ(read("src"), read("copy"));
  EXPECT_EQ("", read("copy-empty"));
  // read() gives the same empty text for a missing file, so the existence of the empty copy is
  // checked separately.
  EXPECT_EQ(0, access(path("copy-empty").c_str(), F_OK));
}

TEST_F(FsHelper, CopyFileKeepsTheSourcesTimesWhenAsked) {
  write("src", "data");
  // The first entry is the access time and the second the modification time. They differ, so
  // swapping them in the copy would be noticed.
  const timespec old[2] = {{1000000000, 0}, {1100000000, 0}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, path("src").c_str(), old, 0));
  QNTfsHelper fs;
  EXPECT_EQ(4, fs.copyFile(path("src").c_str(), path("kept").c_str(), true));
  EXPECT_EQ(4, fs.copyFile(path("src").c_str(), path("fresh").c_str(), false));
  // %X and %Y are the access and modification times in whole seconds.
  const auto stamp = [&](const std::string& name) {
    return qntest::commandOutput({"stat", "-c", "%X %Y", path(name)});
  };
  // The source's times as they are after the copy read it.
  EXPECT_EQ(stamp("src"), stamp("kept"));
  // Reading a file does not move its modification time, so this one can be compared with the fixed
  // value set above, unlike the access time.
  EXPECT_EQ("1100000000\n", qntest::commandOutput({"stat", "-c", "%Y", path("kept")}));
  EXPECT_NE(stamp("src"), stamp("fresh"));
}

TEST_F(FsHelper, DirectoriesTypesAndTheWorkingDirectory) {
  write("file", "x");
  ASSERT_EQ(0, symlink("file", path("link").c_str()));
  const QNTstr start = QNTfsHelper::currentDir();
  {
    // With true the helper remembers the working directory and goes back to it when destroyed. The
    // inner block ends its life before the directory is checked again.
    QNTfsHelper fs(true);
    EXPECT_EQ(start, fs.savedDir());
    EXPECT_EQ(0, QNTfsHelper::makeDir(path("sub").c_str(), 0755));
    EXPECT_EQ(0, QNTfsHelper::changeDir(path("sub").c_str()));
    EXPECT_EQ(QNTstr(path("sub").c_str()), QNTfsHelper::currentDir());
  }
  EXPECT_EQ(start, QNTfsHelper::currentDir());
  // The types are 1 for a regular file, 2 for a folder, 3 for a link itself whatever it points to,
  // 0 for something else such as a device, and -1 for a missing or empty path.
  const struct {
    std::string path;
    int type;
  } types[] = {{path("file"), 1}, {path("sub"), 2},   {path("link"), 3},
               {"/dev/null", 0},  {path("none"), -1}, {"", -1}};
  for (const auto& t : types) EXPECT_EQ(t.type, QNTfsHelper::fileType(t.path.c_str())) << t.path;
  // The last argument of status() decides whether a link is followed: false describes the link,
  // true its target.
  struct stat record {};
  EXPECT_EQ(0, QNTfsHelper::status(path("link").c_str(), record, false));
  EXPECT_TRUE(S_ISLNK(record.st_mode));
  EXPECT_EQ(0, QNTfsHelper::status(path("link").c_str(), record, true));
  EXPECT_TRUE(S_ISREG(record.st_mode));
  EXPECT_EQ(-1, QNTfsHelper::changeDir(""));
  EXPECT_EQ(-1, QNTfsHelper::makeDir("", 0755));
  EXPECT_EQ(-1, QNTfsHelper::removeDir(""));
  EXPECT_EQ(0, QNTfsHelper::removeDir(path("sub").c_str()));
  EXPECT_EQ(0, QNTfsHelper::removeFile(path("link").c_str()));
  // A link whose target had been removed would still give type 3, so -1 shows that removeFile took
  // away the link itself.
  EXPECT_EQ(-1, QNTfsHelper::fileType(path("link").c_str()));
}

TEST_F(FsHelper, DirReaderEntriesAndExtensions) {
  write("archive.tar.gz", "x");
  write("plain", "x");
  ASSERT_EQ(0, mkdir(path("d").c_str(), 0755));
  ASSERT_EQ(0, symlink("d", path("dirlink").c_str()));
  qnstr::QNTdirReader reader;
  // A reader that has not been opened answers with empty values instead of failing.
  EXPECT_FALSE(reader.next());
  EXPECT_EQ(QNTstr(""), reader.name());
  EXPECT_EQ(0u, reader.mode());
  // The trailing slash is dropped from dirPath(), so fullPath() has a single slash between folder
  // and name.
  ASSERT_TRUE(reader.open((dir_ + "/").c_str()));
  EXPECT_EQ(QNTstr(dir_.c_str()), reader.dirPath());
  // Directory entries come in no fixed order, so the names are gathered in sets and compared after
  // the loop.
  std::set<std::string> files, dirs, dirsWithDots;
  while (reader.next()) {
    const std::string name = reader.name().cstr();
    EXPECT_EQ(QNTstr(path(name).c_str()), reader.fullPath());
    if (reader.isFile()) files.insert(name);
    // The argument decides whether the entries "." and ".." count as folders.
    if (reader.isDir(false)) dirs.insert(name);
    if (reader.isDir(true)) dirsWithDots.insert(name);
    if (name == "archive.tar.gz") {
      EXPECT_EQ(QNTstr("gz"), reader.extension(false));
      EXPECT_EQ(QNTstr(".gz"), reader.extension(true));
    }
    if (name == "plain") {
      EXPECT_EQ(QNTstr(""), reader.extension(true));
    }
  }
  reader.close();
  EXPECT_EQ((std::set<std::string>{"archive.tar.gz", "plain"}), files);
  EXPECT_EQ((std::set<std::string>{"d"}), dirs);  // the link is not followed
  EXPECT_EQ((std::set<std::string>{".", "..", "d"}), dirsWithDots);
  // The root folder becomes an empty dirPath(), so joining it with a slash and a name gives
  // "/name" and not "//name". The same reader is opened again after close().
  ASSERT_TRUE(reader.open("/"));
  EXPECT_EQ(QNTstr(""), reader.dirPath());
  EXPECT_FALSE(reader.open(path("none").c_str()));
}

TEST_F(FsHelper, CollectFilesMatchesFind) {
  // Parents come before their children because mkdir creates one level at a time.
  for (const char* sub : {"a", "a/b", "a/b/c", "empty"})
    ASSERT_EQ(0, mkdir(path(sub).c_str(), 0755));
  for (const char* file : {"top", "a/one", "a/b/two", "a/b/c/three", "a/b/c/.hidden"})
    write(file, file);
  // One link leads to a folder and one to a file. Following the first would list the files under a
  // twice, and find lists neither link.
  ASSERT_EQ(0, symlink("a", path("alink").c_str()));
  ASSERT_EQ(0, symlink("top", path("toplink").c_str()));

  QNTlist2<QNTstr> list;
  qnstr::collectFiles(dir_.c_str(), list);
  EXPECT_EQ(found(dir_), listed(list));
  // The set comparison hides duplicates, so the count is checked as well.
  EXPECT_EQ(5, list.count());

  QNTlist2<QNTstr> trimmed;
  qnstr::collectFilesTrimmed((dir_ + "/").c_str(), trimmed);
  EXPECT_EQ(found(dir_), listed(trimmed));

  QNTlist2<QNTstr> doubled;
  // Without trimming, the slash at the end of the argument stays, and paths come out as
  // "dir//top".
  qnstr::collectFiles((dir_ + "/").c_str(), doubled);
  std::set<std::string> withDouble;
  // The rest of the path after dir_ already begins with a slash, so adding another gives the
  // expected double one.
  for (const std::string& p : found(dir_)) withDouble.insert(dir_ + "/" + p.substr(dir_.size()));
  EXPECT_EQ(withDouble, listed(doubled));

  QNTlist2<QNTstr> none;
  // The collector adds to the list it is given, so an entry already there must survive a folder
  // without files.
  none.add("kept");
  qnstr::collectFiles(path("empty").c_str(), none);
  EXPECT_EQ((std::set<std::string>{"kept"}), listed(none));
}

TEST(QNThexPrt, LinesOfBytes) {
  const uint8_t bytes[] = {1, 2, 3, 0xAB};
  // Each line starts with two spaces and each byte is followed by a comma. A line ends after
  // perLine bytes or after the last byte, so 4 bytes at 2 a line give two lines and no empty third
  // one. A count of zero or less prints nothing.
  const struct {
    int count, perLine;
    const char* text;
  } cases[] = {
      {3, 2, "  0x01, 0x02,\n  0x03,\n"},
      {4, 2, "  0x01, 0x02,\n  0x03, 0xAB,\n"},
      {4, 8, "  0x01, 0x02, 0x03, 0xAB,\n"},
      {1, 1, "  0x01,\n"},
      {0, 2, ""},
      {-1, 2, ""},
  };
  for (const auto& c : cases) {
    QNToutStreamMem out;
    QNTprint p(&out);
    p << QNThexPrt(bytes, c.count, c.perLine);
    EXPECT_EQ(c.text, std::string(out.c_str())) << c.count << "/" << c.perLine;
  }
}
