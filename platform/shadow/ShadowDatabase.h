// The shadow password database: its lock, a lookup by user name, a walk over its
// entries in file order, and where its file and the file's replacement live. Writing
// the replacement belongs to the password helpers of the library.
//
// On the unit this is the system library's shadow functions and password lock. On the
// simulated board it is the unit root's /etc/shadow, read as a file, with a lock file
// beside it; it refuses to work when the unit root is the machine's own "/", so no
// test ever opens, locks or renames the machine's shadow file.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct ShadowEntry {
  std::string name;      // empty for a line that is no entry
  std::string password;  // the second field
  std::string line;      // the entry as the database writes it, without the line feed

  // The line with another password field, everything else as it was.
  std::string withPassword(std::string_view hash) const;
};

class ShadowDatabase {
 public:
  static constexpr const char* kShadowFile = "/etc/shadow";

  virtual ~ShadowDatabase() = default;
  // The system's password-database lock: 0, or -1 when it cannot be taken.
  [[nodiscard]] virtual int lock() = 0;
  [[nodiscard]] virtual int unlock() = 0;
  // Whether the database has an entry of this user.
  virtual bool hasUser(const char* user) = 0;
  // Starts a walk at the first entry again.
  virtual void rewind() = 0;
  // The next entry of the walk; false at its end.
  virtual bool next(ShadowEntry& entry) = 0;
  virtual void endWalk() = 0;
  // The real path of a file in the database's folder (kShadowFile, its temporary
  // replacement); empty when the board refuses to touch it.
  virtual std::string filePath(std::string_view unitPath) = 0;
};

ShadowDatabase& shadowDatabase();

}  // namespace platform
