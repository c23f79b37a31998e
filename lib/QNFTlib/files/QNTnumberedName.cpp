#include "QNFTlib/files/QNTnumberedName.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/board/Board.h"

namespace {

constexpr const char* kDirectory = "/tmp/";
constexpr const char* kDefaultPattern = "qktempXXXXXX.tmp";
constexpr const char* kPlaceholder = "XXXXXX";
constexpr size_t kDigits = 6;

}  // namespace

QNTnumberedName::QNTnumberedName() { setPattern(nullptr); }

void QNTnumberedName::setPattern(const char* pattern) {
  if (pattern == nullptr || std::strstr(pattern, kPlaceholder) == nullptr)
    pattern = kDefaultPattern;
  path_ = std::string(kDirectory) + pattern;
  xpos_ = path_.find(kPlaceholder);
}

const char* QNTnumberedName::next() {
  // The field holds six digits: after 999999 the numbers start again at 0 (their old
  // files are normally gone by then), and one round without a free name gives up.
  for (int tries = 0; tries <= kLastNumber; ++tries) {
    if (counter_ > kLastNumber || counter_ < 0) counter_ = 0;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06d", counter_++);
    path_.replace(xpos_, kDigits, digits, kDigits);
    const int fd =
        open(platform::unitPath(path_).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      return path_.c_str();
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

FILE* QNTnumberedName::nextFile() {
  const char* name = next();
  return name == nullptr ? nullptr : std::fopen(platform::unitPath(name).c_str(), "wbe");
}

bool QNTnumberedName::remove() { return unlink(platform::unitPath(path_).c_str()) == 0; }
