/*
 * Samples three driver words through a read-only memory mapping and judges the clock by comparing
 * each sample with the one before. open() maps the device and takes the first sample, after which
 * poll() is to be called repeatedly. The list of masters is separate: noteMaster() reads the
 * address word itself and does not depend on poll().
 */
#include "QNFTlib/tessline/QNTtlClockQuery.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "QNFTlib/base/QNFtickUs.h"
#include "platform/base/UniqueFd.h"
#include "platform/board/Board.h"

namespace {
// Sampling before open reads these, so that it is harmless.
constexpr uint32_t kZeroWords[3] = {0, 0, 0};
}  // namespace

QNTtlClockQuery::QNTtlClockQuery() : words_(kZeroWords) {}

QNTtlClockQuery::~QNTtlClockQuery() {
  if (fd_ < 0) return;
  munmap(const_cast<uint32_t*>(words_), kDeviceBytes);
  ::close(fd_);
}

int QNTtlClockQuery::open() {
  if (fd_ >= 0) return 0;
  platform::UniqueFd fd(::open(platform::unitPath(kDevicePath).c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return -1;
  // Reading a mapping past the end of a regular file faults; a device has no size.
  struct stat st {};
  void* map = MAP_FAILED;
  if (fstat(fd.get(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size >= kDeviceBytes)) {
    map = mmap(nullptr, kDeviceBytes, PROT_READ, MAP_SHARED, fd.get(), 0);
  }
  if (map == MAP_FAILED) return -2;
  // Ownership passes to the object only after the mapping succeeded, so a failed open() leaves the
  // zero words in place and can be repeated.
  fd_ = fd.release();
  words_ = static_cast<const volatile uint32_t*>(map);
  poll();
  return 0;
}

int QNTtlClockQuery::poll() {
  const int64_t now = QNFtickUs();
  const uint32_t counter = word(0);
  const uint32_t identity = word(2);
  // Unsigned subtraction survives the wrap of the counter: from 0xFFFFFFFE to 3 it gives 5.
  const uint32_t advance = counter - counter_;
  const int64_t elapsed = now - sampleTime_;
  rate_ = elapsed != 0 ? advance * 1000000.0 / static_cast<double>(elapsed) : 0.0;
  const uint32_t lastCounter = counter_;
  const uint32_t lastIdentity = identity_;
  counter_ = counter;
  identity_ = identity;
  sampleTime_ = now;
  // A standing counter means no clock even when the identity has changed, so it is tested first.
  if (counter == lastCounter) return 0;
  return identity == lastIdentity ? 1 : -1;
}

const char* QNTtlClockQuery::stateText(int result) {
  switch (result) {
    case -1: return "Multiple clocks";
    case 0: return "No clock";
    case 1: return "Good clock";
    default: return "Unknown";
  }
}

int QNTtlClockQuery::noteMaster(uint64_t value) {
  const uint32_t master = ntohl(word(1));
  for (int i = 0; i < masters_.count(); ++i) {
    if (masters_.at(i)->address == master) {
      // Through remove and insert, so that a copy sharing the list keeps its values.
      masters_.remove(i);
      masters_.insert({master, value}, i);
      return 0;
    }
  }
  masters_.add({master, value});
  return 1;
}

// New masters are appended and known ones keep their place, so the last entry is the newest.
uint32_t QNTtlClockQuery::newestMaster() const {
  const int n = masters_.count();
  return n > 0 ? masters_.at(n - 1)->address : 0;
}
