/*
 * Works out which partition plays which role and carries out the file work around an update.
 * examine checks the partition numbers, compares the mount table with the four mount points,
 * settles the device and the executing bank, mounts what is missing and then reads the marker and
 * the versions; each step builds on the ones before. The results stay in members that the queries
 * and changes share. The bank in bootBank_ counts as primary, and the executing bank may be that
 * one or the other.
 */
#include "QNFTlib/update/QNTvknFlashLayout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "QNFTlib/containers/QNTlistIterC2.h"
#include "QNFTlib/files/QNTfileSystem.h"
#include "QNFTlib/files/QNTfileout.h"
#include "QNFTlib/mount/QNTlinuxMount.h"
#include "QNFTlib/update/QNTupdateErrors.h"
#include "QNFTlib/update/QNTvknSwUpdate.h"
#include "platform/board/Board.h"
#include "platform/command/CommandRunner.h"
#include "platform/system/SystemControl.h"

namespace {

constexpr const char* kMountPoints[QNTvknFlashLayout::kPartitionCount] = {
    QNTvknFlashLayout::kBootMount, QNTvknFlashLayout::kConfMount, QNTvknFlashLayout::kExecMount,
    QNTvknFlashLayout::kAltMount};
// Indices into kMountPoints and Mounted. The values 2 and 3 mean the executing and the alternate
// mount point here, while kBankA and kBankB, with the same values, mean fixed partitions.
constexpr int kMountedBoot = 0, kMountedConf = 1, kMountedExec = 2, kMountedAlt = 3;
constexpr int kMaxConfigVersionText = 64;

QNTastr joined(const char* a, const char* b) {
  QNTastr s(a);
  s.append(b);
  return s;
}

void syncDisks() { (void)platform::systemControl().syncDisks(); }

// One decimal number, blanks and line ends around it allowed: 0 or -5847.
int parseCount(const char* text, int64_t& value) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  // No digits leave end at text. "12\n" gives 12, while "12x" and "-1" are refused.
  if (end == text) return QNNupdateError::kMalformed;
  while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n') ++end;
  if (*end != '\0' || v < 0) return QNNupdateError::kMalformed;
  value = v;
  return 0;
}

}  // namespace

// What the mount table shows at the four mount points. The field last is the index matched last in
// table order, and stays -1 when none of them is mounted.
struct QNTvknFlashLayout::Mounted {
  QNTastr node[kPartitionCount];
  bool present[kPartitionCount] = {};
  int last = -1;
};

QNTastr QNTvknFlashLayout::bootFile(const char* name) { return joined(kBootMount, name); }

// "/flash/boot" and partition 3 give "/flash/boot/grub3.conf".
QNTastr QNTvknFlashLayout::grubFile(const char* dir, int32_t partition) {
  QNTastr s(dir);
  s.append("/grub");
  s.append(QNTastr::fromInt64(partition));
  s.append(".conf");
  return s;
}

int QNTvknFlashLayout::storePartitions(const int32_t* partitions) {
  if (partitions == nullptr) {
    errorText_ << "No partition numbers specified";
    return QNNupdateError::kBadArgument;
  }
  for (int i = 0; i < kPartitionCount; ++i) {
    partitions_[i] = partitions[i];
    if (partitions[i] < 1 || partitions[i] > 9) {
      errorText_ << "Partition number out-of-range";
      return QNNupdateError::kBadArgument;
    }
  }
  return 0;
}

int QNTvknFlashLayout::findDevice(const char* deviceName, const Mounted& m) {
  if (m.last < 0 && (deviceName == nullptr || *deviceName == '\0')) {
    errorText_ << "Nothing suitable mounted and no device name given";
    return QNNupdateError::kNothingMounted;
  }
  // A given name wins over the mounts; otherwise the disk is derived from the node in m.last,
  // which the check above has shown to be valid.
  if (deviceName != nullptr && *deviceName != '\0') {
    device_ = deviceName;
    return 0;
  }
  if (QNTlinuxMount::diskAndPartition(device_, m.node[m.last]) < 1) {
    errorText_ << "Invalid device name: " << m.node[m.last].text();
    return QNNupdateError::kBadDeviceName;
  }
  return 0;
}

