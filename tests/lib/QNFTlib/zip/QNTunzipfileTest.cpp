// Archives made by zip -j and python3's zipfile, read by QNTunzipfile; damaged ones and
// one whose single member inflates to hundreds of megabytes.
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QNFTlib/zip/QNTunzipfile.h"
#include "QNFTlib/zip/QNTzipErrors.h"
#include "support/UnitRoot.h"

namespace {

// Writes the archives of the tests: argv[1] folder, argv[2] which.
constexpr const char* kMaker = R"(import sys, zipfile, struct
d, which = sys.argv[1], sys.argv[2]
if which == 'folders':
    with zipfile.ZipFile(d + '/folders.zip', 'w') as z:
        z.writestr(zipfile.ZipInfo('conf/dovuvez.conf'), b'stored record\n', zipfile.ZIP_STORED)
        z.writestr('conf/buddies2.conf', b'phonebook ' * 500, zipfile.ZIP_DEFLATED)
        z.writestr('empty', b'', zipfile.ZIP_DEFLATED)
        z.writestr('Interfaces', b'upper case name', zipfile.ZIP_DEFLATED)
elif which == 'links':
    with zipfile.ZipFile(d + '/links.zip', 'w') as z:
        link = zipfile.ZipInfo('dovuvez.conf')
        link.create_system = 3
        link.external_attr = 0o120777 << 16
        z.writestr(link, b'/etc/passwd')
        plain = zipfile.ZipInfo('interfaces')
        plain.create_system = 3
        plain.external_attr = 0o100644 << 16
        z.writestr(plain, b'auto lo\n')
        # The same bits from a system without file types mean nothing.
        dos = zipfile.ZipInfo('buddies2.conf')
        dos.create_system = 0
        dos.external_attr = 0o120777 << 16
        z.writestr(dos, b'book')
elif which == 'damaged':
    data = b'0123456789abcdef' * 64
    with zipfile.ZipFile(d + '/damaged.zip', 'w') as z:
        z.writestr('good.txt', b'good', zipfile.ZIP_STORED)
        z.writestr('data.bin', data, zipfile.ZIP_STORED)
    raw = bytearray(open(d + '/damaged.zip', 'rb').read())
    at = raw.find(data) + 700
    raw[at] ^= 0x20
    open(d + '/damaged.zip', 'wb').write(raw)
elif which == 'zeros':
    with zipfile.ZipFile(d + '/zeros.zip', 'w', zipfile.ZIP_DEFLATED) as z:
        with z.open('zeros.bin', 'w') as f:
            block = bytes(1 << 20)
            for i in range(300): f.write(block)
        z.writestr('small.txt', b'small')
    # The same archive claiming 1000 bytes for the large member, in both headers.
    raw = bytearray(open(d + '/zeros.zip', 'rb').read())
    for sig, off in ((b'PK\x03\x04', 22), (b'PK\x01\x02', 24)):
        at = raw.find(sig)
        assert struct.unpack_from('<I', raw, at + off)[0] == 300 << 20
        struct.pack_into('<I', raw, at + off, 1000)
    open(d + '/lying.zip', 'wb').write(raw)
)";

// An empty array is answered without calling data(), so nothing depends on which pointer it gives
// for no bytes.
std::string bytesOf(const QNTbyteArray& a) {
  return a.length() == 0 ? std::string()
                         : std::string(reinterpret_cast<const char*>(a.data()), a.length());
}

class QNTunzipfileArchive : public ::testing::Test {
 protected:
  void SetUp() override { root_.writeFile("/tmp/make.py", kMaker); }
  // The argument selects a branch of kMaker, which writes an archive of that name into the /tmp of
  // root_; "zeros" also writes lying.zip. A failed assertion leaves just this function, so the
  // test goes on to its own open.
  void make(const std::string& which) {
    int status = -1;
    const std::string out = qntest::commandOutput(
        {"python3", root_.real("/tmp/make.py"), root_.real("/tmp"), which}, &status, {}, true);
    ASSERT_EQ(status, 0) << out;
  }
  // One "name size" line per entry in the archive's order, so that order, names and listed sizes
  // are checked by one comparison.
  std::string entries(const QNTunzipfile& unzip) {
    std::string text;
    for (int i = 0; i < unzip.entries().count(); ++i)
      text += std::string(unzip.entries().at(i)->name.text()) + " " +
              std::to_string(unzip.entries().at(i)->size) + "\n";
    return text;
  }
  qntest::UnitRoot root_;
};

