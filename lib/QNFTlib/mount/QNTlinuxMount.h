// The mounted file systems as the mount table file "/etc/mtab" lists them, and mounting,
// remounting and unmounting (through the platform's mount control: the system's commands
// as argument lists on the unit, edits of the unit root's table on the simulated board).
// Also turns device names into device paths and splits a partition's device path into
// disk and partition number. Not a watcher: every query reads the table afresh.
#pragma once

#include "QNFTlib/containers/QNTlist2.h"
#include "QNFTlib/strings/QNTastr.h"

class QNTlinuxMount {
 public:
  static constexpr const char* kTablePath = "/etc/mtab";

  // One mounted file system.
  struct MI {
    QNTastr device;  // the table's file-system name, e.g. a device path
    QNTastr dir;     // the mount point
    bool readOnly;   // mounted with the option "ro"
  };

  // 1 when an entry's file-system name equals name, 2 when an entry's mount point does
  // (the first matching entry decides), 0 when none; -8149 null name, -8148.
  [[nodiscard]] int mountState(const char* name) const;
  // For the first entry of exactly this device and mount point: 1 read-only, 2 not;
  // 0 no such entry; -8149 a null argument, -8148.
  [[nodiscard]] int isReadOnly(const char* device, const char* dir) const;
  // 1 when the device is mounted (with wantWritable: mounted read-write) and dir holds
  // the mount point; 0 otherwise, dir then holding the last read-only mount point seen
  // or nothing. 0 also for an empty device and a missing table.
  int mountPointOf(const char* device, bool wantWritable, QNTastr& dir) const;
  // Every entry, or with a non-empty disk (a full device path such as /dev/mmcblk0)
  // only the partitions of that disk, in table order. 0 or -8148.
  int readTable(QNTlist2<MI>& list, const char* disk) const;
  // The number of mounted partitions of the disk; -8149 empty disk, -8148.
  [[nodiscard]] int mountedCount(const char* disk) const;
  // Whether the file status of the unit path can be read.
  static bool exists(const char* path);

  // 0, -8149 a missing name, -8147 the command failed.
  [[nodiscard]] int mount(const char* device, const char* dir, bool readWrite) const;
  [[nodiscard]] int remount(const char* dir, bool readWrite) const;
  // Flushes the file buffers first. Without verify: 0, or -8146 when the command failed.
  // With verify the table decides: 0 when name is no longer mounted, else -8146;
  // -8149 null name, -8148.
  [[nodiscard]] int umount(const char* name, bool verify) const;
  // Unmounts every mounted partition of the disk, then 0, -8146 when one stays mounted,
  // or the table's error.
  [[nodiscard]] int umountAll(const char* disk) const;

  // "/dev/" + name; the empty text for an empty name.
  static QNTastr devicePath(const QNTastrc& name);
  // "/dev/" + disk + ("p" when disk ends in a digit) + partition; the empty text for an
  // empty disk or a negative partition.
  static QNTastr partitionDevice(const QNTastrc& disk, int partition);
  // out := the name after "/dev/" without surrounding blanks and tabs: 0, -1 not under
  // "/dev/", -2 nothing left.
  static int deviceName(QNTastr& out, const QNTastrc& path);
  // The partition number 1..999 with disk := the disk's name; -1 not under "/dev/", -2
  // empty name, -3 all digits, -4 no number at the end, -5 number out of range, -6
  // nothing before the number.
  static int diskAndPartition(QNTastr& disk, const QNTastrc& path);
};
