// The receive-stream choices of TLRCV: the fixed entries, the order by the absolute
// stream number, the transmit stream left out and the index of the current value.
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/common/QNTvarTLinput.h"

namespace {

struct Expected {
  const char* value;
  const char* label;
};

void expectChoices(const std::vector<QNTvarTLinput::LI>& got, const std::vector<Expected>& want) {
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_STREQ(want[i].value, got[i].value.text()) << i;
    EXPECT_STREQ(want[i].label, got[i].label.text()) << i;
  }
}

class TLinputChoices : public ::testing::Test {
 protected:
  // A relative path is the same on the unit and in the test's directory.
  TLinputChoices()
      : file_("tlstreams." + std::to_string(getpid())),
        transmit_(46, "TLXMT"),
        input_(47, "TLRCV", &transmit_) {
    input_.streams().setPath(file_.c_str());
  }
  ~TLinputChoices() override { std::remove(file_.c_str()); }
  void writeStreams(const std::string& text) { std::ofstream(file_) << text; }
  std::string file_;
  QNTsvarSlong transmit_;
  QNTvarTLinput input_;
  std::vector<QNTvarTLinput::LI> choices_;
};

TEST_F(TLinputChoices, NoStreamsAndValueZeroGiveTheDisableChoice) {
  writeStreams("# no streams\n");
  EXPECT_EQ(0, input_.makeChoices(choices_));
  expectChoices(choices_, {{"0", "0 - Disable Tessline input"}});
}

TEST_F(TLinputChoices, AnUnlistedCurrentValueIsOfferedAsUnknown) {
  ASSERT_EQ(0, input_.set(5));
  EXPECT_EQ(1, input_.makeChoices(choices_));
  expectChoices(choices_, {{"0", "0 - Disable Tessline input"}, {"5", "5 - Unknown"}});
}

TEST_F(TLinputChoices, OrderedByAbsoluteNumberWithoutTheTransmitStream) {
  // 239.193.x.y are the negative stream numbers.
  writeStreams("Sxxx 239.192.0.12 'Studio'\nSxxx 239.193.0.3 'News'\nSxxx 239.192.0.7 'Own'\n");
  ASSERT_EQ(0, transmit_.set(7));
  ASSERT_EQ(0, input_.set(12));
  EXPECT_EQ(2, input_.makeChoices(choices_));
  expectChoices(choices_,
                {{"0", "0 - Disable Tessline input"}, {"-3", "3 - News"}, {"12", "12 - Studio"}});
  ASSERT_EQ(0, transmit_.set(0));
  EXPECT_EQ(3, input_.makeChoices(choices_));
  EXPECT_EQ(4u, choices_.size());
}

}  // namespace
