// Mounting, remounting and unmounting file systems.
//
// On the unit the system's "mount" and "umount" commands run as argument lists, their
// output discarded in the child, and their exit status is reported. On the simulated
// board nothing is mounted: the unit's mount table file "/etc/mtab" under the unit root
// is edited instead, so that the partitions (image files under "/dev" of the root) appear
// mounted on their directories under the root, and each action is recorded in the action
// log ("mount /dev/sda5 /flash/dovuvez ro", "mount /flash/alt remount rw",
// "umount /dev/sda6"). Not for reading the mount table: that is QNTlinuxMount's.
#pragma once

#include <string>

namespace platform {

// The unit path of the mount table that the simulated board keeps.
inline constexpr const char* kMountTablePath = "/etc/mtab";

class MountControl {
 public:
  virtual ~MountControl() = default;
  // Each returns 0, the command's non-zero exit status, or -1 when it could not run.
  [[nodiscard]] virtual int mount(const std::string& device, const std::string& dir,
                                  bool readWrite) = 0;
  [[nodiscard]] virtual int remount(const std::string& dir, bool readWrite) = 0;
  // name: a device or a mount point.
  [[nodiscard]] virtual int umount(const std::string& name) = 0;
};

MountControl& mountControl();

}  // namespace platform
