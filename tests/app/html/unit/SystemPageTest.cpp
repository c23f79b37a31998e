// The system page's actions in a running web unit inside the test's private network: the
// manual time reaches storage, which sets the clock, and the field tells the outcome; a new
// password takes effect at once.
#include <string>

#include <gtest/gtest.h>

#include "support/CoreUnit.h"
#include "support/UnitDriver.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"
#include "support/WebUnit.h"

namespace qntest {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kSysvarUpdate = 15;

// The status code and the body of a request with those credentials.
std::string request(const std::string& path, const std::string& user) {
  return commandOutput({"curl", "-s", "-g", "--max-time", "5", "-u", user, "-w", "\n%{http_code}",
                        "http://127.0.0.1:80" + path});
}

std::string statusOf(const std::string& answer) { return answer.substr(answer.rfind('\n') + 1); }

TEST(WebSystemPage, ManualTimeAndANewPassword) {
  QN_IN_PRIVATE_NETWORK();
  WebUnit unit;
  ASSERT_TRUE(unit.driver().send(kSysvarUpdate, u32(0) + u32('s') + std::string("s3cret") + '\0'));
  ASSERT_TRUE(waitUntil(
      "the password in html", [] { return statusOf(request("/system", "admin:s3cret")) == "200"; },
      10s));

  EXPECT_EQ("303", statusOf(request("/system?sSETTIME=2027-01-02%2003:04", "admin:s3cret")));
  const std::string page = request("/system", "admin:s3cret");
  EXPECT_NE(std::string::npos,
            page.find("name=\"sSETTIME\" value=\"Time successfully set\" type=\"text\""));
  EXPECT_TRUE(waitUntil(
      "storage's clock setting",
      [&] {
        for (const std::string& action : unit.root().actions())
          if (action.rfind("settimeofday ", 0) == 0) return true;
        return false;
      },
      5s));

  EXPECT_EQ("303", statusOf(request("/system?sPASSWD1=n3wpw&sPASSWD2=n3wpw", "admin:s3cret")));
  EXPECT_EQ("401", statusOf(request("/system", "admin:s3cret")));
  EXPECT_EQ("200", statusOf(request("/system", "admin:n3wpw")));
}

}  // namespace
}  // namespace qntest
