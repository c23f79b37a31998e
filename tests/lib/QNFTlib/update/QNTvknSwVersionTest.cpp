/*
 * Checks the version record of an update archive: five lines holding a fixed heading, product,
 * version, date and kind. Text enters through parse(), or through readFile() and readBank(), and
 * leaves through toText(), dateText() and writeFile(). The tests cover which spellings are
 * accepted, what a refused input leaves behind, and that a written file gives the same record when
 * read back. The file tests work under a unit root, so the paths they name are not the machine's
 * own.
 */
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/update/QNTupdateErrors.h"
#include "QNFTlib/update/QNTvknSwVersion.h"
#include "support/UnitRoot.h"
#include "support/UpdateTestSupport.h"

namespace {

TEST(QNTvknSwVersion, NewRecordIsEmpty) {
  QNTvknSwVersion v;
  EXPECT_EQ(v.kind, QNTvknSwVersion::kNone);
  EXPECT_EQ(v.date.raw(), 0u);
  EXPECT_STREQ(v.toText("(none)").text(), "(none)");
}

TEST(QNTvknSwVersion, ParsesTheFiveLines) {
  // dateText is null for refused texts, which skips the checks of date and product.
  struct Case {
    const char* name;
    std::string text;
    int result;
    int kind;
    const char* dateText;
  };
  const Case cases[] = {
      {"date only", qntest::versionText("fullimage", "V1", "2014-03-19"), 0, 0, "2014-03-19"},
      {"date and time", qntest::versionText("partition", "V1", "2014-03-19 08:30"), 0, 1,
       "2014-03-19 08:30"},
      {"any one separator", qntest::versionText("appfiles", "V1", "Mar 19 2014x08:30"), 0, 2,
       "2014-03-19 08:30"},
      {"numeric date, any one separator", qntest::versionText("appfiles", "V1", "2014-03-19x08:30"),
       0, 2, "2014-03-19 08:30"},
      {"day first, any one separator", qntest::versionText("appfiles", "V1", "19.03.2014T08:30"), 0,
       2, "2014-03-19 08:30"},
      {"date with a trailing letter only", qntest::versionText("appfiles", "V1", "2014-03-19x"),
       -5847, 3, nullptr},
      {"day first", qntest::versionText("partition", "V1", "19.03.2014"), 0, 1, "2014-03-19"},
      {"CR LF line ends", "SoftwareUpdateArchive V1\r\nOrvane\r\nV1\r\n2014-03-19\r\npartition\r\n",
       0, 1, "2014-03-19"},
      {"no final line end", "SoftwareUpdateArchive V1\nOrvane\nV1\n2014-03-19\nfullimage", 0, 0,
       "2014-03-19"},
      {"text after line 5", qntest::versionText("fullimage") + "more\n", 0, 0, "2014-03-19 08:30"},
      {"bad time", qntest::versionText("fullimage", "V1", "2014-03-19 8h30"), -5847, 3, nullptr},
      {"bad date", qntest::versionText("fullimage", "V1", "yesterday"), -5847, 3, nullptr},
      {"blank after line 1", "SoftwareUpdateArchive V1 \nOrvane\nV1\n2014-03-19\nfullimage\n",
       -5847, 3, nullptr},
      {"capital kind", qntest::versionText("Fullimage"), -5847, 3, nullptr},
      {"four lines", "SoftwareUpdateArchive V1\nOrvane\nV1\n2014-03-19\n", -5847, 3, nullptr},
      {"empty", "", -5847, 3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new record for each case, so that a kind left by an earlier success cannot hide a refusal.
    QNTvknSwVersion v;
    EXPECT_EQ(v.parse(c.text.c_str()), c.result);
    EXPECT_EQ(v.kind, c.kind);
    if (c.dateText != nullptr) {
      EXPECT_STREQ(v.dateText().text(), c.dateText);
      EXPECT_STREQ(v.product.text(), "Orvane");
    }
  }
}

TEST(QNTvknSwVersion, TextForms) {
  QNTvknSwVersion v;
  ASSERT_EQ(v.parse(qntest::versionText("partition", "V1.9.20", "2014-03-19").c_str()), 0);
  EXPECT_STREQ(v.toText("(none)").text(), "V1.9.20 2014-03-19");
  // A time is written only when its hour and its minute are both non-zero.
  const std::pair<const char*, const char*> cases[] = {{"08:30", "2014-03-19 08:30"},
                                                       {"23:59", "2014-03-19 23:59"},
                                                       {"12:00", "2014-03-19"},
                                                       {"00:30", "2014-03-19"},
                                                       {"00:00", "2014-03-19"}};
  for (const auto& [time, text] : cases) {
    SCOPED_TRACE(time);
    // Only the time changes between rounds; the date parsed above stays. With "12:00" the minute
    // is 0, so the text is the date alone.
    ASSERT_EQ(v.date.parseTime(time), 6);
    EXPECT_STREQ(v.dateText().text(), text);
  }
}

TEST(QNTvknSwVersion, ReadsFilesUpToItsLimit) {
  qntest::UnitRoot root;
  const std::string text = qntest::versionText("fullimage");
  root.writeFile("/tmp/ok.txt", text + std::string(1000 - text.size(), 'x'));
  root.writeFile("/tmp/long.txt", text + std::string(1001 - text.size(), 'x'));
  // Bank 1 is read from /flash/alt and bank 2 from /flash/dovuvez; the different versions show
  // which file was used.
  root.writeFile("/flash/alt/version.txt", qntest::versionText("partition", "V2"));
  root.writeFile("/flash/dovuvez/version.txt", qntest::versionText("partition", "V1"));
  QNTvknSwVersion v;
  EXPECT_EQ(v.readFile("/tmp/ok.txt"), 0);
  EXPECT_EQ(v.readFile("/tmp/long.txt"), QNNupdateError::kMalformed);
  EXPECT_EQ(v.kind, QNTvknSwVersion::kFullImage);  // unchanged by a refused file
  EXPECT_EQ(v.readFile("/tmp/missing.txt"), QNNupdateError::kVersionFileMissing);
  EXPECT_EQ(v.readBank(1), 0);
  EXPECT_STREQ(v.version.text(), "V2");
  EXPECT_EQ(v.readBank(2), 0);
  EXPECT_STREQ(v.version.text(), "V1");
}

TEST(QNTvknSwVersion, WrittenFileReadsBack) {
  qntest::UnitRoot root;
  QNTvknSwVersion v;
  ASSERT_EQ(v.parse(qntest::versionText("partition", "V1.9.20", "2014-03-19 08:30").c_str()), 0);
  // The directory may be given with or without a final slash.
  for (const char* dir : {"/flash/alt", "/flash/alt/"}) {
    SCOPED_TRACE(dir);
    // An old file is put back before each write, so both rounds must replace existing content and
    // not just create a file.
    root.writeFile("/flash/alt/version.txt", "old");
    ASSERT_EQ(v.writeFile(dir), 0);
    EXPECT_EQ(root.readFile("/flash/alt/version.txt"),
              qntest::versionText("partition", "V1.9.20", "2014-03-19 08:30"));
    // The listing shows that no temporary file is left beside the result.
    EXPECT_EQ(qntest::commandOutput({"ls", root.real("/flash/alt")}), "version.txt\n");
  }
  QNTvknSwVersion back;
  ASSERT_EQ(back.readFile("/flash/alt/version.txt"), 0);
  EXPECT_EQ(back.product, v.product);
  EXPECT_EQ(back.version, v.version);
  // Comparing raw values also covers parts of the date that its text form would drop.
  EXPECT_EQ(back.date.raw(), v.date.raw());
  EXPECT_EQ(back.kind, v.kind);
  // An independent reader sees the five lines.
  EXPECT_EQ(qntest::commandOutput({"python3", "-c",
                                   "import sys; print(open(sys.argv[1]).read().splitlines()[3:])",
                                   root.real("/flash/alt/version.txt")}),
            "['2014-03-19 08:30', 'partition']\n");
}

TEST(QNTvknSwVersion, WriteRefusals) {
  qntest::UnitRoot root;
  QNTvknSwVersion v;
  // A record that has not been filled by a successful parse has nothing to write, and this is
  // reported although the directory is good.
  EXPECT_EQ(v.writeFile("/flash/alt"), QNNupdateError::kNotReady);
  // The record is valid from here on, so the refusals below come from the directory argument
  // alone.
  ASSERT_EQ(v.parse(qntest::versionText("fullimage").c_str()), 0);
  EXPECT_EQ(v.writeFile(""), QNNupdateError::kBadArgument);
  EXPECT_EQ(v.writeFile(nullptr), QNNupdateError::kBadArgument);
  // The directory does not exist, so the write already fails at creating its temporary file.
  EXPECT_EQ(v.writeFile("/flash/missing"), QNNupdateError::kTempCreateFailed);
}

}  // namespace