TEST_F(QNTunzipfileArchive, ReadsWhatZipWrote) {
  root_.writeFile("/flash/conf/dovuvez.conf", std::string(3000, 'r'));
  root_.writeFile("/tmp/net/interfaces", "auto lo\niface lo inet loopback\n");
  root_.writeFile("/tmp/buddies2.conf", "");
  // Starts at -1 so that a command that does not set it cannot pass as a success.
  int status = -1;
  const std::string out = qntest::commandOutput(
      {"zip", "-j", "-q", root_.real("/tmp/zj.zip"), root_.real("/flash/conf/dovuvez.conf"),
       root_.real("/tmp/net/interfaces"), root_.real("/tmp/buddies2.conf")},
      &status, {}, true);
  ASSERT_EQ(status, 0) << out;
  QNTunzipfile unzip;
  ASSERT_EQ(unzip.open("/tmp/zj.zip"), 0);
  // The -j option drops the folders, so bare names are listed. The 31 bytes of interfaces are its
  // two lines, 8 and 23 bytes with their line feeds.
  EXPECT_EQ(entries(unzip), "dovuvez.conf 3000\ninterfaces 31\nbuddies2.conf 0\n");
  QNTbyteArray a;
  EXPECT_EQ(unzip.extract("interfaces", a), 0);
  EXPECT_EQ(bytesOf(a), "auto lo\niface lo inet loopback\n");
  EXPECT_EQ(unzip.extract("dovuvez.conf", a), 0);
  EXPECT_EQ(bytesOf(a), std::string(3000, 'r'));
  // The array still holds the 3000 bytes of the entry before, plus this one. Length 0 after the
  // next extract shows that an empty entry clears it.
  a.append("x", 1);
  EXPECT_EQ(unzip.extract("buddies2.conf", a), 0);
  EXPECT_EQ(a.length(), 0);
}

