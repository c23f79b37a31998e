// The password helpers: MD5-crypt hashes against openssl, the checks of hashes,
// entries and files, and the text holder.
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/password/QNFpassword.h"
#include "QNFTlib/password/QNTpasswordErrors.h"
#include "QNFTlib/password/QNTtextBuf.h"
#include "support/UnitRoot.h"

namespace {

// The salt hashPassword draws after seedRandom(seed).
std::string saltAfterSeed(int seed) {
  // std::rand has one sequence for the whole process, so drawing the salt here uses it up; the
  // caller must seed again before hashPassword to get the same eight characters.
  std::srand(static_cast<unsigned>(seed));
  std::string salt;
  for (int i = 0; i < 8; ++i) salt += kSaltAlphabet[std::rand() % 64];
  return salt;
}

TEST(Password, HashesEqualOpensslWithTheSameSalt) {
  qntest::UnitRoot root;
  // Covers a byte outside ASCII, no text at all, a long text, and the characters that separate
  // fields in entries and hashes.
  const std::vector<std::string> passwords = {"secret", "", "p\xe4sswort mit Leerzeichen",
                                              std::string(100, 'x'), "a:b$c*d"};
  int seed = 1;
  for (const std::string& password : passwords) {
    SCOPED_TRACE(password);
    // The increment happens here, so the first seed is 2 * 7919 = 15838, and the next line repeats
    // it to restart the sequence.
    const std::string salt = saltAfterSeed(++seed * 7919);
    seedRandom(seed * 7919);
    const QNTastr hash = hashPassword(password.c_str());
    const std::string input = root.path() + "/password.txt";
    // openssl reads one password per line, so the line feed ends it and is no part of it; for the
    // empty password the file holds just an empty line.
    std::ofstream(input) << password << '\n';
    // Salt and path are passed as arguments of the inner shell, where the second "sh" fills $0, so
    // their characters are never read as shell syntax. tr drops the line feed that openssl prints.
    const std::string expected = qntest::commandOutput(
        {"sh", "-c", "openssl passwd -1 -salt \"$1\" -in \"$2\" | tr -d '\\n'", "sh", salt, input});
    EXPECT_EQ(std::string(hash.text()), expected);
    EXPECT_TRUE(
        std::regex_match(hash.text(), std::regex(R"(\$1\$[a-zA-Z0-9./]{8}\$[a-zA-Z0-9./]{22})")));
    // Here 1 means a match and 0 none, whereas checkPasswordEntry and checkPasswordFile return 0
    // for a match.
    EXPECT_EQ(checkPassword(password.c_str(), hash.text()), 1);
    EXPECT_EQ(checkPassword((password + "!").c_str(), hash.text()), 0);
  }
}

TEST(Password, SaltsStayInTheAlphabetForManySeeds) {
  // Starts at 1 because seed 0 leaves the generator as it is.
  for (int seed = 1; seed < 200; ++seed) {
    seedRandom(seed);
    const QNTastr hash = hashPassword("x");
    ASSERT_TRUE(std::regex_match(hash.text(), std::regex(R"(\$1\$[a-zA-Z0-9./]{8}\$.{22})")))
        << hash.text();
  }
  seedRandom(5);
  const QNTastr first = hashPassword("x");
  seedRandom(0);  // no new seed: the sequence goes on
  EXPECT_STRNE(hashPassword("x").text(), first.text());
  seedRandom(5);
  EXPECT_STREQ(hashPassword("x").text(), first.text());
}

TEST(Password, NullPasswordsAndFailedCryptNeverMatch) {
  // "*" is no possible crypt result, so an entry holding it matches no password.
  EXPECT_STREQ(hashPassword(nullptr).text(), "*");
  struct Case {
    const char* password;
    const char* hash;
  };
  // "*0" is what crypt can return on failure. If a failed hash were simply compared with the
  // stored text, such an entry would accept every password.
  const Case cases[] = {
      {"x", nullptr}, {"x", ""},   {nullptr, "$1$abcdefgh$"},   {"x", "*"}, {"", "*"},
      {"x", "!"},     {"x", "*0"}, {"x", "$99$unknown$method"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hash != nullptr ? c.hash : "(null)");
    EXPECT_EQ(checkPassword(c.password, c.hash), 0);
    // A null hash cannot be joined to the entry, and a null or empty password is refused earlier
    // with -2, so these rows are left out.
    if (c.hash != nullptr && c.password != nullptr && *c.password != 0) {
      EXPECT_EQ(checkPasswordEntry("u", c.password, (std::string("u:") + c.hash).c_str()), -1);
    }
  }
}

TEST(Password, Entries) {
  seedRandom(77);
  const QNTastr entry = makePasswordEntry("admin", "geheim");
  // rfind from position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(std::string(entry.text()).rfind("admin:$1$", 0), 0u);
  EXPECT_STREQ(makePasswordEntry("admin", nullptr).text(), "admin:*");
  EXPECT_STREQ(makePasswordEntry("", "x").text(), "");
  EXPECT_STREQ(makePasswordEntry(nullptr, "x").text(), "");
  // Further fields after the hash, as in a shadow file, must not become part of the hash.
  const std::string withFields = std::string(entry.text()) + ":19000:0:99999:7:::";
  struct Case {
    const char* user;
    const char* password;
    const char* entry;
    int result;
  };
  // 0 is a match, -1 a wrong password or an empty hash, and -2 a missing argument or another user.
  // "adm" and "administrator" check that the whole name is compared, not a prefix in either
  // direction.
  const Case cases[] = {
      {"admin", "geheim", entry.text(), 0},          {"admin", "geheim", withFields.c_str(), 0},
      {"admin", "falsch", entry.text(), -1},         {"admin", "geheim", "admin:", -1},
      {"admin", "geheim", "admin::0:0", -1},         {"adm", "geheim", entry.text(), -2},
      {"administrator", "geheim", entry.text(), -2}, {"", "geheim", entry.text(), -2},
      {nullptr, "geheim", entry.text(), -2},         {"admin", "", entry.text(), -2},
      {"admin", nullptr, entry.text(), -2},          {"admin", "geheim", nullptr, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry != nullptr ? c.entry : "(null)");
    EXPECT_EQ(checkPasswordEntry(c.user, c.password, c.entry), c.result);
  }
}

TEST(Password, Files) {
  qntest::UnitRoot root;
  seedRandom(3);
  const std::string admin = makePasswordEntry("admin", "geheim").text();
  // An empty password is valid in a file check when its hash is stored, although
  // checkPasswordEntry refuses it with -2.
  const std::string guest = makePasswordEntry("guest", "").text();
  // "adm" stands before "admin", so the search must pass over a name that is only a prefix of the
  // one wanted.
  root.writeFile("/flash/conf/passwd", "adm:x\n" + admin + ":more:fields\n" + guest + "\nempty:\n");
  // The overlong line ends the search with -5, even though a good entry follows; 198 characters
  // and a line feed in the next file are still accepted.
  root.writeFile("/flash/conf/long", std::string(250, 'a') + "\n" + admin + "\n");
  root.writeFile("/flash/conf/edge", std::string(198, 'a') + "\n" + admin + "\n");
  // A last line without its line feed is refused with -5 too, although the entry itself is right.
  root.writeFile("/flash/conf/nofeed", admin);
  struct Case {
    const char* user;
    const char* password;
    const char* path;
    int result;
  };
  // Beyond the entry codes, -3 is a file that cannot be opened, -4 a user not found, and -5 a line
  // too long or not ended.
  const Case cases[] = {
      {"admin", "geheim", "/flash/conf/passwd", 0},
      {"admin", "wrong", "/flash/conf/passwd", -1},
      {"guest", "", "/flash/conf/passwd", 0},
      {"empty", "x", "/flash/conf/passwd", -1},
      {"nobody", "x", "/flash/conf/passwd", -4},
      {"admin", "geheim", "/flash/conf/missing", -3},
      {"admin", "geheim", "/flash/conf/long", -5},
      {"admin", "geheim", "/flash/conf/edge", 0},
      {"admin", "geheim", "/flash/conf/nofeed", -5},
      {"", "geheim", "/flash/conf/passwd", -2},
      {"admin", nullptr, "/flash/conf/passwd", -2},
      {"admin", "geheim", "", -2},
      {"admin", "geheim", nullptr, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user ? c.user : "(null)") + " " + (c.path ? c.path : "(null)"));
    EXPECT_EQ(checkPasswordFile(c.user, c.password, c.path), c.result);
  }
}

