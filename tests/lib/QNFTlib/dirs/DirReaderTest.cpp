/*
 * Checks reading one directory level entry by entry, and the copying and removing of all plain
 * files in a directory. The reader is opened once and then advanced with next(), and its name,
 * size and type describe the entry it stands on. The copy and remove tests are tables: each case
 * builds its files in a fresh root, runs one call and compares the result code and the names found
 * on disk afterwards. Dangling links and subfolders are mixed in to show that they are passed over
 * without stopping the work.
 */
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "DirsTestTree.h"
#include "QNFTlib/dirs/QNTdirReader.h"
#include "QNFTlib/dirs/QNTdirsErrors.h"
#include "QNFTlib/files/QNTfileErrors.h"
#include "QNFTlib/files/QNTfileSystem.h"
#include "QNFTlib/print/QNTastrs.h"
#include "support/UnitRoot.h"

namespace {

using namespace QNNdirError;
namespace fs = std::filesystem;

bool exists(const qntest::UnitRoot& root, const std::string& unitPath) {
  std::error_code ec;
  // symlink_status looks at a link itself, so a dangling link counts as existing. With the error
  // code a missing path gives false instead of an exception.
  return fs::exists(fs::symlink_status(root.real(unitPath), ec));
}

// Many files, so that an entry in their midst is met before some of them.
void manyFiles(const qntest::UnitRoot& root, const std::string& dir, int n) {
  // The contents differ from file to file, so a copy that mixed files up would be noticed.
  for (int i = 0; i < n; ++i)
    root.writeFile(dir + "/file" + std::to_string(i) + ".conf", "value " + std::to_string(i * 977));
}

TEST(QNTdirReader, ReadsOneLevelWithStatus) {
  qntest::UnitRoot root;
  dirstest::buildTree(root);
  QNTdirReader reader;
  QNTastr dir("/tmp/tree/");
  ASSERT_TRUE(reader.open(dir));
  EXPECT_STREQ(dir.text(), "/tmp/tree");  // the caller's trailing '/' is removed
  EXPECT_STREQ(reader.path().text(), "/tmp/tree/");
  std::set<std::string> files, subdirs, all;
  // The order of entries is not fixed, so the names are gathered in sets and compared after the
  // loop.
  while (reader.next()) {
    all.insert(reader.name().text());
    if (reader.isFile()) {
      files.insert(reader.name().text());
      EXPECT_EQ(reader.size(),
                static_cast<int64_t>(fs::file_size(root.real(reader.fullPath().text()))));
      EXPECT_GT(reader.mtime(), 0);
    }
    if (reader.isSubdir()) subdirs.insert(reader.name().text());
    EXPECT_EQ(std::string(reader.fullPath().text()),
              std::string("/tmp/tree/") + reader.name().text());
  }
  EXPECT_TRUE(reader.atEnd());
  // Past the end the reader no longer describes the last entry: name and path are empty, the size
  // is 0, and a further next() stays false.
  EXPECT_STREQ(reader.name().text(), "");
  EXPECT_STREQ(reader.fullPath().text(), "");
  EXPECT_EQ(reader.size(), 0);
  EXPECT_FALSE(reader.next());
  EXPECT_EQ(files, (std::set<std::string>{"Alpha.txt", "Charlie.log", "README"}));
  EXPECT_EQ(subdirs, (std::set<std::string>{"bravo", "delta"}));
  EXPECT_EQ(all.count("."), 1u);  // listed, but neither file nor subdirectory
  EXPECT_EQ(all.count(".."), 1u);
}

TEST(QNTdirReader, MissingDirectoryDoesNotOpen) {
  qntest::UnitRoot root;
  QNTdirReader reader;
  QNTastr dir("/tmp/none");
  EXPECT_FALSE(reader.open(dir));
  EXPECT_FALSE(reader.next());
  EXPECT_TRUE(reader.atEnd());
}

TEST(QNTdirReader, ExtensionsOfNames) {
  // The extension follows the last dot of the last path component. A dot that opens the name does
  // not count, so ".profile" has none, while "..a" has "a" from its second dot.
  const struct {
    const char* name;
    const char* extension;
  } cases[] = {
      {"a.txt", "txt"},   {"archive.tar.gz", "gz"},
      {".profile", ""},   {"README", ""},
      {"dir.d/file", ""}, {"x.", ""},
      {"..a", "a"},       {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(QNTdirReader::extensionOf(c.name).text(), c.extension);
  }
  const char* const list[] = {"conf", "TXT", nullptr};
  const char* const empty[] = {nullptr};
  // The last argument ignores case: "txt" matches "TXT" at index 1 with true and nothing with
  // false. An empty list, a null list or a reader that was never opened gives -1.
  EXPECT_EQ(QNTdirReader::extensionIndexOf("a.txt", list, true), 1);
  EXPECT_EQ(QNTdirReader::extensionIndexOf("a.txt", list, false), -1);
  EXPECT_EQ(QNTdirReader::extensionIndexOf("a.conf", list, false), 0);
  EXPECT_EQ(QNTdirReader::extensionIndexOf("a.conf", empty, true), -1);
  EXPECT_EQ(QNTdirReader::extensionIndexOf("a.conf", nullptr, true), -1);
  QNTdirReader closed;
  EXPECT_EQ(closed.extensionIndex(list, true), -1);
}

struct RemoveCase {
  const char* label;
  std::function<void(const qntest::UnitRoot&)> setup;
  const char* dir;
  bool removeDir;
  int result;
  // Whether /tmp/confbak exists after the call, whichever directory the case passes in.
  bool dirLeft;
  std::set<std::string> left;  // entries left in the directory
};

TEST(QNTfileSystemRemoveFiles, Table) {
  const auto twoFiles = [](const qntest::UnitRoot& r) {
    r.writeFile("/tmp/confbak/a.conf", "a");
    r.writeFile("/tmp/confbak/b.conf", "b");
  };
  // Files are removed, but subfolders and dangling links stay. That is no error while the folder
  // is to be kept; when it should go too, whatever is left gives kDirNotEmptied.
  const RemoveCase cases[] = {
      {"files only, with the folder", twoFiles, "/tmp/confbak", true, 0, false, {}},
      {"files only, folder kept", twoFiles, "/tmp/confbak", false, 0, true, {}},
      {"trailing slash", twoFiles, "/tmp/confbak/", true, 0, false, {}},
      {"a subfolder",
       [&](const qntest::UnitRoot& r) {
         twoFiles(r);
         r.writeFile("/tmp/confbak/sub/c.conf", "c");
       },
       "/tmp/confbak",
       true,
       kDirNotEmptied,
       true,
       {"sub"}},
      {"a missing folder",
       [](const qntest::UnitRoot&) {},
       "/tmp/none",
       true,
       kDirScanFailed,
       false,
       {}},
      {"a dangling link among the files",
       [](const qntest::UnitRoot& r) {
         // Thirty files surround the link, so giving up at the link would most likely leave some
         // of them behind and show in the names that are left.
         manyFiles(r, "/tmp/confbak", 30);
         fs::create_symlink("gone", r.real("/tmp/confbak/link"));
       },
       "/tmp/confbak",
       false,
       0,
       true,
       {"link"}},
      {"a dangling link, with the folder",
       [](const qntest::UnitRoot& r) {
         manyFiles(r, "/tmp/confbak", 30);
         fs::create_symlink("gone", r.real("/tmp/confbak/link"));
       },
       "/tmp/confbak",
       true,
       kDirNotEmptied,
       true,
       {"link"}},
  };
  for (const RemoveCase& c : cases) {
    SCOPED_TRACE(c.label);
    qntest::UnitRoot root;
    c.setup(root);
    EXPECT_EQ(QNTfileSystem().removeFiles(c.dir, c.removeDir), c.result);
    const std::string dir = root.real("/tmp/confbak");
    EXPECT_EQ(fs::exists(dir), c.dirLeft);
    // directory_iterator would throw on a missing directory, and there is nothing left to compare.
    if (!fs::exists(dir)) continue;
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, c.left);
  }
}

struct CopyCase {
  const char* label;
  std::function<void(const qntest::UnitRoot&)> setup;
  const char* src;
  const char* dst;
  int result;
  // The beginning of the expected error text; what follows it, such as the file name after the
  // destination folder, is not compared.
  const char* errorText;
  std::set<std::string> copied;
};

TEST(QNTfileSystemCopyFiles, Table) {
  const auto twoFiles = [](const qntest::UnitRoot& r) {
    // The letters at the end show whether a long file was copied to its last byte, and the empty
    // file below must arrive as well.
    r.writeFile("/flash/conf/a.conf", std::string(30000, 'a') + "end");
    r.writeFile("/flash/conf/b.conf", "");
  };
  // The expected names leave out the link, which the copy skips while still returning 0.
  std::set<std::string> thirty;
  for (int i = 0; i < 30; ++i) thirty.insert("file" + std::to_string(i) + ".conf");
  const CopyCase cases[] = {
      {"files only", twoFiles, "/flash/conf", "/tmp/confbak", 0, "", {"a.conf", "b.conf"}},
      {"trailing slashes", twoFiles, "/flash/conf/", "/tmp/confbak/", 0, "", {"a.conf", "b.conf"}},
      {"a subfolder is not copied",
       [&](const qntest::UnitRoot& r) {
         twoFiles(r);
         r.writeFile("/flash/conf/sub/c.conf", "c");
       },
       "/flash/conf",
       "/tmp/confbak",
       0,
       "",
       {"a.conf", "b.conf"}},
      {"a missing folder",
       [](const qntest::UnitRoot&) {},
       "/flash/none",
       "/tmp/confbak",
       kDirScanFailed,
       "Cannot start dir-scan on /flash/none",
       {}},
      {"a dangling link among the files",
       [](const qntest::UnitRoot& r) {
         manyFiles(r, "/flash/conf", 30);
         fs::create_symlink("gone", r.real("/flash/conf/link"));
       },
       "/flash/conf", "/tmp/confbak", 0, "", thirty},
      {"a destination that cannot be written",
       twoFiles,
       "/flash/conf",
       "/tmp/missing",
       QNNfileError::kCopyDestination,
       "Cannot open destination file /tmp/missing/",
       {}},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.label);
    qntest::UnitRoot root;
    // The destination must be there before the copy. The case with /tmp/missing fails because
    // nobody creates that folder, and /tmp/confbak then stays empty.
    fs::create_directories(root.real("/tmp/confbak"));
    c.setup(root);
    QNTastrs errors;
    // Text from an earlier use must not stay in front of a new message: the failing cases expect
    // theirs at position 0.
    errors << "stale";
    EXPECT_EQ(QNTfileSystem().copyFiles(c.src, c.dst, &errors), c.result);
    EXPECT_EQ(std::string(errors.text()).rfind(c.errorText, 0), 0u) << errors.text();
    std::set<std::string> copied;
    for (const auto& e : fs::directory_iterator(root.real("/tmp/confbak")))
      copied.insert(e.path().filename().string());
    EXPECT_EQ(copied, c.copied);
    for (const std::string& name : copied) {
      // cmp exits with 0 only for identical files. Starting from -1, a status that was never set
      // counts as a failure.
      int status = -1;
      qntest::commandOutput(
          {"cmp", root.real("/flash/conf/" + name), root.real("/tmp/confbak/" + name)}, &status);
      EXPECT_EQ(status, 0) << name;
    }
    // Copying must leave the source folder in place; only the case without a source has none to
    // find.
    EXPECT_TRUE(exists(root, "/flash/conf") || c.result == kDirScanFailed);
  }
}

