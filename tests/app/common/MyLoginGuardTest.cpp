// Remote logins: the constant-time comparison and the lockout of an address.
#include <string>

#include <gtest/gtest.h>

#include "app/common/MyLoginGuard.h"

namespace {

// The guard is handed the time in microseconds, so the tests move the clock by adding to a number
// instead of sleeping.
constexpr int64_t kSecond = 1'000'000;

TEST(MyLoginGuard, ComparesWholeTexts) {
  struct Case {
    const char* offered;
    const char* password;
    bool equal;
  };
  // Two empty texts count as equal here, so refusing logins while no password is set cannot be
  // left to this comparison; check has to do it.
  const Case cases[] = {{"s3cret", "s3cret", true},   {"s3cre", "s3cret", false},
                        {"s3crett", "s3cret", false}, {"S3cret", "s3cret", false},
                        {"", "s3cret", false},        {"", "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offered);
    EXPECT_EQ(c.equal, MyLoginGuard::equalConstantTime(
                           c.offered, static_cast<int>(std::string(c.offered).size()), c.password,
                           static_cast<int>(std::string(c.password).size())));
  }
}

TEST(MyLoginGuard, EmptyPasswordRefusesEveryLogin) {
  MyLoginGuard guard;
  EXPECT_EQ(MyLoginGuard::Result::disabled, guard.check("127.0.0.2", "", 0, QNTastr(""), kSecond));
}

TEST(MyLoginGuard, LocksAnAddressAfterRepeatedFailuresForAWhile) {
  MyLoginGuard guard;
  const QNTastr password("pw");
  int64_t now = kSecond;
  // The failure that reaches the limit is still answered with rejected; locked appears from the
  // next call on.
  for (int i = 0; i < MyLoginGuard::kMaxFailures; ++i)
    EXPECT_EQ(MyLoginGuard::Result::rejected, guard.check("10.0.0.1", "x", 1, password, now));
  // During the lock even the right password is refused, while another address gets in at the same
  // moment.
  EXPECT_EQ(MyLoginGuard::Result::locked, guard.check("10.0.0.1", "pw", 2, password, now));
  EXPECT_EQ(MyLoginGuard::Result::accepted, guard.check("10.0.0.2", "pw", 2, password, now));
  // The lock still holds one microsecond before its end and is gone at exactly kLockUs after the
  // last failure.
  now += MyLoginGuard::kLockUs - 1;
  EXPECT_EQ(MyLoginGuard::Result::locked, guard.check("10.0.0.1", "pw", 2, password, now));
  now += 1;
  EXPECT_EQ(MyLoginGuard::Result::accepted, guard.check("10.0.0.1", "pw", 2, password, now));
  // A success starts the count afresh.
  for (int i = 0; i < MyLoginGuard::kMaxFailures - 1; ++i)
    guard.check("10.0.0.1", "x", 1, password, now);
  EXPECT_EQ(MyLoginGuard::Result::accepted, guard.check("10.0.0.1", "pw", 2, password, now));
  EXPECT_EQ(MyLoginGuard::Result::rejected, guard.check("10.0.0.1", "x", 1, password, now));
}

// The web's own comparison: each burst of failures locks once, a lock ends by itself and
// a success forgets the count.
TEST(MyLoginGuard, FailuresCountedByTheCallerLockOncePerBurst) {
  MyLoginGuard guard;
  int64_t now = kSecond;
  int locks = 0;
  for (int i = 0; i < 3 * MyLoginGuard::kMaxFailures; ++i) {
    // Asking isLocked first keeps attempts made during a lock away from fail, which returns true
    // for the failure that sets the lock. Of the 3 * kMaxFailures rounds only the first
    // kMaxFailures reach fail, so locks ends at 1.
    if (!guard.isLocked("10.0.0.1", now)) locks += guard.fail("10.0.0.1", now) ? 1 : 0;
  }
  EXPECT_EQ(1, locks);
  EXPECT_TRUE(guard.isLocked("10.0.0.1", now));
  EXPECT_FALSE(guard.isLocked("10.0.0.2", now));
  now += MyLoginGuard::kLockUs;
  EXPECT_FALSE(guard.isLocked("10.0.0.1", now));
  for (int i = 0; i < MyLoginGuard::kMaxFailures - 1; ++i)
    EXPECT_FALSE(guard.fail("10.0.0.1", now));
  guard.succeed("10.0.0.1");
  // Without succeed this would be failure number kMaxFailures in a row and would return true.
  EXPECT_FALSE(guard.fail("10.0.0.1", now));
  EXPECT_FALSE(guard.isLocked("10.0.0.1", now));
}

}  // namespace
