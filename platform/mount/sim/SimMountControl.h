// The simulated board's mounts: entries of the mount table file under the unit root.
//
// A mount needs the device's image file and the mount point's directory under the root
// and fails (status 32, like mount) when they are missing or the pair is already
// mounted. A remount or unmount fails (32) for what is not mounted, and an unmount also
// for a device or mount point listed in the busy file "/var/lib/simboard/busy-mounts"
// (one name a line), which stands in for a file system that is in use.
#pragma once

#include "platform/mount/MountControl.h"

namespace platform {

inline constexpr const char* kSimBusyMountsPath = "/var/lib/simboard/busy-mounts";

class SimMountControl : public MountControl {
 public:
  static constexpr int kFailureStatus = 32;

  int mount(const std::string& device, const std::string& dir, bool readWrite) override;
  int remount(const std::string& dir, bool readWrite) override;
  int umount(const std::string& name) override;
};

}  // namespace platform
