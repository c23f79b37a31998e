// The engine's save and restore of the configuration files around a full image.
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "QNFTlib/files/QNTfileSystem.h"
#include "QNFTlib/update/QNTupdateErrors.h"
#include "QNFTlib/update/QNTvknSwUpdate.h"
#include "platform/board/Board.h"

const char* const QNTvknSwUpdate::kConfigFiles[] = {
    "buddies.conf", "buddies2.conf", "history.conf",        "dovuvez.conf", "tlr.conf",
    "interfaces",   "resolv.conf",   "wpa_supplicant.conf", nullptr};

namespace {

constexpr mode_t kBackupMode = 0700;

QNTastr inDir(const char* dir, const char* name) {
  QNTastr path(dir);
  path += "/";
  path += name;
  return path;
}

// The backup folder as a real folder of its own, without a file in it. A symbolic link
// or anything else at its name is removed, not followed: a link planted there would
// otherwise receive the configuration, and its folder would be emptied.
int prepareBackupDir() {
  const std::string real = platform::unitPath(QNTvknSwUpdate::kBackupDir);
  struct stat st;
  if (lstat(real.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      if (QNTfileSystem().removeFiles(QNTastr(QNTvknSwUpdate::kBackupDir), false) != 0 ||
          chmod(real.c_str(), kBackupMode) != 0) {
        return QNNupdateError::kBackupClearFailed;
      }
      return 0;
    }
    if (unlink(real.c_str()) != 0) return QNNupdateError::kBackupClearFailed;
  } else if (errno != ENOENT) {
    return QNNupdateError::kBackupClearFailed;
  }
  // The mode is set again: the process's umask may have taken the owner's bits.
  if (mkdir(real.c_str(), kBackupMode) != 0 || chmod(real.c_str(), kBackupMode) != 0)
    return QNNupdateError::kBackupCreateFailed;
  return 0;
}

bool isRealDir(const char* unitPath) {
  struct stat st;
  return lstat(platform::unitPath(unitPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int QNTvknSwUpdate::saveConfig(const char* const* names) {
  errorText_.clear();
  if (names == nullptr || names[0] == nullptr) return QNNupdateError::kBadArgument;
  if (const int r = prepareBackupDir(); r != 0) return r;
  const QNTfileSystem files;
  int missing = 0;
  for (const char* const* name = names; *name != nullptr; ++name) {
    const QNTastr source = inDir(kConfigDir, *name);
    if (files.type(source) != 1) {
      ++missing;
      continue;
    }
    if (files.copy(source, inDir(kBackupDir, *name), &errorText_) != 0)
      return QNNupdateError::kCopyFailed;
  }
  return missing;
}

int QNTvknSwUpdate::restoreConfig() {
  errorText_.clear();
  if (!isRealDir(kBackupDir)) return QNNupdateError::kNoConfigBackup;
  const QNTfileSystem files;
  const QNTastr backup(kBackupDir);
  if (files.copyFiles(backup, QNTastr(kConfigDir), &errorText_) != 0)
    return QNNupdateError::kCopyFailed;
  // An entry that is no regular file keeps the folder; the files are gone all the same.
  (void)files.removeFiles(backup, true);
  return 0;
}