// The mounts seen must belong to the layout; sets the executing bank when it is mounted.
int QNTvknFlashLayout::checkMounted(const Mounted& m, const QNTastr* dev) {
  auto foreign = [&](int partitionIndex, const QNTastr& node) {
    errorText_ << "Invalid device for partition " << partitions_[partitionIndex] << ": "
               << node.text();
    return QNNupdateError::kForeignDevice;
  };
  // Boot and configuration must each come from their own partition. The executing mount point
  // accepts either bank, and the one found there decides executingBank_.
  for (int i : {kMountedBoot, kMountedConf}) {
    if (m.present[i] && !m.node[i].equals(dev[i])) return foreign(i, m.node[i]);
  }
  if (m.present[kMountedExec]) {
    if (m.node[kMountedExec].equals(dev[kBankA])) {
      executingBank_ = kBankA;
    } else if (m.node[kMountedExec].equals(dev[kBankB])) {
      executingBank_ = kBankB;
    } else {
      return foreign(kBankA, m.node[kMountedExec]);
    }
  }
  const QNTastr& alt = m.node[kMountedAlt];
  if (m.present[kMountedAlt] && !alt.equals(dev[kBankA]) && !alt.equals(dev[kBankB]))
    return foreign(kBankB, alt);
  return 0;
}

int QNTvknFlashLayout::chooseExecBank(const Mounted& m, const QNTastr* dev, int execBank) {
  if (m.last >= 1) {
    if (const int r = checkMounted(m, dev); r < 0) return r;
    // checkMounted has just set executingBank_ from the mount, so the execBank argument is ignored
    // here, even when out of range.
    if (m.present[kMountedExec]) return 0;
  }
  if (execBank < 0) {
    errorText_ << "Must specify an execution bank index";
    return QNNupdateError::kNoExecBankIndex;
  }
  if (execBank != kBankA && execBank != kBankB) {
    errorText_ << "Execution bank index " << execBank << " out-of-range";
    return QNNupdateError::kBadArgument;
  }
  executingBank_ = execBank;
  return 0;
}

int QNTvknFlashLayout::mountMissing(const Mounted& m, const QNTastr* dev) {
  static constexpr const char* kWhat[] = {"boot", "config", "executing"};
  const QNTastr* nodes[] = {&dev[kBootIndex], &dev[kConfIndex], &dev[executingBank_]};
  const QNTlinuxMount mounts;
  // The first three indices line up in kWhat, nodes and kMountPoints. A failure returns at once
  // and leaves partitions mounted earlier in the loop mounted.
  for (int i = kMountedBoot; i <= kMountedExec; ++i) {
    if (m.present[i]) continue;
    if (const int r = mounts.mount(nodes[i]->text(), kMountPoints[i], i == kMountedConf); r < 0) {
      errorText_ << "Cannot mount " << kWhat[i] << " partition " << nodes[i]->text() << " -> "
                 << kMountPoints[i];
      return r;
    }
  }
  if (m.present[kMountedAlt]) return 0;
  const QNTfileSystem fs;
  if (fs.type(kAltMount) != 2) {
    if (const int r = fs.makeDir(kAltMount); r < 0) {
      errorText_ << "Could not create directory " << kAltMount;
      return r;
    }
  }
  // Without the alternate bank the unit still runs; its version just stays unknown.
  (void)mounts.mount(dev[executingBank_ == kBankA ? kBankB : kBankA].text(), kAltMount, false);
  return 0;
}

