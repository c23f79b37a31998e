/*
 * Answers questions about mounted file systems by walking the mount table, and changes mounts
 * through the platform's mount control. The queries share walkTable, which hands each entry to a
 * small function that says whether to go on. No table contents are kept between calls, so an
 * unmount is checked by reading the table again. The device-name functions work on text alone and
 * let readTable pick out the partitions of one disk.
 */
#include "QNFTlib/mount/QNTlinuxMount.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <mntent.h>
#include <string>
#include <sys/stat.h>

#include "QNFTlib/containers/QNTlistIterC2.h"
#include "QNFTlib/mount/QNTmountErrors.h"
#include "platform/board/Board.h"
#include "platform/mount/MountControl.h"
#include "platform/system/SystemControl.h"

namespace {

constexpr char kDevPrefix[] = "/dev/";
// Must stay the length of kDevPrefix: it serves both for the comparison and for skipping the
// prefix.
constexpr int kDevPrefixLength = 5;
constexpr int kMaxPartition = 999;

bool isEmpty(const char* s) { return s == nullptr || *s == '\0'; }

// Calls visit for each entry in table order until it returns false. 0, or -8148.
int walkTable(const std::function<bool(const mntent&)>& visit) {
  FILE* table = setmntent(platform::unitPath(QNTlinuxMount::kTablePath).c_str(), "r");
  if (table == nullptr) return QNNmountError::kNoTable;
  mntent entry;
  char strings[4096];
  // The texts of entry lie in strings and are overwritten by the next line, so visit must not keep
  // pointers to them.
  while (getmntent_r(table, &entry, strings, sizeof strings) != nullptr) {
    if (!visit(entry)) break;
  }
  endmntent(table);
  return 0;
}

// A whole option, so that "errors=remount-ro" does not make a file system read-only.
bool isReadOnlyEntry(const mntent& e) { return hasmntopt(&e, "ro") != nullptr; }

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The text after "/dev/" without surrounding blanks and tabs; false when path is not
// under "/dev/".
bool nameAfterDev(const QNTastrc& path, std::string& name) {
  if (std::strncmp(path.text(), kDevPrefix, kDevPrefixLength) != 0) return false;
  name = path.text() + kDevPrefixLength;
  // Only the ends are trimmed; a name of nothing but blanks becomes empty, which the callers
  // report as -2.
  size_t from = 0;
  while (from < name.size() && isBlankOrTab(name[from])) ++from;
  size_t to = name.size();
  while (to > from && isBlankOrTab(name[to - 1])) --to;
  name = name.substr(from, to - from);
  return true;
}

// "/dev/mmcblk0p1" belongs to "/dev/mmcblk0". An entry for the whole disk has no partition number
// or one out of range, and is not counted.
bool isPartitionOf(const char* device, const char* disk) {
  QNTastr name;
  if (QNTlinuxMount::diskAndPartition(name, device) < 1) return false;
  return QNTlinuxMount::devicePath(name).equals(disk);
}

void syncDisks() { (void)platform::systemControl().syncDisks(); }

}  // namespace

int QNTlinuxMount::mountState(const char* name) const {
  if (name == nullptr) return QNNmountError::kNoName;
  int state = 0;
  // Within one entry the file-system name is tested before the mount point, so an entry where both
  // are equal gives 1.
  const int r = walkTable([&](const mntent& e) {
    if (std::strcmp(e.mnt_fsname, name) == 0)
      state = 1;
    else if (std::strcmp(e.mnt_dir, name) == 0)
      state = 2;
    return state == 0;
  });
  return r < 0 ? r : state;
}

int QNTlinuxMount::isReadOnly(const char* device, const char* dir) const {
  if (device == nullptr || dir == nullptr) return QNNmountError::kNoName;
  int state = 0;
  const int r = walkTable([&](const mntent& e) {
    // Both must match in the same entry, as a device can be mounted in several places with
    // different options.
    if (std::strcmp(e.mnt_fsname, device) != 0 || std::strcmp(e.mnt_dir, dir) != 0) return true;
    state = isReadOnlyEntry(e) ? 1 : 2;
    return false;
  });
  return r < 0 ? r : state;
}

int QNTlinuxMount::mountPointOf(const char* device, bool wantWritable, QNTastr& dir) const {
  dir.clear();
  if (isEmpty(device)) return 0;
  int found = 0;
  // With wantWritable, a device mounted read-only at /a and then read-write at /b gives 1 and /b:
  // the first match sets dir, but the walk goes on. A table error needs no handling here, since
  // found is then still 0.
  walkTable([&](const mntent& e) {
    if (std::strcmp(e.mnt_fsname, device) != 0) return true;
    dir = e.mnt_dir;
    if (!wantWritable || !isReadOnlyEntry(e)) found = 1;
    return found == 0;
  });
  return found;
}

