/*
 * Decides remote logins by keeping a failure count and a lock end for each address. check runs the
 * whole sequence, while isLocked, fail and succeed offer its steps to a caller that compares
 * passwords itself. Such a caller must ask isLocked first, since fail and succeed do not look at
 * the lock.
 */
#include "app/common/MyLoginGuard.h"

MyLoginGuard::Result MyLoginGuard::check(const std::string& address, const char* offered,
                                         int offeredLength, const QNTastr& password, int64_t now) {
  if (password.length() == 0) return Result::disabled;
  // The lock is tested before the password, so even the right one is refused until the lock ends.
  if (isLocked(address, now)) return Result::locked;
  if (equalConstantTime(offered, offeredLength, password.text(), password.length())) {
    succeed(address);
    return Result::accepted;
  }
  (void)fail(address, now);
  return Result::rejected;
}

bool MyLoginGuard::isLocked(const std::string& address, int64_t now) const {
  const auto found = records_.find(address);
  return found != records_.end() && found->second.lockedUntil > now;
}

bool MyLoginGuard::fail(const std::string& address, int64_t now) {
  // At the limit the unlocked records go, and their failure counts with them.
  if (records_.size() >= kMaxRecords) forgetUnlocked(now);
  Record& record = records_[address];
  // Failures 1 to 4 just count; the fifth locks the address for 60 seconds and restarts the count
  // at 0.
  if (++record.failures < kMaxFailures) return false;
  record.failures = 0;
  record.lockedUntil = now + kLockUs;
  return true;
}

bool MyLoginGuard::equalConstantTime(const char* a, int aLength, const char* b, int bLength) {
  // Every byte of the offered text is looked at, whatever the lengths, so the time
  // tells nothing about how much of it matched.
  unsigned difference = static_cast<unsigned>(aLength ^ bLength);
  for (int i = 0; i < aLength; ++i) {
    // The modulo keeps the index inside the shorter text. Offering "abab" against "ab" matches
    // byte for byte, but the lengths 4 and 2 already made difference 6, so it fails.
    const unsigned char other = bLength > 0 ? static_cast<unsigned char>(b[i % bLength]) : 0;
    difference |= static_cast<unsigned char>(a[i]) ^ other;
  }
  return difference == 0;
}

void MyLoginGuard::forgetUnlocked(int64_t now) {
  std::erase_if(records_, [now](const auto& entry) { return entry.second.lockedUntil <= now; });
}
