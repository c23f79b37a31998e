/*
 * Members are first only noted in a list, and write then does all the work: it checks the names,
 * creates the archive, writes the members in the order they were added and closes it. A member
 * with a data pointer is stored from memory, one without is read from disk at that moment. The
 * first failure stops the loop, and its code is kept while the archive is still closed and then
 * removed. The copy buffer is allocated once and shared by the file members.
 */
#include "QNFTlib/zip/QNTzipfile.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "QNFTlib/zip/QNFzipEntry.h"
#include "QNFTlib/zip/QNTzipErrors.h"
#include "platform/board/Board.h"

namespace {

// The largest value a 32-bit size field can hold, which the zip format reserves to point at a
// zip64 record; a file of exactly this size therefore already needs zip64.
constexpr int64_t kLargeEntry = 0xFFFFFFFFLL;

int usedLevel(int32_t level) { return level >= 0 && level <= 9 ? level : -1; }

const char* archiveNameOf(const QNTastr& name, bool strip) {
  if (!strip) return name.text();
  // For logs/a.txt the slash is at 4 and the name starts at 5, a.txt. With -1 for no slash the sum
  // is 0 and the whole name is kept. The result points into the member's text and is not a copy.
  const int slash = name.findLastOf("/");
  return name.text() + slash + 1;
}

// Only a regular file is ours to remove: the target may be a device.
void removeArchive(const std::string& real) {
  struct stat st {};
  // lstat looks at the path itself, so a symbolic link at the target is left in place, as a device
  // is.
  if (lstat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(real.c_str());
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

QNTzipfile::QNTzipfile() : buffer_(new uint8_t[kReadBlock]) {}

void QNTzipfile::addData(const QNTastrc& name, const void* data, int32_t length) {
  if (length < 0 || (length > 0 && data == nullptr)) return;
  R member;
  member.name = name;
  // A memory member always has a data pointer, also when it is empty.
  static const uint8_t kNoBytes = 0;
  member.data = data != nullptr ? static_cast<const uint8_t*>(data) : &kNoBytes;
  member.length = length;
  members_.add(member);
}

void QNTzipfile::addFile(const QNTastrc& name) {
  R member;
  member.name = name;
  // The null data pointer left in the member is what sends it to writeFileMember later.
  members_.add(member);
}

int QNTzipfile::checkNames() {
  const bool based = !baseFolder.isEmpty();
  for (int i = 0; i < members_.count(); ++i) {
    const QNTastr& name = members_.at(i)->name;
    if (name.isEmpty() || name.text()[0] == ' ') return kZipBadName;
    if (based && name.text()[0] == '/') return kZipBadName;
  }
  // Done once the names have passed, because writeFileMember joins folder and name without a
  // separator. The slash stays in baseFolder, and the test keeps a later write from adding
  // another.
  if (based && !baseFolder.endsWith("/")) baseFolder.addSlash();
  return 0;
}

int QNTzipfile::write(const QNTastrc& path, bool failOnMissing) {
  if (path.isEmpty() || members_.count() == 0) return kZipBadArgument;
  // This must come before zipOpen64, which truncates an existing file at the path. A return up to
  // the creation keeps the member list, so the caller can correct the settings and write again.
  if (const int bad = checkNames(); bad != 0) return bad;
  const std::string real = platform::unitPath(path.text());
  zipFile zip = zipOpen64(real.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return kZipCannotCreate;

  int result = 0;
  for (int i = 0; i < members_.count() && result == 0; ++i)
    result = writeMember(zip, *members_.at(i), failOnMissing);
  members_.clear();
  // zipClose runs after a failed member too, since it also releases the handle; its own failure is
  // reported only when no earlier code would be hidden by it.
  const bool closed = zipClose(zip, nullptr) == ZIP_OK;
  if (result == 0 && !closed) result = kZipCannotFinish;
  if (result != 0) removeArchive(real);
  return result;
}

int QNTzipfile::writeMember(void* archive, const R& member, bool failOnMissing) {
  auto* zip = static_cast<zipFile>(archive);
  const char* archiveName = archiveNameOf(member.name, stripFolders != 0);
  if (member.data == nullptr) return writeFileMember(zip, archiveName, member, failOnMissing);
  // A memory member has no file time, so it gets the current one; file members keep their
  // modification time.
  if (!QNFzipOpenEntry(zip, archiveName, std::time(nullptr), usedLevel(level), 0, false))
    return kZipCannotStartEntry;
  int result = 0;
  if (member.length != 0 &&
      zipWriteInFileInZip(zip, member.data, static_cast<unsigned>(member.length)) != ZIP_OK)
    result = kZipCannotWriteEntry;
  if (zipCloseFileInZip(zip) != ZIP_OK && result == 0) result = kZipCannotCloseEntry;
  return result;
}

int QNTzipfile::writeFileMember(void* archive, const char* archiveName, const R& member,
                                bool failOnMissing) {
  auto* zip = static_cast<zipFile>(archive);
  QNTastr source = baseFolder;
  source += member.name;
  const std::string real = platform::unitPath(source.text());
  struct stat st {};
  // stat follows links, so a link to a regular file is accepted. Directories and pipes count as
  // missing; opening a pipe could block. Leaving a member out happens before an entry is opened,
  // so it leaves no trace in the archive.
  if (stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return failOnMissing ? kZipCannotOpen : 0;
  if (!QNFzipOpenEntry(zip, archiveName, st.st_mtime, usedLevel(level), 0,
                       st.st_size >= kLargeEntry))
    return kZipCannotStartEntry;
  int result = 0;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(real.c_str(), "rbe"));
  // The file exists but cannot be opened: this fails the write even without failOnMissing, because
  // the entry has already been started.
  if (!file) {
    result = kZipCannotOpen;
  } else {
    switch (QNFzipCopyFile(zip, file.get(), buffer_.get(), kReadBlock)) {
      case QNTzipCopyResult::done: break;
      case QNTzipCopyResult::readFailed: result = kZipReadFailed; break;
      case QNTzipCopyResult::writeFailed: result = kZipCannotWriteEntry; break;
    }
    file.reset();
  }
  if (zipCloseFileInZip(zip) != ZIP_OK && result == 0) result = kZipCannotCloseEntry;
  return result;
}
