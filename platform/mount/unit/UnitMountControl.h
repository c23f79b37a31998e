// The unit's mounts: the system's mount and umount commands as argument lists.
#pragma once

#include "platform/mount/MountControl.h"

namespace platform {

class UnitMountControl : public MountControl {
 public:
  int mount(const std::string& device, const std::string& dir, bool readWrite) override;
  int remount(const std::string& dir, bool readWrite) override;
  int umount(const std::string& name) override;
};

}  // namespace platform
