/*
 * Draws random words from the kernel until one can serve as an SSRC, with getrandom as the first
 * choice and /dev/urandom as the second.
 */
#include "app/telephony/directory/SsrcSource.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include "platform/base/UniqueFd.h"

namespace {

// For kernels without getrandom.
bool urandomWord(uint32_t& word) {
  const platform::UniqueFd fd(::open("/dev/urandom", O_RDONLY | O_CLOEXEC));
  if (!fd) return false;
  return ::read(fd.get(), &word, sizeof word) == static_cast<ssize_t>(sizeof word);
}

}  // namespace

bool osRandomWord(uint32_t& word) {
  for (;;) {
    const ssize_t n = getrandom(&word, sizeof word, 0);
    if (n == static_cast<ssize_t>(sizeof word)) return true;
    // A signal interrupted the call, so ask again; other failures, such as ENOSYS, go on to the
    // device file.
    if (n < 0 && errno == EINTR) continue;
    return urandomWord(word);
  }
}

uint32_t drawSsrc(RandomWordSource source) {
  uint32_t word = 0;
  // word is looked at only after the source succeeded. The loop has no limit: the call returns
  // only with a non-zero word.
  while (!source(word) || word == 0) {}
  return word;
}
