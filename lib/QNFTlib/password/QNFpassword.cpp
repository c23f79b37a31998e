/*
 * Makes and checks crypt hashes and replaces a user's hash in the shadow file. The checks on
 * entries and password files find the hash with hashOfEntry() and compare it in checkHash(), while
 * checkPassword() takes a bare hash. A change starts in setShadowPassword(), which hashes and
 * takes the database lock, and goes on in writeShadowEntry(), which copies the entries to a
 * temporary file and renames it over the old one, so that a reader finds either the old file or
 * the complete new one.
 */
#include "QNFTlib/password/QNFpassword.h"

#include <cerrno>
#include <crypt.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "QNFTlib/password/QNTpasswordErrors.h"
#include "platform/board/Board.h"
#include "platform/shadow/ShadowDatabase.h"

namespace {

constexpr int kSaltCharacters = 8;
constexpr int kLineBuffer = 200;

// crypt of the password with the salt (or a whole hash as salt), or "" when crypt
// failed: a null result or its failure text, which begins with '*'.
std::string cryptText(const char* password, const char* salt) {
  // crypt_data takes many kilobytes, so it lives on the heap; make_unique also zeroes it, which
  // crypt_r needs before its first use.
  auto data = std::make_unique<crypt_data>();
  const char* result = crypt_r(password, salt, data.get());
  if (result == nullptr || result[0] == '*' || result[0] == 0) return std::string();
  return std::string(result);
}

// The crypt result compared over its own length, so fields behind the hash count not.
bool matches(const char* password, const char* hash) {
  // crypt reads the scheme and salt from the front of the stored hash. An empty result has to be
  // ruled out, since a comparison over 0 characters would match any hash.
  const std::string computed = cryptText(password, hash);
  return !computed.empty() && std::strncmp(computed.c_str(), hash, computed.size()) == 0;
}

bool isEmpty(const char* text) { return text == nullptr || *text == 0; }

// The hash behind "user:" in an entry, or null when the entry is not the user's.
const char* hashOfEntry(const char* user, const char* entry) {
  const size_t n = std::strlen(user);
  // The colon test keeps "ann" from being taken for "anna:x". For "ann:x" the result points at
  // "x", inside the caller's entry.
  if (std::strncmp(entry, user, n) != 0 || entry[n] != ':') return nullptr;
  return entry + n + 1;
}

// The hash field of an entry's rest ("hash:more:fields"): crypt is given the field
// alone, since it refuses a setting with other fields behind the hash.
int checkHash(const char* password, const char* rest) {
  const std::string hash(rest, std::strcspn(rest, ":"));
  // An entry with an empty hash field matches no password, not even an empty one.
  if (hash.empty()) return QNNpasswordError::kMismatch;
  return matches(password, hash.c_str()) ? 0 : QNNpasswordError::kMismatch;
}

// The temporary replacement of the shadow file, removed again unless it was renamed.
class ShadowReplacement {
 public:
  // Only stores the paths. The steps are then create(), writeLine() for each line, finish() and
  // renameOver(), ending at the first false; writeLine() and finish() use file_ unchecked and so
  // need a successful create().
  ShadowReplacement(std::string path, std::string target)
      : path_(std::move(path)), target_(std::move(target)) {}
  ~ShadowReplacement() {
    // Serves the early returns of writeShadowEntry(): closes what finish() did not, and deletes
    // the file only when this object created it.
    if (file_ != nullptr) std::fclose(file_);
    if (!renamed_ && created_) unlink(path_.c_str());
  }

  // Created afresh (never through a link left in its place) with the old file's mode
  // and owner, 0600 when there is none.
  bool create() {
    struct stat old {};
    const bool hasOld = stat(target_.c_str(), &old) == 0;
    const mode_t mode = hasOld ? (old.st_mode & 07777) : 0600;
    if (unlink(path_.c_str()) != 0 && errno != ENOENT) return false;
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    created_ = true;
    // The owner is set while the mode is still 0600. EPERM, as for a process that may not give
    // files away, is let pass, and the file then keeps its creator as owner.
    if (hasOld && fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) {
      close(fd);
      return false;
    }
    if (fchmod(fd, mode) != 0) {
      close(fd);
      return false;
    }
    // On success the stream owns fd and fclose() closes it; on failure fd has to be closed here.
    file_ = fdopen(fd, "w");
    if (file_ == nullptr) close(fd);
    return file_ != nullptr;
  }

  bool writeLine(const std::string& line) {
    return std::fwrite(line.data(), 1, line.size(), file_) == line.size() &&
           std::fputc('\n', file_) != EOF;
  }

  // Flushed, synced and closed; false when any of it failed.
  bool finish() {
    // The data must be on disk before the rename, or a power loss could leave an incomplete file
    // under the final name. fclose() runs even after a failure, and clearing file_ keeps the
    // destructor from closing it twice.
    const bool ok = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok && closed;
  }

  bool renameOver() {
    if (rename(path_.c_str(), target_.c_str()) != 0) return false;
    renamed_ = true;
    // Lets the new name survive a power loss. Its outcome is not reported, as the rename has
    // already taken effect.
    syncFolder();
    return true;
  }