int QNTvknFlashLayout::examine(const char* deviceName, const int32_t* partitions, int execBank) {
  // Cleared first and set again only at the very end, so after an early return the methods that
  // test it give empty results or kNotReady.
  initialised_ = false;
  errorText_.clear();
  if (const int r = storePartitions(partitions); r < 0) return r;
  QNTlist2<QNTlinuxMount::MI> table;
  if (const int r = QNTlinuxMount().readTable(table, nullptr); r < 0) {
    errorText_ << "Cannot get list of mounted devices";
    return r;
  }
  Mounted m;
  for (QNTlistIterC2<QNTlinuxMount::MI> it(table); !it.atEnd(); it.next()) {
    for (int i = 0; i < kPartitionCount; ++i) {
      if (!it.get()->dir.equals(kMountPoints[i])) continue;
      // A later table entry for the same mount point overwrites an earlier one.
      m.node[i] = it.get()->device;
      m.present[i] = true;
      m.last = i;
    }
  }
  if (const int r = findDevice(deviceName, m); r < 0) return r;
  QNTastr dev[kPartitionCount];
  for (int i = 0; i < kPartitionCount; ++i)
    dev[i] = QNTlinuxMount::partitionDevice(device_, partitions_[i]);
  if (const int r = chooseExecBank(m, dev, execBank); r < 0) return r;
  if (const int r = mountMissing(m, dev); r < 0) return r;
  // The marker lies on the configuration partition, so this has to come after mountMissing. Its
  // presence alone means that bank B is the boot bank; the content is not read.
  FILE* marker =
      std::fopen(platform::unitPath(joined(kConfMount, kMarkerFile).text()).c_str(), "re");
  bootBank_ = marker != nullptr ? kBankB : kBankA;
  if (marker != nullptr) std::fclose(marker);
  executingVersion_.readBank(0);
  alternateVersion_.readBank(1);
  initialised_ = true;
  return 0;
}

int QNTvknFlashLayout::reexamine(int execBank) {
  if (!initialised_) return QNNupdateError::kNotReady;
  // examine assigns device_ and partitions_ while it still reads its arguments, so it gets copies
  // instead of pointers into these members. Passing the name also keeps the device from being
  // derived anew from the mounts.
  const QNTastr device = device_;
  const int32_t partitions[kPartitionCount] = {partitions_[0], partitions_[1], partitions_[2],
                                               partitions_[3]};
  return examine(device.text(), partitions, execBank);
}

// An even index asks for the primary bank, an odd one for the other. With bank 3 as boot bank and
// bank 2 executing, runningIsPrimary is false, so index 0 gives alternateVersion_ and index 1
// executingVersion_.
QNTvknSwVersion QNTvknFlashLayout::bankVersion(int i) const {
  if (!initialised_) return QNTvknSwVersion();
  const bool primary = (i & 1) == 0;
  const bool runningIsPrimary = executingBank_ == bootBank_;
  return primary == runningIsPrimary ? executingVersion_ : alternateVersion_;
}

bool QNTvknFlashLayout::hasBankVersion(int i) const {
  // bankVersion looks only at the lowest bit and would take 2 for 0, so other indices are refused
  // here.
  if (i < 0 || i > 1) return false;
  return bankVersion(i).kind != QNTvknSwVersion::kNone;
}

QNTastr QNTvknFlashLayout::bankDevice(int bank) const {
  if (!initialised_) return QNTastr();
  return QNTlinuxMount::partitionDevice(device_, partitions_[bank]);
}

QNTastr QNTvknFlashLayout::execBankDevice() const {
  return bankDevice(executingBank_ == kBankA ? kBankA : kBankB);
}

QNTastr QNTvknFlashLayout::altBankDevice() const {
  return bankDevice(executingBank_ == kBankA ? kBankB : kBankA);
}

QNTastr QNTvknFlashLayout::deviceNode() const {
  return initialised_ ? QNTlinuxMount::devicePath(device_) : QNTastr();
}

QNTastr QNTvknFlashLayout::targetFor(const QNTvknSwUpdate& engine) const {
  if (!initialised_) return QNTastr();
  // A full image covers the whole disk. A partition image goes to the bank that is not executing,
  // so the running software stays in place. Application files get a directory instead of a device.
  switch (engine.record().kind) {
    case QNTvknSwVersion::kFullImage: return deviceNode();
    case QNTvknSwVersion::kPartition: return altBankDevice();
    case QNTvknSwVersion::kAppFiles: return QNTastr(kAltMount);
    default: return QNTastr();
  }
}

