#include <gtest/gtest.h>

#include "WebAppFixture.h"

namespace qntest {
namespace {
class Uploads : public WebAppTest {};
TEST_F(Uploads, Probe) {
  server();
  std::cout << "V0=" << flash_.bankVersion(0).toText("none").text() << " kind "
            << flash_.bankVersion(0).kind << " err " << flash_.errorText().text() << "\n";
  std::cout << root_.readFile("/flash/dovuvez/version.txt");
}
}  // namespace
}  // namespace qntest