int QNTlinuxMount::readTable(QNTlist2<MI>& list, const char* disk) const {
  // Emptied before the walk, so old entries do not survive even when the table cannot be opened.
  list = QNTlist2<MI>();
  return walkTable([&](const mntent& e) {
    if (isEmpty(disk) || isPartitionOf(e.mnt_fsname, disk)) {
      list.add(MI{QNTastr(e.mnt_fsname), QNTastr(e.mnt_dir), isReadOnlyEntry(e)});
    }
    return true;
  });
}

int QNTlinuxMount::mountedCount(const char* disk) const {
  // Refused here because readTable would take an empty disk to mean every entry.
  if (isEmpty(disk)) return QNNmountError::kNoName;
  QNTlist2<MI> list;
  const int r = readTable(list, disk);
  return r < 0 ? r : list.count();
}

bool QNTlinuxMount::exists(const char* path) {
  struct stat st;
  return !isEmpty(path) && stat(platform::unitPath(path).c_str(), &st) == 0;
}

int QNTlinuxMount::mount(const char* device, const char* dir, bool readWrite) const {
  if (isEmpty(device) || isEmpty(dir)) return QNNmountError::kNoName;
  return platform::mountControl().mount(device, dir, readWrite) == 0 ? 0
                                                                     : QNNmountError::kMountFailed;
}

int QNTlinuxMount::remount(const char* dir, bool readWrite) const {
  if (isEmpty(dir)) return QNNmountError::kNoName;
  return platform::mountControl().remount(dir, readWrite) == 0 ? 0 : QNNmountError::kMountFailed;
}

int QNTlinuxMount::umount(const char* name, bool verify) const {
  if (isEmpty(name)) return QNNmountError::kNoName;
  syncDisks();
  // With verify, the command's status is ignored and only the table counts. A failed command for
  // something that was not mounted therefore still gives 0.
  const int status = platform::mountControl().umount(name);
  if (!verify) return status == 0 ? 0 : QNNmountError::kStillMounted;
  const int state = mountState(name);
  if (state < 0) return state;
  return state == 0 ? 0 : QNNmountError::kStillMounted;
}

int QNTlinuxMount::umountAll(const char* disk) const {
  QNTlist2<MI> list;
  int r = readTable(list, disk);
  if (r < 0) return r;
  // The walk uses the list read beforehand, so the table may change with each unmount. Single
  // failures are passed over, because the second reading shows what is still mounted.
  for (QNTlistIterC2<MI> it(list); !it.atEnd(); it.next()) {
    syncDisks();
    (void)platform::mountControl().umount(it.get()->device.text());
  }
  r = readTable(list, disk);
  if (r < 0) return r;
  return list.count() == 0 ? 0 : QNNmountError::kStillMounted;
}

QNTastr QNTlinuxMount::devicePath(const QNTastrc& name) {
  if (name.isEmpty()) return QNTastr();
  QNTastr path(kDevPrefix);
  path.append(name);
  return path;
}

QNTastr QNTlinuxMount::partitionDevice(const QNTastrc& disk, int partition) {
  if (disk.isEmpty() || partition < 0) return QNTastr();
  QNTastr path = devicePath(disk);
  // The "p" keeps the disk's own digit apart from the partition number: "mmcblk0" and 1 give
  // "/dev/mmcblk0p1", while "sda" and 1 give "/dev/sda1".
  if (isDigit(disk.text()[disk.length() - 1])) path.appendChar('p');
  path.append(QNTastr::fromInt64(partition));
  return path;
}

int QNTlinuxMount::deviceName(QNTastr& out, const QNTastrc& path) {
  out.clear();
  std::string name;
  if (!nameAfterDev(path, name)) return -1;
  if (name.empty()) return -2;
  out = name.c_str();
  return 0;
}

// Splits from the end: "/dev/mmcblk0p2" loses its prefix, the trailing digits give 2, and the rest
// "mmcblk0p" drops its "p" to leave "mmcblk0". On an error disk is left empty.
int QNTlinuxMount::diskAndPartition(QNTastr& disk, const QNTastrc& path) {
  disk.clear();
  std::string name;
  if (!nameAfterDev(path, name)) return -1;
  if (name.empty()) return -2;
  size_t lastOther = name.size();
  while (lastOther > 0 && isDigit(name[lastOther - 1])) --lastOther;
  if (lastOther == 0) return -3;
  const std::string digits = name.substr(lastOther);
  int64_t number = 0;
  if (digits.empty() || QNTastrc(digits.c_str()).toInt64(&number, 10) != 0) return -4;
  // "/dev/mmcblk0" ends here with -5, since its trailing digit reads as partition 0.
  if (number < 1 || number > kMaxPartition) return -5;
  std::string rest = name.substr(0, lastOther);
  if (rest.empty()) return -6;
  // The "p" is a separator only after a digit: "sdp1" keeps the disk name "sdp".
  if (rest.size() >= 3 && rest.back() == 'p' && isDigit(rest[rest.size() - 2])) rest.pop_back();
  disk = rest.c_str();
  return static_cast<int>(number);
}