bool QNTvknFlashLayout::allPartitionsPresent(const char* deviceName) const {
  const QNTastr disk = deviceName != nullptr && *deviceName != '\0' ? QNTastr(deviceName) : device_;
  if (disk.isEmpty()) return false;
  for (int32_t partition : partitions_) {
    if (!QNTlinuxMount::exists(QNTlinuxMount::partitionDevice(disk, partition).text()))
      return false;
  }
  return true;
}

bool QNTvknFlashLayout::imageHoldsPartitions(const QNTvknSwUpdate& engine) const {
  // Further partitions in the image do not matter; a single one of the four missing gives false.
  const std::vector<int>& listed = engine.imagePartitions();
  for (int32_t partition : partitions_) {
    if (std::find(listed.begin(), listed.end(), partition) == listed.end()) return false;
  }
  return true;
}

int QNTvknFlashLayout::swapBootBank(bool toOther) {
  if (!initialised_) return QNNupdateError::kNotReady;
  const bool same = executingBank_ == bootBank_;
  // toOther asks for a boot bank different from the executing one. Executing 2 and booting 2 with
  // toOther true goes on to the switch; executing 2 and booting 3 already fits, so nothing is
  // written.
  if (toOther != same) return 0;
  const std::string marker = platform::unitPath(joined(kConfMount, kMarkerFile).text());
  // The marker is created when leaving bank A and removed when returning to it, and bootBank_
  // changes only once that has succeeded. The active boot configuration is not touched here;
  // selectBootConfig switches it.
  if (bootBank_ == kBankA) {
    FILE* f = std::fopen(marker.c_str(), "we");
    if (f == nullptr || std::fclose(f) != 0) return QNNupdateError::kMarkerFailed;
    bootBank_ = kBankB;
  } else {
    if (std::remove(marker.c_str()) != 0) return QNNupdateError::kMarkerFailed;
    bootBank_ = kBankA;
  }
  return 0;
}

int QNTvknFlashLayout::bootConfigState() {
  bootConfigVersion_ = -1;
  FILE* f = std::fopen(platform::unitPath(bootFile(kConfigVersionFile).text()).c_str(), "re");
  if (f == nullptr) return QNNupdateError::kCannotOpen;
  char text[kMaxConfigVersionText + 1] = {};
  const size_t n = std::fread(text, 1, kMaxConfigVersionText, f);
  std::fclose(f);
  text[n] = '\0';
  int64_t value = 0;
  // A read that fills all 64 characters may have cut the text, so it counts as malformed. A number
  // too large for strtoll comes back as its maximum and fails the INT32_MAX test.
  if (n == kMaxConfigVersionText || parseCount(text, value) < 0 || value > INT32_MAX)
    return QNNupdateError::kMalformed;
  bootConfigVersion_ = static_cast<int32_t>(value);
  // A stored 0 is reported as 1, and a positive number as 0; the number itself is in
  // bootConfigVersion_, which stays -1 after a failure.
  return value == 0 ? 1 : 0;
}

int QNTvknFlashLayout::selectBootConfig(int which, bool remountReadOnly) {
  errorText_.clear();
  if (!initialised_) return QNNupdateError::kNotReady;
  const QNTlinuxMount mounts;
  if (mounts.remount(kBootMount, true) < 0) return QNNupdateError::kRemountFailed;
  const bool primary = (which & 1) == 0;
  // Like in bankVersion, an even value means the boot bank. With boot bank 3 and which 1, both
  // sides are false, so bankA is true and bank A's file is taken.
  const bool bankA = primary == (bootBank_ == kBankA);
  const int32_t n = partitions_[bankA ? kBankA : kBankB];
  const QNTfileSystem fs;
  // The copy goes to a temporary name first, so a copy that fails midway leaves the active
  // configuration as it was.
  if (fs.copy(grubFile(kBootMount, n), bootFile(kTempConfig), &errorText_) < 0)
    return QNNupdateError::kCopyFailed;
  if (fs.rename(bootFile(kTempConfig), bootFile(kActiveConfig)) < 0)
    return QNNupdateError::kBootRenameFailed;
  syncDisks();
  if (remountReadOnly && mounts.remount(kBootMount, false) < 0)
    return QNNupdateError::kRemountFailed;
  return 0;
}

