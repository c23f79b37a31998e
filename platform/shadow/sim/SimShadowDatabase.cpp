/*
 * Serves shadow entries from a text file under the unit root. Paths go through filePath, which
 * yields an empty string when the root is the machine's own, and locking and reading then stop. A
 * walk runs over a copy of the lines taken by rewind, so next finds nothing before the first
 * rewind and does not see later changes to the file.
 */
#include "platform/shadow/sim/SimShadowDatabase.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "platform/board/Board.h"

namespace platform {

namespace {

// The unit root only when it is not the machine's own "/".
bool rootIsSafe() {
  const std::string root = unitRoot();
  if (root.empty()) return false;
  char resolved[PATH_MAX];
  // Resolving also catches a root that reaches "/" through links or "..".
  return realpath(root.c_str(), resolved) == nullptr || std::string(resolved) != "/";
}

// "ann:x:1" gives name "ann" and password "x"; "ann:x" gives the same. Without a colon, or with
// one at the start, only the line is filled.
ShadowEntry entryOf(const std::string& line) {
  ShadowEntry entry;
  entry.line = line;
  const size_t first = line.find(':');
  if (first == std::string::npos || first == 0) return entry;
  entry.name = line.substr(0, first);
  const size_t second = line.find(':', first + 1);
  entry.password =
      line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  return entry;
}

}  // namespace

SimShadowDatabase::~SimShadowDatabase() = default;

std::string SimShadowDatabase::filePath(std::string_view path) {
  return rootIsSafe() ? unitPath(path) : std::string();
}

int SimShadowDatabase::lock() {
  const std::string path = filePath(kLockFile);
  // A second lock in this process must be refused here: fcntl locks belong to the process, so the
  // system would grant it again.
  if (path.empty() || lockFd_) return -1;
  UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) return -1;
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(kLockTimeoutSeconds);
  // Polls without blocking, because a waiting fcntl would have no time limit. On timeout fd closes
  // itself and lockFd_ stays empty.
  while (fcntl(fd.get(), F_SETLK, &whole) != 0) {
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  lockFd_ = std::move(fd);
  return 0;
}

int SimShadowDatabase::unlock() {
  if (!lockFd_) return -1;
  lockFd_.reset();  // closing drops the lock
  return 0;
}

std::vector<std::string> SimShadowDatabase::readLines() {
  std::vector<std::string> lines;
  const std::string path = filePath(kShadowFile);
  if (path.empty()) return lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool SimShadowDatabase::hasUser(const char* user) {
  if (user == nullptr || *user == 0) return false;
  for (const std::string& line : readLines()) {
    if (entryOf(line).name == user) return true;
  }
  return false;
}

void SimShadowDatabase::rewind() {
  lines_ = readLines();
  position_ = 0;
}

bool SimShadowDatabase::next(ShadowEntry& entry) {
  if (position_ >= lines_.size()) return false;
  entry = entryOf(lines_[position_++]);
  return true;
}

void SimShadowDatabase::endWalk() {
  lines_.clear();
  position_ = 0;
}

}  // namespace platform
