// Remote logins, to the hub and to the web process's applet relay: the password
// comparison in constant time and the lockout of an address after repeated failures,
// so that the unit password cannot be guessed at network speed. Times are QNFtickUs
// values passed in by the caller. Not the password store: the caller passes the unit
// password.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "QNFTlib/strings/QNTastr.h"

class MyLoginGuard {
 public:
  enum class Result { accepted, rejected, locked, disabled };
  static constexpr int kMaxFailures = 5;
  static constexpr int64_t kLockUs = 60'000'000;
  // Addresses remembered at most; beyond it the ones not locked are forgotten.
  static constexpr size_t kMaxRecords = 4096;

  // address: the sender's address without port. An empty unit password refuses
  // every remote login.
  Result check(const std::string& address, const char* offered, int offeredLength,
               const QNTastr& password, int64_t now);
  static bool equalConstantTime(const char* a, int aLength, const char* b, int bLength);

  // The same lock for a login that compares by itself (the web's, where an empty unit
  // password is a password): whether the address is locked now; a failed attempt, true
  // when it locked the address; a right one, which forgets the address's failures.
  bool isLocked(const std::string& address, int64_t now) const;
  bool fail(const std::string& address, int64_t now);
  void succeed(const std::string& address) { records_.erase(address); }

 private:
  struct Record {
    int failures = 0;
    int64_t lockedUntil = 0;
  };
  void forgetUnlocked(int64_t now);

  std::map<std::string, Record> records_;
};
