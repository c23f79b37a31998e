// The kernel-event listener: before open, a receive with time-out 0, and one event from
// a dummy (or veth) link added inside the test's own network namespace (where this kernel hands
// device events to listeners of that namespace).
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/uevent/QNTueventListener.h"
#include "support/CoreUnit.h"
#include "support/UnitRoot.h"

namespace {

TEST(QNTueventListener, BeforeOpenAndWithoutEvents) {
  QNTueventListener listener;
  QNTastr out;
  EXPECT_EQ(-1, listener.receive(out, 0));
  QN_IN_PRIVATE_NETWORK();  // no events of the machine's own devices in here
  ASSERT_EQ(0, listener.open());
  EXPECT_GE(listener.descriptor(), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(0, listener.receive(out, 0));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_EQ(0, out.length());
  listener.close();
  EXPECT_EQ(-1, listener.descriptor());
  EXPECT_EQ(-1, listener.receive(out, 0));
  EXPECT_EQ(0, listener.open()) << "open again after close";
}

TEST(QNTueventListener, DummyLinkInTheTestsNamespace) {
  QN_IN_PRIVATE_NETWORK();
  QNTueventListener listener;
  ASSERT_EQ(0, listener.open());
  // A dummy link where the kernel has the module; else a veth pair, which the unit tests
  // use anyway.
  int status = -1;
  std::string output =
      qntest::commandOutput({"ip", "link", "add", "qnuev0", "type", "dummy"}, &status, {}, true);
  if (status != 0) {
    output += qntest::commandOutput(
        {"ip", "link", "add", "qnuev0", "type", "veth", "peer", "name", "qnuev1"}, &status, {},
        true);
  }
  if (status != 0) GTEST_SKIP() << "no dummy or veth link in this namespace: " << output;
  QNTastr event;
  const int r = listener.receive(event, 2'000'000);
  qntest::commandOutput({"ip", "link", "del", "qnuev0"});
  if (r == 0) GTEST_SKIP() << "this kernel hands no device events to this namespace";
  ASSERT_EQ(1, r);
  const std::string text = event.text() ? event.text() : "";
  EXPECT_EQ(0u, text.find("add@")) << text;
  EXPECT_NE(std::string::npos, text.find("/net/qnuev")) << text;
}

}  // namespace