TEST(QNTfileSystemCopyFiles, SaveAndRestoreOfTheConfiguration) {
  qntest::UnitRoot root;
  manyFiles(root, "/flash/conf", 12);
  fs::create_directories(root.real("/tmp/confbak"));
  const QNTfileSystem files;
  // The error text is optional, so null is passed here and the result code alone tells the
  // outcome.
  ASSERT_EQ(files.copyFiles("/flash/conf", "/tmp/confbak", nullptr), 0);
  // The folder itself is kept, because the copy back needs it as an existing destination. The
  // backup folder is removed only after that copy has succeeded.
  ASSERT_EQ(files.removeFiles("/flash/conf", false), 0);
  ASSERT_EQ(files.copyFiles("/tmp/confbak", "/flash/conf", nullptr), 0);
  ASSERT_EQ(files.removeFiles("/tmp/confbak", true), 0);
  EXPECT_FALSE(exists(root, "/tmp/confbak"));
  for (int i = 0; i < 12; ++i) {
    const std::string name = "/flash/conf/file" + std::to_string(i) + ".conf";
    // The contents are compared with what manyFiles wrote, for example "value 10747" for file 11,
    // so both copies have to be exact.
    EXPECT_EQ(root.readFile(name), "value " + std::to_string(i * 977));
  }
}

}  // namespace