TEST(Password, TextBuf) {
  QNTtextBuf none(nullptr);
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ(none.length(), 0);
  EXPECT_EQ(none.capacity(), 0);
  QNTtextBuf text("abc");
  EXPECT_STREQ(text.text(), "abc");
  // New storage gets the text length, 20 spare characters and one for the NUL, here 24.
  EXPECT_EQ(text.capacity(), 3 + 20 + 1);
  const char* before = text.text();
  text.assign("a text of twenty");  // fits: same storage
  // Comparing the addresses proves that 16 characters were stored without a new allocation.
  EXPECT_EQ(text.text(), before);
  EXPECT_EQ(text.length(), 16);
  text.assign("a text much longer than the room it has");
  EXPECT_STREQ(text.text(), "a text much longer than the room it has");
  EXPECT_EQ(text.capacity(), 39 + 20 + 1);
  text.assign("");
  EXPECT_TRUE(text.isEmpty());
  text.assign(nullptr);
  EXPECT_TRUE(text.isEmpty());
  text.reserve(5);
  // reserve takes exactly the given room plus the NUL, without the spare 20. It also gives up the
  // larger storage of 60 held before, and the holder is empty afterwards.
  EXPECT_EQ(text.capacity(), 6);
  EXPECT_TRUE(text.isEmpty());
}

}  // namespace
