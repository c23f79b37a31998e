#include "platform/blockdev/sim/SimBlockDevices.h"

#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/base/UniqueFd.h"
#include "platform/blockdev/sim/SimPartitionTable.h"
#include "platform/board/Board.h"

namespace platform {
namespace {

constexpr size_t kCopyChunk = 1 << 20;

bool isWholeDevice(const std::string& device) {
  return !device.empty() && std::isalpha(static_cast<unsigned char>(device.back())) != 0;
}

// The partition's number when name is the device's name followed by digits only, else 0.
int partitionNumber(const std::string& name, const std::string& deviceName) {
  if (name.size() <= deviceName.size() || name.compare(0, deviceName.size(), deviceName) != 0)
    return 0;
  int number = 0;
  for (size_t i = deviceName.size(); i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i])) || number > 1000) return 0;
    number = number * 10 + (name[i] - '0');
  }
  return number;
}

bool allZero(const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] != 0) return false;
  }
  return true;
}

// The bytes [start, start + length) of from as the whole of to; runs of zero bytes stay
// holes, as the images of a fresh flash are mostly empty.
bool copyRange(int from, int to, uint64_t start, uint64_t length) {
  std::vector<char> buffer(kCopyChunk);
  const auto total = static_cast<off_t>(length);
  off_t at = 0;
  while (length > 0) {
    const size_t want = length < kCopyChunk ? static_cast<size_t>(length) : kCopyChunk;
    const ssize_t got = pread(from, buffer.data(), want, static_cast<off_t>(start));
    if (got <= 0) return false;
    const auto n = static_cast<size_t>(got);
    if (!allZero(buffer.data(), n)) {
      for (size_t done = 0; done < n;) {
        const ssize_t w = pwrite(to, buffer.data() + done, n - done, at + static_cast<off_t>(done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
      }
    }
    at += got;
    start += n;
    length -= n;
  }
  return ftruncate(to, total) == 0;
}

// The partition's image file written anew from the device's bytes; a link or anything
// else at its name is replaced, never followed.
void writePartition(int device, const std::string& path, const SimPartition& p) {
  const std::string temporary = path + ".reread";
  (void)unlink(unitPath(temporary).c_str());
  UniqueFd out(openUnitFile(temporary, O_WRONLY | O_CREAT | O_EXCL, 0600));
  if (!out) return;
  const bool copied = copyRange(device, out.get(), p.start, p.length);
  out.reset();
  if (!copied || rename(unitPath(temporary).c_str(), unitPath(path).c_str()) != 0)
    (void)unlink(unitPath(temporary).c_str());
}

// Removes the device's partition files whose numbers the table no longer lists.
void removeStale(const std::string& device, const std::set<int>& listed) {
  const size_t slash = device.rfind('/');
  const std::string dir = device.substr(0, slash + 1);
  const std::string name = device.substr(slash + 1);
  DIR* d = opendir(unitPath(dir).c_str());
  if (d == nullptr) return;
  std::vector<std::string> stale;
  while (dirent* e = readdir(d)) {
    const int number = partitionNumber(e->d_name, name);
    if (number > 0 && listed.count(number) == 0) stale.emplace_back(e->d_name);
  }
  closedir(d);
  for (const std::string& entry : stale) (void)unlink(unitPath(dir + entry).c_str());
}

}  // namespace

int SimBlockDevices::open(const std::string& device, bool writable) {
  // A device path that does not resolve under a unit root would be the machine's own.
  if (unitRoot().empty() || device.empty() || device.front() != '/') return -EPERM;
  const std::string image = unitPath(device);
  UniqueFd fd(::open(image.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW));
  if (!fd) return -errno;
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -EPERM;
  return fd.release();
}

PartitionReread SimBlockDevices::rereadPartitions(const std::string& device) {
  const UniqueFd fd(open(device, false));
  if (!fd) return PartitionReread::cannotOpen;
  recordAction("blockdev --rereadpt " + device);
  if (!isWholeDevice(device)) return PartitionReread::done;
  struct stat st;
  if (fstat(fd.get(), &st) != 0) return PartitionReread::done;
  const std::vector<SimPartition> table =
      readSimPartitionTable(fd.get(), static_cast<uint64_t>(st.st_size));
  const std::string whole = normalisePath(device);
  std::set<int> listed;
  for (const SimPartition& p : table) {
    listed.insert(p.number);
    writePartition(fd.get(), whole + std::to_string(p.number), p);
  }
  removeStale(whole, listed);
  return PartitionReread::done;
}

}  // namespace platform
