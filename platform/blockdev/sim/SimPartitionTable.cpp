#include "platform/blockdev/sim/SimPartitionTable.h"

#include <array>
#include <set>
#include <unistd.h>

namespace platform {
namespace {

constexpr size_t kTableOffset = 446;
constexpr size_t kEntrySize = 16;
constexpr int kPrimaryEntries = 4;
// More logical partitions than any flash layout holds: beyond this the chain is damaged.
constexpr int kMaxLogical = 60;

struct Entry {
  uint8_t type = 0;
  uint64_t firstSector = 0;  // relative, as the record holds it
  uint64_t sectors = 0;
};

using Sector = std::array<uint8_t, kSimSectorSize>;

uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool isExtended(uint8_t type) { return type == 0x05 || type == 0x0f || type == 0x85; }

// The four entries of the boot record at the sector; false without its signature.
bool readRecord(const SimSectorReader& read, uint64_t sector,
                std::array<Entry, kPrimaryEntries>& entries) {
  Sector bytes;
  if (!read(sector, bytes.data())) return false;
  if (bytes[510] != 0x55 || bytes[511] != 0xaa) return false;
  for (int i = 0; i < kPrimaryEntries; ++i) {
    const uint8_t* e = bytes.data() + kTableOffset + i * kEntrySize;
    entries[i] = {e[4], le32(e + 8), le32(e + 12)};
  }
  return true;
}

// Whether [first, first + count) lies inside [low, high).
bool inside(uint64_t first, uint64_t count, uint64_t low, uint64_t high) {
  return first >= low && count <= high - first && first + count <= high;
}

// Walks the chain of the extended partition [extStart, extEnd) in sectors.
bool readLogical(const SimSectorReader& read, uint64_t extStart, uint64_t extEnd,
                 std::vector<SimPartition>& out) {
  std::set<uint64_t> visited;
  uint64_t record = extStart;
  int number = 5;
  while (true) {
    if (!visited.insert(record).second || visited.size() > kMaxLogical) return false;
    std::array<Entry, kPrimaryEntries> entries;
    if (!readRecord(read, record, entries)) return false;
    uint64_t next = 0;
    for (const Entry& e : entries) {
      if (e.type == 0 || e.sectors == 0) continue;
      if (isExtended(e.type)) {
        // The link to the next record counts from the extended partition's start.
        if (next != 0 || !inside(extStart + e.firstSector, 1, extStart, extEnd)) return false;
        next = extStart + e.firstSector;
        continue;
      }
      // The data entry counts from its own record.
      const uint64_t first = record + e.firstSector;
      if (!inside(first, e.sectors, record + 1, extEnd)) return false;
      out.push_back({number++, first * kSimSectorSize, e.sectors * kSimSectorSize});
    }
    if (next == 0) return true;
    record = next;
  }
}

}  // namespace

std::vector<SimPartition> readSimPartitionTable(int fd, uint64_t deviceSize) {
  return readSimPartitionTable(
      [fd](uint64_t sector, uint8_t* bytes) {
        const auto offset = static_cast<off_t>(sector * kSimSectorSize);
        return pread(fd, bytes, kSimSectorSize, offset) == static_cast<ssize_t>(kSimSectorSize);
      },
      deviceSize);
}

std::vector<SimPartition> readSimPartitionTable(const SimSectorReader& readSector,
                                                uint64_t deviceSize) {
  const uint64_t deviceSectors = deviceSize / kSimSectorSize;
  std::array<Entry, kPrimaryEntries> entries;
  if (!readRecord(readSector, 0, entries)) return {};
  std::vector<SimPartition> primaries;
  std::vector<SimPartition> logical;
  bool extendedSeen = false;
  for (int i = 0; i < kPrimaryEntries; ++i) {
    const Entry& e = entries[i];
    if (e.type == 0 || e.sectors == 0) continue;
    if (!inside(e.firstSector, e.sectors, 1, deviceSectors)) return {};
    primaries.push_back({i + 1, e.firstSector * kSimSectorSize, e.sectors * kSimSectorSize});
    if (!isExtended(e.type)) continue;
    // As the kernel: only the first extended partition holds logical ones.
    if (extendedSeen) continue;
    extendedSeen = true;
    if (!readLogical(readSector, e.firstSector, e.firstSector + e.sectors, logical)) return {};
  }
  primaries.insert(primaries.end(), logical.begin(), logical.end());
  return primaries;
}

}  // namespace platform
