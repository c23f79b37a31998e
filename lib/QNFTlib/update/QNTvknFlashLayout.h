// The unit's flash: one device with a boot partition, a configuration partition and two
// software banks, one executing and one alternate. Finds the layout from the mount
// table, mounts what is missing at the fixed mount points, reads both banks' version
// records and offers what an update needs around the programming: the devices to
// program, the primary-bank marker, the boot loader's configuration files, the version
// file of a freshly programmed bank and a delayed reboot. Not a watcher of the mount
// table: examine() again after anything has been unmounted.
#pragma once

#include <cstdint>

#include "QNFTlib/print/QNTastrs.h"
#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/update/QNTvknSwVersion.h"

class QNTvknSwUpdate;

class QNTvknFlashLayout {
 public:
  static constexpr const char* kBootMount = "/flash/boot";
  static constexpr const char* kConfMount = "/flash/conf";
  static constexpr const char* kExecMount = "/flash/dovuvez";
  static constexpr const char* kAltMount = "/flash/alt";
  static constexpr const char* kMarkerFile = "/BANK_SWAPPED";
  static constexpr const char* kActiveConfig = "/grub.conf";
  static constexpr const char* kTempConfig = "/grub.temp";
  static constexpr const char* kConfigVersionFile = "/grub.version";
  static constexpr int kPartitionCount = 4;
  static constexpr int kBootIndex = 0, kConfIndex = 1, kBankA = 2, kBankB = 3;

  QNTvknFlashLayout() = default;
  QNTvknFlashLayout(const QNTvknFlashLayout&) = delete;
  QNTvknFlashLayout& operator=(const QNTvknFlashLayout&) = delete;

  // deviceName may be empty (taken from the mount table); partitions holds four numbers
  // 1..9 (boot, configuration, bank 2, bank 3); execBank is 2, 3 or negative (then it
  // must follow from the mounts). 0 or a negative code with the error text set.
  int examine(const char* deviceName, const int32_t* partitions, int execBank);
  [[nodiscard]] int reexamine(int execBank);

  // Queries: empty results while not initialised.
  QNTvknSwVersion bankVersion(int i) const;
  bool hasBankVersion(int i) const;
  QNTastr execBankDevice() const;
  QNTastr altBankDevice() const;
  QNTastr deviceNode() const;
  QNTastr targetFor(const QNTvknSwUpdate& engine) const;
  bool allPartitionsPresent(const char* deviceName) const;
  // Whether the partition table of the engine's image lists the layout's four partitions.
  bool imageHoldsPartitions(const QNTvknSwUpdate& engine) const;
  static const char* bootMountPoint() { return kBootMount; }
  static const char* confMountPoint() { return kConfMount; }
  static const char* execMountPoint() { return kExecMount; }
  static const char* altMountPoint() { return kAltMount; }

  // Changes: -5840 while not initialised.
  [[nodiscard]] int swapBootBank(bool toOther);
  [[nodiscard]] int bootConfigState();
  [[nodiscard]] int installBootConfig();
  [[nodiscard]] int selectBootConfig(int which, bool remountReadOnly);
  [[nodiscard]] int writeAltVersion(const QNTvknSwUpdate& engine);
  // Removes the alternate bank's version file before the bank is programmed, so that a
  // bank left half-written holds no software: 0, -5840, -5838, or the removal's code.
  [[nodiscard]] int withdrawAltVersion();
  [[nodiscard]] int unmountAll();
  // Reboots after the delay, beeping twice on the console, from a detached command.
  void reboot(int seconds);

  bool initialised() const { return initialised_; }
  const QNTastr& device() const { return device_; }
  int32_t partition(int index) const { return partitions_[index]; }
  int32_t executingBank() const { return executingBank_; }
  int32_t bootBank() const { return bootBank_; }
  const QNTvknSwVersion& executingVersion() const { return executingVersion_; }
  const QNTvknSwVersion& alternateVersion() const { return alternateVersion_; }
  const QNTastrs& errorText() const { return errorText_; }
  int32_t bootConfigVersion() const { return bootConfigVersion_; }

 private:
  struct Mounted;

  [[nodiscard]] int storePartitions(const int32_t* partitions);
  [[nodiscard]] int findDevice(const char* deviceName, const Mounted& m);
  [[nodiscard]] int checkMounted(const Mounted& m, const QNTastr* dev);
  [[nodiscard]] int chooseExecBank(const Mounted& m, const QNTastr* dev, int execBank);
  int mountMissing(const Mounted& m, const QNTastr* dev);
  QNTastr bankDevice(int bank) const;
  static QNTastr bootFile(const char* name);
  static QNTastr grubFile(const char* dir, int32_t partition);

  bool initialised_ = false;
  QNTastr device_;
  int32_t partitions_[kPartitionCount] = {};
  int32_t executingBank_ = kBankA;
  int32_t bootBank_ = kBankA;
  QNTvknSwVersion executingVersion_;
  QNTvknSwVersion alternateVersion_;
  QNTastrs errorText_;
  int32_t bootConfigVersion_ = -1;
};
