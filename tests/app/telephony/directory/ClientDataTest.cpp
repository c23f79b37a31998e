// The directory record: a new record's defaults, the default own identity, the
// directory password setting and the cut of texts into fixed fields.
#include <cctype>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "app/common/PublicGroup.h"
#include "app/telephony/directory/CIpClientData.h"
#include "app/telephony/directory/DirectoryPassword.h"

namespace {

// The record is built without arguments, so each value below comes from the type itself. Apart
// from the call-engine settings, what is checked here must be zero or empty, with -1 as the
// starting timeout.
TEST(ClientData, NewRecordIsZeroButForTheCallEngineDefaults) {
  const CIpClientData r;
  EXPECT_EQ(2u, r.connectionType);
  EXPECT_EQ(150, r.punchTries);
  EXPECT_EQ(150, r.localPunchTries);
  EXPECT_EQ(1u, r.searchMode);
  EXPECT_EQ(1u, r.relayMode);
  EXPECT_EQ(-1, r.timeout);
  EXPECT_EQ(0u, r.publicIp);
  EXPECT_EQ(0, r.publicPort);
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(0u, r.version);
  EXPECT_STREQ("", r.name);
  EXPECT_STREQ("", r.server_pwd);
  for (uint8_t b : r.reserved) EXPECT_EQ(0, b);
}

TEST(ClientData, DefaultOwnIdentity) {
  const CIpClientData own = CIpClientData::defaultOwnIdentity();
  EXPECT_EQ(9150, own.publicPort);
  EXPECT_EQ(1, own.status);
  EXPECT_EQ(1u, own.version);
  EXPECT_EQ(1, own.publish);
  EXPECT_STREQ("public", own.group);
  EXPECT_STREQ(publicGroupPassword(), own.grp_pwd);
  EXPECT_STREQ(directoryPassword(), own.server_pwd);
  EXPECT_EQ(-1, own.timeout);
}

TEST(ClientData, DirectoryPasswordIsTwoLowerCaseWordsOfTwelveCharacters) {
  const std::string p = directoryPassword();
  ASSERT_EQ(12u, p.size());
  // This finds the first hyphen. A second one would fail the loop below, since a hyphen is not a
  // lower-case letter, so the check proves exactly two words.
  const size_t hyphen = p.find('-');
  ASSERT_NE(std::string::npos, hyphen);
  EXPECT_GT(hyphen, 0u);
  EXPECT_LT(hyphen, p.size() - 1);
  for (size_t i = 0; i < p.size(); ++i) {
    if (i != hyphen) {
      // The cast keeps a negative char out of islower, where it would be undefined behaviour.
      EXPECT_TRUE(std::islower(static_cast<unsigned char>(p[i]))) << p;
    }
  }
}

TEST(ClientData, TextsAreCutToTheirFields) {
  CIpClientData r;
  // Forty letters go in and 31 remain, which leaves the last byte for the terminating zero.
  copyField(r.name, sizeof r.name, std::string(40, 'x').c_str());
  EXPECT_EQ(std::string(31, 'x'), r.name);
  copyField(r.name, sizeof r.name, "ab");
  EXPECT_STREQ("ab", r.name);
  // Byte 5 held an 'x' from the long text. Zero here shows that copyField clears the rest of the
  // field and does not just end the text at byte 2.
  EXPECT_EQ(0, r.name[5]);
  copyField(r.name, sizeof r.name, nullptr);
  EXPECT_STREQ("", r.name);
}

}  // namespace