 private:
  void syncFolder() {
    // "/etc/shadow" gives "/etc/". Without a slash find_last_of() returns npos, npos + 1 is 0, and
    // the empty result stands for the current folder.
    const std::string folder = target_.substr(0, target_.find_last_of('/') + 1);
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
  }

  std::string path_;
  std::string target_;
  FILE* file_ = nullptr;
  bool created_ = false;
  bool renamed_ = false;
};

}  // namespace

void seedRandom(int32_t seed) {
  // Zero passes both tests and leaves the generator's state as it is.
  if (seed < 0) std::srand(static_cast<unsigned>(std::time(nullptr)));
  if (seed > 0) std::srand(static_cast<unsigned>(seed));
}

QNTastr hashPassword(const char* password) {
  if (password == nullptr) return QNTastr(kLockedHash);
  // Three characters that choose crypt's MD5 scheme, eight of salt and the NUL: 12 bytes.
  char salt[3 + kSaltCharacters + 1] = "$1$";
  for (int i = 0; i < kSaltCharacters; ++i) salt[3 + i] = kSaltAlphabet[std::rand() % 64];
  salt[3 + kSaltCharacters] = 0;
  const std::string hash = cryptText(password, salt);
  // An empty hash field in a shadow file stands for no password at all, so a failed crypt yields
  // kLockedHash instead.
  return QNTastr(hash.empty() ? kLockedHash : hash.c_str());
}

// Here 1 means a match, unlike checkPasswordEntry() and checkPasswordFile(), where 0 does.
int checkPassword(const char* password, const char* hash) {
  if (password == nullptr || isEmpty(hash)) return 0;
  return matches(password, hash) ? 1 : 0;
}

QNTastr makePasswordEntry(const char* user, const char* password) {
  if (isEmpty(user)) return QNTastr();
  QNTastr entry(user);
  entry += ":";
  entry += hashPassword(password);
  return entry;
}

int checkPasswordEntry(const char* user, const char* password, const char* entry) {
  // An empty password is a bad argument here, while checkPasswordFile() lets it through to the
  // comparison.
  if (isEmpty(user) || isEmpty(password) || entry == nullptr)
    return QNNpasswordError::kBadArguments;
  const char* hash = hashOfEntry(user, entry);
  if (hash == nullptr) return QNNpasswordError::kBadArguments;
  return checkHash(password, hash);
}

int checkPasswordFile(const char* user, const char* password, const char* path) {
  if (isEmpty(user) || password == nullptr || isEmpty(path)) return QNNpasswordError::kBadArguments;
  FILE* file = std::fopen(platform::unitPath(path).c_str(), "rt");
  if (file == nullptr) return QNNpasswordError::kCannotOpen;
  int result = QNNpasswordError::kNoEntry;
  char line[kLineBuffer];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    char* feed = std::strchr(line, '\n');
    // fgets stores at most 199 characters, so the feed is missing from a longer line and from a
    // last line without one. Either ends the search, even if the user's entry would follow.
    if (feed == nullptr) {
      result = QNNpasswordError::kLineTooLong;
      break;
    }
    *feed = 0;
    if (const char* hash = hashOfEntry(user, line)) {
      result = checkHash(password, hash);
      break;
    }
  }
  std::fclose(file);
  return result;
}

// Takes no lock itself; setShadowPassword() holds it around this call. A null hash writes
// kLockedHash.
int writeShadowEntry(const char* user, const char* hash) {
  platform::ShadowDatabase& db = platform::shadowDatabase();
  if (isEmpty(user) || !db.hasUser(user)) return QNNpasswordError::kUnknownUser;
  db.rewind();
  const std::string target = db.filePath(platform::ShadowDatabase::kShadowFile);
  const std::string temporary = db.filePath(kShadowTemporary);
  if (target.empty() || temporary.empty()) return QNNpasswordError::kCannotCreate;
  ShadowReplacement replacement(temporary, target);
  if (!replacement.create()) return QNNpasswordError::kCannotCreate;
  const std::string newHash = hash != nullptr ? hash : kLockedHash;
  for (platform::ShadowEntry entry; db.next(entry);) {
    const std::string line = entry.name == user ? entry.withPassword(newHash) : entry.line;
    if (!replacement.writeLine(line)) return QNNpasswordError::kWriteFailed;
  }
  if (!replacement.finish()) return QNNpasswordError::kWriteFailed;
  return replacement.renameOver() ? 0 : QNNpasswordError::kRenameFailed;
}

int setShadowPassword(const char* user, const char* password) {
  if (isEmpty(user)) return QNNpasswordError::kNoUser;
  seedRandom(-1);
  // Hashed before the lock is taken, so the lock is not held meanwhile. A null password gives
  // kLockedHash.
  const QNTastr hash = hashPassword(password);
  platform::ShadowDatabase& db = platform::shadowDatabase();
  if (db.lock() != 0) return QNNpasswordError::kCannotLock;
  db.rewind();
  // Kept rather than returned at once, so that endWalk() and unlock() also run after a failure.
  const int result = writeShadowEntry(user, hash.text());
  db.endWalk();
  (void)db.unlock();
  return result;
}
