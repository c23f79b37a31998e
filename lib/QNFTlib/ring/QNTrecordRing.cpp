/*
 * Stores fixed-size records in one flat byte array, with next_ as the slot to write and count_ as
 * the number filled. Reading by age derives the oldest slot from these two, and saving goes
 * through the same reading. Loading takes over a new array only after a complete read.
 */
#include "QNFTlib/ring/QNTrecordRing.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "QNFTlib/ring/QNTringErrors.h"
#include "platform/board/Board.h"

namespace {

// A ring file is written by the ring itself; anything larger is not one.
constexpr long kMaxFileBytes = 64L * 1024 * 1024;

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

}  // namespace

QNTrecordRing::QNTrecordRing(int recordSize, int slots) { reset(recordSize, slots); }

void QNTrecordRing::reset(int recordSize, int slots) {
  data_.reset();
  slots_ = next_ = count_ = recordSize_ = 0;
  if (recordSize < 1) return;
  // The record size is kept even without slots, so that load() can still size the storage from a
  // file.
  recordSize_ = recordSize;
  if (slots >= 1) allocate(slots);
}

void QNTrecordRing::allocate(int slots) {
  data_.reset(slots > 0 ? new uint8_t[static_cast<size_t>(slots) * recordSize_] : nullptr);
  slots_ = slots;
  next_ = count_ = 0;
}

void QNTrecordRing::add(const void* record) {
  if (!data_ || record == nullptr) return;
  std::memcpy(data_.get() + static_cast<size_t>(next_) * recordSize_, record, recordSize_);
  next_ = next_ + 1 == slots_ ? 0 : next_ + 1;
  if (count_ < slots_) ++count_;
}

uint8_t* QNTrecordRing::at(int i) {
  if (i < 0 || i >= count_) return nullptr;
  // Until the ring is full, next_ equals count_, so the sum minus count_ is i again; once full,
  // next_ is the oldest slot. With 4 slots and 6 records added, next_ is 2: at(0) is slot 2 and
  // at(3) is slot 5 - 4 = 1.
  int slot = i + next_;
  if (slot >= count_) slot -= count_;
  return data_.get() + static_cast<size_t>(slot) * recordSize_;
}

int QNTrecordRing::save(const char* path) {
  if (path == nullptr || *path == 0) return kRingNoPath;
  const std::string target = platform::unitPath(path);
  const std::string temporary = target + ".tmp";
  File f(std::fopen(temporary.c_str(), "wbe"));
  if (!f) return kRingCannotCreate;
  bool written = true;
  for (int i = 0; i < count_ && written; ++i) {
    written = std::fwrite(at(i), recordSize_, 1, f.get()) == 1;
  }
  // The data must reach the disk before the rename, or a power cut could leave the final name on
  // incomplete contents.
  written = written && std::fflush(f.get()) == 0 && fsync(fileno(f.get())) == 0;
  // The close stands first so that it runs after a failed write too; release() keeps the deleter
  // from closing twice.
  written = std::fclose(f.release()) == 0 && written;
  if (!written) {
    unlink(temporary.c_str());
    return kRingWriteFailed;
  }
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    unlink(temporary.c_str());
    return kRingRenameFailed;
  }
  return 0;
}

bool QNTrecordRing::load(const char* path) {
  if (recordSize_ < 1) return false;
  const int oldSlots = slots_;
  if (path != nullptr && readFile(path)) return true;
  // The normal first start has no file yet: the ring stays usable, empty.
  allocate(oldSlots);
  return false;
}

bool QNTrecordRing::readFile(const char* path) {
  File f(std::fopen(platform::unitPath(path).c_str(), "rbe"));
  if (!f || std::fseek(f.get(), 0, SEEK_END) != 0) return false;
  const long n = std::ftell(f.get());
  if (n < 0 || n > kMaxFileBytes || n % recordSize_ != 0) return false;
  if (n == 0) {
    // A saved empty ring: keep its capacity, or no record could ever be added again.
    allocate(slots_);
    return true;
  }
  std::rewind(f.get());
  std::unique_ptr<uint8_t[]> records(new uint8_t[n]);
  if (std::fread(records.get(), 1, n, f.get()) != static_cast<size_t>(n)) return false;
  data_ = std::move(records);
  slots_ = count_ = static_cast<int>(n / recordSize_);
  // All slots are full with the oldest record in slot 0, so the next add() replaces that one.
  next_ = 0;
  return true;
}
