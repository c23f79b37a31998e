/*
 * Checks the shared word lists, the call texts and the name sanitizer against written-out values.
 * The lists translate both ways, with word or text going from number to name and find from name to
 * number. The value tests step just past the end of a list, where the caller's fallback must come
 * back. The call status tests tie the named constants to the same lists, so a renumbered constant
 * or a shifted word shows up as a wrong text.
 */
#include <string>

#include <gtest/gtest.h>

#include "app/common/QNFsanitizeName.h"
#include "app/common/SharedNames.h"

namespace {

TEST(SharedNames, WordsByValue) {
  struct Case {
    QNTwordList* list;
    int value;
    const char* name;
  };
  // Pairs such as 11 and 12 or 6 and 7 sit on either side of a list's end: 11 is still CGI, 12
  // already gives the fallback.
  const Case cases[] = {
      {&clientTypeNames, 6, "Telephony"}, {&clientTypeNames, 0, "Core"},
      {&clientTypeNames, 11, "CGI"},      {&clientTypeNames, 12, "dflt"},
      {&clientTypeNames, -1, "dflt"},     {&callStateNames, 6, "Alert"},
      {&callStateNames, 7, "dflt"},       {&discReasonNames, 17, "connServer"},
      {&discReasonNames, 18, "dflt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.name, c.list->word(c.value, "dflt"));
  }
}

TEST(SharedNames, NamesByWordAndRepeatedLookups) {
  // The flag asks for the exact spelling: html is found at 7 without it and not at all with it.
  EXPECT_EQ(7, clientTypeNames.find("html", false));
  EXPECT_EQ(-1, clientTypeNames.find("html", true));
  EXPECT_EQ(6, clientTypeNames.find("Telephony", true));
  // Kept as a std::string, so the next lookup cannot change it even if word reuses its result.
  const std::string first = clientTypeNames.word(3, "");
  EXPECT_STREQ("Storage", clientTypeNames.word(4, ""));
  EXPECT_EQ("UI", first);
  EXPECT_EQ(4, clientTypeNames.find("Storage", true));
}

TEST(SharedNames, CallProgressTexts) {
  EXPECT_STREQ("Call request accepted", callProgressTexts.text(4, "-"));
  EXPECT_STREQ("Idle", callProgressTexts.text(12, "-"));
  EXPECT_STREQ("Incoming autoanswer", callProgressTexts.text(14, "-"));
  // Numbers 3 and 15 have no text, so the caller's fallback is returned.
  EXPECT_STREQ("-", callProgressTexts.text(3, "-"));
  EXPECT_STREQ("-", callProgressTexts.text(15, "-"));
}

TEST(CallStatus, StatesAndCausesByTheirNames) {
  EXPECT_STREQ("Connected", callProgressTexts.text(QNNcallState::kConnected, "-"));
  EXPECT_STREQ("Incoming call", callProgressTexts.text(QNNcallState::kIncoming, "-"));
  EXPECT_STREQ("Call ringing out", callProgressTexts.text(QNNcallState::kCallRingingOut, "-"));
  EXPECT_STREQ("timoData", discReasonNames.word(QNNdiscCause::kTimoData, "-"));
  EXPECT_STREQ("connDirect", discReasonNames.word(QNNdiscCause::kConnDirect, "-"));
  struct Case {
    uint32_t cause;
    const char* text;  // null: the cause tells the operator nothing
  };
  const Case cases[] = {
      {QNNdiscCause::kNormal, nullptr},
      {QNNdiscCause::kUnknownDevice, "The Tavix you are trying to reach is unknown"},
      {QNNdiscCause::kTimoDevice, "The Tavix you are trying to reach is not answering"},
      {QNNdiscCause::kTimoData, "Network data transmission failure"},
      {QNNdiscCause::kNone, nullptr},
      {QNNdiscCause::kDiscBusy, "A call is already in progress"},
      {QNNdiscCause::kDiscRefused, nullptr},
      {QNNdiscCause::kConnDirect, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    if (c.text == nullptr)
      EXPECT_EQ(nullptr, disconnectText(c.cause));
    else
      EXPECT_STREQ(c.text, disconnectText(c.cause));
  }
}

TEST(QNFsanitizeName, KeepsSafeCharactersOnly) {
  // The space, the slash and the byte E4 each become an underscore; dot, hyphen and underscore
  // stay.
  EXPECT_STREQ("my_unit_a.b-c_", QNFsanitizeName("my unit/a.b-c\xE4").text());
  EXPECT_STREQ("", QNFsanitizeName(nullptr).text());
  const std::string forty(40, 'x');
  // Forty characters are cut to 31.
  EXPECT_EQ(std::string(31, 'x'), QNFsanitizeName(forty.c_str()).text());
}

}  // namespace
