/*
 * Checks that the token and its separately kept length agree when tests run.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "QNFTlib/selterm/QNTselTermToken.h"

TEST(QNTselTermToken, TokenAndItsLengthAreReadyBeforeMain) {
  EXPECT_STREQ(kSelTermToken, "SelTerm!!");
  EXPECT_EQ(QNVselTermTokenLength, 9u);
  EXPECT_EQ(QNVselTermTokenLength, std::strlen(kSelTermToken));
}