TEST_F(QNTunzipfileArchive, ReadsWhatPythonWrote) {
  make("folders");
  QNTunzipfile unzip;
  ASSERT_EQ(unzip.open("/tmp/folders.zip"), 0);
  EXPECT_EQ(unzip.path(), QNTastr("/tmp/folders.zip"));
  EXPECT_EQ(entries(unzip),
            "conf/dovuvez.conf 14\nconf/buddies2.conf 5000\nempty 0\nInterfaces 15\n");
  struct Case {
    const char* name;
    int result;
    std::string bytes;
  };
  std::string phonebook;
  for (int i = 0; i < 500; ++i) phonebook += "phonebook ";
  // A name has to match in full, folder included: "conf/dovuvez.conf" is found, "dovuvez.conf" is
  // not.
  const Case cases[] = {
      {"conf/dovuvez.conf", 0, "stored record\n"},
      {"conf/buddies2.conf", 0, phonebook},
      {"empty", 0, ""},
      {"Interfaces", 0, "upper case name"},
      {"interfaces", kZipEntryNotFound, ""},  // names are compared with their case
      {"dovuvez.conf", kZipEntryNotFound, ""},
      {"", kZipEntryNotFound, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNTbyteArray a;
    EXPECT_EQ(unzip.extract(c.name, a), c.result);
    EXPECT_EQ(bytesOf(a), c.bytes);
  }

  // Every entry to a file, one skipped, into a folder given with its slash.
  QNTvector<QNTastr> names;
  // Names pair with entries by position: "record" takes conf/dovuvez.conf, the second name skips
  // conf/buddies2.conf, "nothing" takes the entry empty and "/upper" takes Interfaces.
  for (const char* n : {"record", "", "nothing", "/upper"}) names.add(n);
  // The hidden file is written to create its folder; extractAll makes no folders, as the last
  // check of this test shows.
  root_.writeFile("/tmp/out/.keep", "");
  EXPECT_EQ(unzip.extractAll(names, "/tmp/out/"), 0);
  EXPECT_EQ(root_.readFile("/tmp/out/record"), "stored record\n");
  EXPECT_EQ(root_.readFile("/tmp/out/nothing"), "");
  // A name that begins with "/" gets no "/" between.
  EXPECT_EQ(root_.readFile("/tmp/out/upper"), "upper case name");
  names.clear();
  for (const char* n : {"a", "b", "c", "/tmp/upper"}) names.add(n);
  EXPECT_EQ(unzip.extractAll(names, ""), 0);
  EXPECT_EQ(root_.readFile("/tmp/upper"), "upper case name");
  names.remove(-1);
  // extractAll wants as many names as there are entries, so three names for four entries are
  // refused. Adding "x" makes four again, and the next failure is down to the missing folder.
  EXPECT_EQ(unzip.extractAll(names, "/tmp/out"), kZipBadArgument);
  names.add("x");
  EXPECT_EQ(unzip.extractAll(names, "/tmp/no/such/dir"), kZipCannotCreate);
}

TEST_F(QNTunzipfileArchive, SymbolicLinkEntriesAreMarked) {
  make("links");
  QNTunzipfile unzip;
  ASSERT_EQ(unzip.open("/tmp/links.zip"), 0);
  ASSERT_EQ(unzip.entries().count(), 3);
  // Entry 0 has the link bits and system 3, entry 1 has system 3 with the bits of a plain file,
  // and entry 2 has the link bits but system 0. Both the bits and the system have to fit.
  EXPECT_TRUE(unzip.entries().at(0)->link);
  EXPECT_FALSE(unzip.entries().at(1)->link);
  EXPECT_FALSE(unzip.entries().at(2)->link);
  // zip -y keeps a real link as a link, its target as the bytes.
  root_.writeFile("/tmp/real/target", "target file");
  ASSERT_EQ(::symlink("target", root_.real("/tmp/real/pointer").c_str()), 0);
  int status = -1;
  const std::string out =
      qntest::commandOutput({"zip", "-j", "-q", "-y", root_.real("/tmp/zy.zip"),
                             root_.real("/tmp/real/pointer"), root_.real("/tmp/real/target")},
                            &status, {}, true);
  ASSERT_EQ(status, 0) << out;
  ASSERT_EQ(unzip.open("/tmp/zy.zip"), 0);
  // A link's bytes are the path it points to, here "target" with 6 characters, while the file
  // target has the 11 bytes of "target file".
  EXPECT_EQ(entries(unzip), "pointer 6\ntarget 11\n");
  EXPECT_TRUE(unzip.entries().at(0)->link);
  EXPECT_FALSE(unzip.entries().at(1)->link);
}

TEST_F(QNTunzipfileArchive, OpenFailures) {
  root_.writeFile("/tmp/not.zip", "this is not an archive\n");
  // An end-of-directory record alone, 4 signature bytes and 18 zero bytes. The length 4 is given
  // because the zero bytes are part of the file and are counted, not taken as a string's end.
  root_.writeFile("/tmp/empty.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  QNTunzipfile unzip;
  QNTbyteArray a;
  QNTvector<QNTastr> names;
  EXPECT_EQ(unzip.extract("x", a), kZipNotOpened);
  EXPECT_EQ(unzip.extractAll(names, "/tmp"), kZipNotOpened);
  EXPECT_EQ(unzip.open(""), kZipBadArgument);
  EXPECT_EQ(unzip.open("/tmp/missing.zip"), kZipCannotOpen);
  EXPECT_EQ(unzip.open("/tmp/not.zip"), kZipCannotOpen);
  EXPECT_EQ(unzip.open("/tmp/empty.zip"),
            kZipCannotOpen);  // minizip opens no archive without entries
  EXPECT_EQ(unzip.entries().count(), 0);
  EXPECT_EQ(unzip.extract("x", a), kZipNotOpened);
  // A failed open forgets the archive opened before.
  make("folders");
  ASSERT_EQ(unzip.open("/tmp/folders.zip"), 0);
  EXPECT_EQ(unzip.open("/tmp/missing.zip"), kZipCannotOpen);
  // folders.zip does have an entry "empty", so kZipNotOpened instead of a successful read shows
  // that its list is gone.
  EXPECT_EQ(unzip.extract("empty", a), kZipNotOpened);
}

// Bytes that do not match their CRC are a read failure, in memory and in a file.
TEST_F(QNTunzipfileArchive, DamagedMember) {
  // The script flips one bit at offset 700 of the 1024 bytes of data.bin. That member is stored,
  // so headers and sizes still agree and the CRC alone tells the damage.
  make("damaged");
  QNTunzipfile unzip;
  ASSERT_EQ(unzip.open("/tmp/damaged.zip"), 0);
  QNTbyteArray a;
  EXPECT_EQ(unzip.extract("good.txt", a), 0);
  EXPECT_EQ(bytesOf(a), "good");
  EXPECT_EQ(unzip.extract("data.bin", a), kZipReadFailed);
  // The array held "good" from the call before; a failed extract leaves neither those bytes nor
  // the damaged ones.
  EXPECT_EQ(a.length(), 0);
  QNTvector<QNTastr> names;
  names.add("good.txt");
  names.add("data.bin");
  EXPECT_EQ(unzip.extractAll(names, "/tmp"), kZipReadFailed);
  // Entries are written in order, so good.txt was finished before data.bin failed, and it stays.
  EXPECT_EQ(root_.readFile("/tmp/good.txt"), "good");
  int status = -1;
  qntest::commandOutput({"unzip", "-tq", root_.real("/tmp/damaged.zip")}, &status, {}, true);
  EXPECT_NE(status, 0) << "unzip finds the damage too";
}

// A member of 300 MiB of zeros, a few hundred kilobytes in the archive, is refused
// by its listed size and, when the size lies, by what it inflates to.
TEST_F(QNTunzipfileArchive, MemberBeyondTheLimit) {
  make("zeros");
  QNTunzipfile unzip;
  ASSERT_EQ(unzip.open("/tmp/zeros.zip"), 0);
  // The listed size is 300 * 1048576 bytes, and the first extract shows that this lies above the
  // limit a new object starts with.
  EXPECT_EQ(entries(unzip), "zeros.bin 314572800\nsmall.txt 5\n");
  QNTbyteArray a;
  EXPECT_EQ(unzip.extract("zeros.bin", a), kZipEntryTooLarge);
  EXPECT_EQ(a.length(), 0);
  unzip.maxEntrySize = 1 << 20;
  EXPECT_EQ(unzip.extract("zeros.bin", a), kZipEntryTooLarge);
  EXPECT_EQ(unzip.extract("small.txt", a), 0);
  EXPECT_EQ(bytesOf(a), "small");
  // A size equal to the limit is allowed: small.txt has 5 bytes, is refused at 4 and taken at 5.
  unzip.maxEntrySize = 4;
  EXPECT_EQ(unzip.extract("small.txt", a), kZipEntryTooLarge);
  unzip.maxEntrySize = 5;
  EXPECT_EQ(unzip.extract("small.txt", a), 0);

  QNTunzipfile lying;
  lying.maxEntrySize = 1 << 20;
  ASSERT_EQ(lying.open("/tmp/lying.zip"), 0);
  // The headers claim 1000 bytes, which passes the limit of 1 MiB, so the refusal has to come
  // while the data inflates.
  EXPECT_EQ(entries(lying), "zeros.bin 1000\nsmall.txt 5\n");
  EXPECT_LT(lying.extract("zeros.bin", a), 0);
  EXPECT_EQ(a.length(), 0);
  // At most 2 MiB were reserved, which shows that the array did not grow towards 300 MiB before
  // the refusal.
  EXPECT_LE(a.capacity(), 1 << 21);
  // A refused member must not spoil the open archive for later calls.
  EXPECT_EQ(lying.extract("small.txt", a), 0);
}

}  // namespace
