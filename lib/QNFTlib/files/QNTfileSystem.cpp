/*
 * Maps unit paths to real ones and runs the system's file calls on them; sysResult folds failures
 * into one code and leaves the cause in errno, which lastError reads. copy opens both files, moves
 * the bytes in copyBytes and settles them in finishCopy. makeDirs parses a path and lets
 * makePathDirs create the missing levels. The splitting and separator functions work on the text
 * alone.
 */
#include "QNFTlib/files/QNTfileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "QNFTlib/files/QNTfileErrors.h"
#include "QNFTlib/files/QNTfilePath.h"
#include "QNFTlib/print/QNTastrs.h"
#include "platform/board/Board.h"

namespace {

// Every permission bit, but no sticky or set-id bit: a directory made here is an
// ordinary one.
constexpr mode_t kDirMode = 0777;
constexpr size_t kCopyPiece = 10000;
constexpr const char* kFlashPrefix = "/flash/";

std::string real(const QNTastrc& path) { return platform::unitPath(path.text()); }

int statusOf(const QNTastrc& path, struct stat& st) { return stat(real(path).c_str(), &st); }

int sysResult(int rc) { return rc == 0 ? 0 : QNNfileError::kSystemCallFailed; }

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Backslashes count as separators here, whereas splitDir and hasSeparator look for a slash alone.
int lastSeparator(const QNTastrc& path) {
  for (int i = path.length() - 1; i >= 0; --i) {
    if (isSeparator(path.text()[i])) return i;
  }
  return -1;
}

void report(QNTastrs* errors, const std::string& text) {
  if (errors != nullptr) *errors << text.c_str();
}

// One open copy: both descriptors, closed on every way out.
struct CopyFiles {
  // -1 marks a descriptor that is not open; finishCopy sets out back to it so that the destructor
  // does not close the same number twice.
  int in = -1;
  int out = -1;
  ~CopyFiles() {
    if (in >= 0) close(in);
    if (out >= 0) close(out);
  }
};

// Device and inode together identify a file, so this also catches two different names of one file,
// which comparing paths would miss.
bool sameFile(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool isRegular(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Writes all n bytes; the count written before a failure otherwise.
size_t writeAll(int fd, const char* data, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(fd, data + done, n - done);
    // A signal that arrives before a byte is written is no failure; the same piece is tried again.
    if (w < 0 && errno == EINTR) continue;
    // A result of 0 ends the loop as well, or it could spin without progress.
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  return done;
}

// Moves every byte of files.in to files.out: 0, or the copy's error code with the text.
// A read error names the source, a write error the destination that could not take
// the bytes.
int copyBytes(CopyFiles& files, const QNTastrc& source, const QNTastrc& destination,
              QNTastrs* errors) {
  char buffer[kCopyPiece];
  while (true) {
    const ssize_t got = ::read(files.in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      report(errors, std::string("Read error '") + std::strerror(errno) + "' in " + source.text());
      return QNNfileError::kCopyReadError;
    }
    if (got == 0) return 0;
    const size_t written = writeAll(files.out, buffer, static_cast<size_t>(got));
    if (written < static_cast<size_t>(got)) {
      report(errors, std::string("Write error '") + std::strerror(errno) + "' (only " +
                         std::to_string(written) + " from " + std::to_string(got) + ") in " +
                         destination.text());
      return QNNfileError::kCopyWriteError;
    }
  }
}

// What is written must be on the medium before the copy counts: a full or failing
// flash reports here, at the latest when the file is closed.
int finishCopy(CopyFiles& files, const QNTastrc& destination, QNTastrs* errors) {
  // The unit path is tested, not the mapped one, which may begin with the unit root. Other
  // destinations skip fsync and rely on the result of close.
  const bool onFlash =
      std::strncmp(destination.text(), kFlashPrefix, std::strlen(kFlashPrefix)) == 0;
  int rc = onFlash ? fsync(files.out) : 0;
  // Runs even after a failed fsync, so the descriptor is given up in either case, and a failure of
  // either call gives the write error.
  if (close(files.out) != 0) rc = -1;
  files.out = -1;
  if (rc == 0) return 0;
  report(errors,
         std::string("Write error '") + std::strerror(errno) + "' in " + destination.text());
  return QNNfileError::kCopyWriteError;
}

}  // namespace

// stat follows links: a link reports the kind of its target, and a dangling one reports 0 like a
// missing file. 3 stands for whatever is neither a file nor a directory.
int QNTfileSystem::type(const QNTastrc& path) const {
  struct stat st;
  if (statusOf(path, st) != 0) return 0;
  if (S_ISDIR(st.st_mode)) return 2;
  return S_ISREG(st.st_mode) ? 1 : 3;
}

int64_t QNTfileSystem::size(const QNTastrc& path) const {
  struct stat st;
  // -1 keeps a failed query apart from an empty file, whose size is 0.
  return statusOf(path, st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

int64_t QNTfileSystem::modTime(const QNTastrc& path) const {
  struct stat st;
  return statusOf(path, st) == 0 ? static_cast<int64_t>(st.st_mtime) : -1;
}

bool QNTfileSystem::info(const QNTastrc& path, QNTfileInfo& out) const {
  struct stat st;
  // Reset before the query, so a failure leaves no values of an earlier file in out.
  out = QNTfileInfo();
  if (statusOf(path, st) != 0) return false;
  out.type = S_ISDIR(st.st_mode) ? 2 : S_ISREG(st.st_mode) ? 1 : 3;
  out.size = st.st_size;
  out.modTime = st.st_mtime;
  return true;
}

QNTastr QNTfileSystem::lastError(int* errorOut) const {
  // Copied first, since later library calls may change errno.
  const int e = errno;
  if (errorOut != nullptr) *errorOut = e;
  return QNTastr(std::strerror(e));
}

int QNTfileSystem::remove(const QNTastrc& path) const {
  return sysResult(unlink(real(path).c_str()));
}

int QNTfileSystem::makeDir(const QNTastrc& path) const {
  return sysResult(mkdir(real(path).c_str(), kDirMode));
}

int QNTfileSystem::removeDir(const QNTastrc& path) const {
  return sysResult(rmdir(real(path).c_str()));
}

int QNTfileSystem::changeDir(const QNTastrc& path) const {
  return sysResult(chdir(real(path).c_str()));
}

int QNTfileSystem::rename(const QNTastrc& from, const QNTastrc& to) const {
  return sysResult(std::rename(real(from).c_str(), real(to).c_str()));
}

QNTastr QNTfileSystem::currentDir() const {
  // The result is the system's own path, not mapped back to a unit path; one that does not fit the
  // buffer gives an empty text.
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) != nullptr ? QNTastr(buffer) : QNTastr();
}

int QNTfileSystem::copy(const QNTastrc& source, const QNTastrc& destination,
                        QNTastrs* errors) const {
  // After the call the list holds messages of this copy alone.
  if (errors != nullptr) errors->clear();
  CopyFiles files;
  files.in = open(real(source).c_str(), O_RDONLY | O_CLOEXEC);
  if (files.in < 0) {
    report(errors, std::string("Cannot open source file ") + source.text());
    return QNNfileError::kCopySource;
  }
  const std::string destReal = real(destination);
  // O_TRUNC is left out because open would empty the file before sameFile can compare the two.
  // ftruncate does it afterwards, and its failure counts for regular files only, since devices and
  // pipes cannot be truncated.
  files.out = open(destReal.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  // Truncating the source itself would lose it: a copy onto itself is refused.
  if (files.out < 0 || sameFile(files.in, files.out) ||
      (ftruncate(files.out, 0) != 0 && isRegular(files.out))) {
    report(errors, std::string("Cannot open destination file ") + destination.text());
    return QNNfileError::kCopyDestination;
  }
  // Asked now because finishCopy closes the descriptor. The answer keeps a failed copy to a device
  // from removing the device's node.
  const bool regular = isRegular(files.out);
  int rc = copyBytes(files, source, destination, errors);
  if (rc == 0) rc = finishCopy(files, destination, errors);
  // A truncated copy must not pass for the file: what was written goes again.
  if (rc != 0 && regular) unlink(destReal.c_str());
  return rc;
}

int QNTfileSystem::makeDirs(const QNTastrc& path, int depth) const {
  // Shortcut for the whole path: when it exists, its kind already decides the result and no
  // parsing is needed.
  if (depth == 0) {
    const int t = type(path);
    if (t != 0) return t == 2 ? 0 : QNNfileError::kNotADirectory;
  }
  QNTfilePath parsed;
  if (parsed.parse(path.text()) != 0) return QNNfileError::kPathUnparsable;
  return makePathDirs(parsed, depth);
}

int QNTfileSystem::makePathDirs(const QNTfilePath& path, int depth) const {
  const int components = path.componentCount();
  // A depth below 1 counts back from the end. For /a/b/c, 0 means all three levels, -1 only /a and
  // /a/b (the folders of a file), and 1 only /a. Larger depths are cut to 3, and with -3 or less
  // nothing is tested or made.
  if (depth < 1) depth += components;
  if (depth > components) depth = components;
  int i = 0;
  for (; i < depth; ++i) {
    // leading(0) is the first component, so level i tests the first i + 1 components.
    const int t = type(path.leading(i));
    if (t == 0) break;
    if (t != 2) return QNNfileError::kNotADirectory;
  }
  // Below the first missing level nothing can exist yet: create without testing.
  for (; i < depth; ++i) {
    if (makeDir(path.leading(i)) != 0) return QNNfileError::kSystemCallFailed;
  }
  return 0;
}

QNTastr QNTfileSystem::splitPath(const QNTastrc& path, QNTastr& name, QNTastr& extension) {
  name.clear();
  extension.clear();
  const int sep = lastSeparator(path);
  // Without a separator sep is -1, and the rest starts at 0: the whole path.
  const QNTastrc rest(path, sep + 1);
  const int dot = rest.findLast(QNTastrc("."));
  // A dot at index 0 belongs to the name, so .profile has no extension. /a/b.txt gives the name b,
  // the extension .txt with its dot, unlike QNTfilePath::extension, and returns /a/.
  if (dot > 0) {
    name = QNTastr::left(rest, dot);
    extension = QNTastr::mid(rest, dot);
  } else {
    name = rest;
  }
  return sep < 0 ? QNTastr() : QNTastr::left(path, sep + 1);
}

QNTastr QNTfileSystem::splitDir(const QNTastrc& path, QNTastr& name) {
  const int sep = path.findLast(QNTastrc("/"));
  if (sep < 0) {
    name = path;
    return QNTastr();
  }
  // A path that ends in a slash gives an empty name, and the whole path is returned.
  name = QNTastr::mid(path, sep + 1);
  return QNTastr::left(path, sep + 1);
}

QNTastr QNTfileSystem::fileName(const QNTastrc& path) {
  const int sep = lastSeparator(path);
  return sep < 0 ? QNTastr(path) : QNTastr::mid(path, sep + 1);
}

QNTastr QNTfileSystem::dirName(const QNTastrc& path) {
  const int sep = lastSeparator(path);
  // The separator stays on the folder part, so this result followed by fileName's gives the path
  // again.
  return sep < 0 ? QNTastr() : QNTastr::left(path, sep + 1);
}

QNTastr QNTfileSystem::withSeparator(const QNTastrc& path, bool add) {
  // The length test guards the index of the last character; an empty path counts as having no
  // separator, and add turns it into "/".
  const bool ends = path.length() > 0 && isSeparator(path.text()[path.length() - 1]);
  QNTastr result(path);
  if (add && !ends) result.appendChar('/');
  // Takes off one separator: a// becomes a/.
  if (!add && ends) result.erase(result.length() - 1, 1);
  return result;
}

void QNTfileSystem::setSeparator(QNTastr& path, bool add) {
  // An empty path is left alone, since withSeparator would make it the root.
  if (!path.isEmpty()) path = withSeparator(path, add);
}

bool QNTfileSystem::hasSeparator(const QNTastrc& path) { return path.find(QNTastrc("/")) >= 0; }

// Slashes and backslashes both become c; with '/' the result suits splitDir and hasSeparator.
void QNTfileSystem::replaceSeparators(QNTastr& path, char c) {
  path.replaceChars(QNTastrc("/\\"), c);
}
