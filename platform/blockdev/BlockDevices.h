// Opening flash devices and partitions for programming, and asking the kernel to re-read
// a device's partition table.
//
// On the unit these are the real block devices. On the simulated board a device path
// names an image file under the unit root ("/dev/sda6" is <root>/dev/sda6); anything
// that is not a regular file there (a real block or character device above all) is
// refused, and the re-read is recorded in the action log ("blockdev --rereadpt /dev/sda").
// The re-read of a whole device ("/dev/sda") reads the partition table in its image and,
// as the kernel makes the partitions' devices, writes each listed partition's bytes to
// its own image file ("/dev/sda5") and removes the files of partitions no longer listed.
// Not for ordinary files: those go through the files module.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class PartitionReread { done, cannotOpen, refused };

class BlockDevices {
 public:
  virtual ~BlockDevices() = default;
  // An open descriptor (the caller closes it), or -errno.
  [[nodiscard]] virtual int open(const std::string& device, bool writable) = 0;
  [[nodiscard]] virtual PartitionReread rereadPartitions(const std::string& device) = 0;
};

BlockDevices& blockDevices();

// The numbers of the partitions that the partition table of an image of imageSize bytes
// lists, read as a re-read reads a device's table (a damaged table lists none).
// readSector gives the 512 bytes of one sector of the image: false when it has none.
constexpr uint64_t kPartitionSectorSize = 512;
std::vector<int> imagePartitionNumbers(
    const std::function<bool(uint64_t sector, uint8_t* bytes)>& readSector, uint64_t imageSize);

}  // namespace platform