int QNTvknFlashLayout::installBootConfig() {
  if (!initialised_) return QNNupdateError::kNotReady;
  const QNTlinuxMount mounts;
  if (mounts.remount(kBootMount, true) < 0) return QNNupdateError::kRemountFailed;
  const QNTfileSystem fs;
  // The running software carries its own boot files: for partition 3,
  // "/flash/dovuvez/boot/grub3.conf" is copied to "/flash/boot/grub3.conf".
  const QNTastr carried = joined(kExecMount, "/boot");
  for (int bank : {kBankA, kBankB}) {
    if (fs.copy(grubFile(carried.text(), partitions_[bank]),
                grubFile(kBootMount, partitions_[bank]), &errorText_) < 0) {
      return QNNupdateError::kCopyFailed;
    }
  }
  // Both values lead to the executing bank's configuration: 0 when it is the boot bank, 1 when it
  // is the other. Passing false keeps the boot partition writable for the version file below.
  if (const int r = selectBootConfig(executingBank_ != bootBank_ ? 1 : 0, false); r < 0) return r;
  {
    // The inner scope ends the life of out before the final remount, since Linux refuses to make a
    // file system read-only while a file on it is open for writing.
    QNTfileout out;
    if (out.open(bootFile(kConfigVersionFile).text(), 0) != 0) return QNNupdateError::kCannotOpen;
    // The generation of the files installed from the running software.
    if (out.puts("1\n") < 0) return QNNupdateError::kWriteFailed;
  }
  syncDisks();
  syncDisks();
  return mounts.remount(kBootMount, false) < 0 ? QNNupdateError::kRemountFailed : 0;
}

int QNTvknFlashLayout::writeAltVersion(const QNTvknSwUpdate& engine) {
  if (!initialised_ || engine.record().kind == QNTvknSwVersion::kNone)
    return QNNupdateError::kNotReady;
  const QNTlinuxMount mounts;
  if (mounts.remount(kAltMount, true) < 0) return QNNupdateError::kRemountFailed;
  if (const int r = engine.record().writeFile(kAltMount); r < 0) return r;
  if (mounts.remount(kAltMount, false) < 0) return QNNupdateError::kRemountFailed;
  // Taken over only after the file is written and the remount has succeeded, so the queries keep
  // the earlier record after a failure.
  alternateVersion_ = engine.record();
  return 0;
}

int QNTvknFlashLayout::withdrawAltVersion() {
  if (!initialised_) return QNNupdateError::kNotReady;
  const QNTlinuxMount mounts;
  if (mounts.remount(kAltMount, true) < 0) return QNNupdateError::kRemountFailed;
  QNTastr file = joined(kAltMount, "/");
  file.append(QNTvknSwVersion::kFileName);
  const QNTfileSystem fs;
  // The result is held back so that a failed removal also passes through the sync and the remount.
  // If the remount fails too, its code is the one returned.
  const int removed = fs.type(file) == 0 ? 0 : fs.remove(file);
  syncDisks();
  if (mounts.remount(kAltMount, false) < 0) return QNNupdateError::kRemountFailed;
  if (removed < 0) return removed;
  alternateVersion_ = QNTvknSwVersion();
  return 0;
}

int QNTvknFlashLayout::unmountAll() {
  if (!initialised_) return QNNupdateError::kNotReady;
  // initialised_ and the stored banks and versions stay as they are, so the queries go on
  // answering from the last examine.
  return QNTlinuxMount().umountAll(deviceNode().text());
}

// Does not depend on initialised_, so a reboot can also be requested after examine has failed.
void QNTvknFlashLayout::reboot(int seconds) {
  errorText_.clear();
  (void)platform::systemControl().rebootAfter(seconds);
}
