/*
 * Prepares the crash report ahead of the fault: naming a file stores the name and its mapped path
 * in static buffers, and installs the SIGSEGV handler while the stored name is still empty. On a
 * fault the handler gathers the return addresses and the executable's path on its own stack, then
 * writes them with plain system calls, one address per line and the path last.
 */
#include "QNFTlib/thread/QNFcrashFile.h"

#include <csignal>
#include <cstdint>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/board/Board.h"

namespace {

constexpr int kNameStore = 100;
constexpr int kMaxFrames = 20;
constexpr int kExeBuffer = 200;

char crashName[kNameStore];
// The name mapped under the unit root, ready for the handler, which must not allocate.
char crashPath[4096];

// "%p\n" without stdio, which a signal handler may not use.
int formatPointer(void* address, char* out) {
  const auto value = reinterpret_cast<uintptr_t>(address);
  if (value == 0) {
    std::memcpy(out, "(nil)\n", 6);
    return 6;
  }
  char digits[2 * sizeof value];
  int n = 0;
  // Digits come out lowest first and are reversed below: 0x1a2 is collected as "2a1" and written
  // as "0x1a2".
  for (uintptr_t v = value; v != 0; v >>= 4) digits[n++] = "0123456789abcdef"[v & 15];
  int length = 0;
  out[length++] = '0';
  out[length++] = 'x';
  while (n > 0) out[length++] = digits[--n];
  out[length++] = '\n';
  return length;
}

void writeAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n <= 0) return;
    data += n;
    length -= static_cast<size_t>(n);
  }
}

void onSegfault(int) {
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  char exe[kExeBuffer];
  // readlink() adds no terminator, so one byte is kept back for it.
  ssize_t exeLength = readlink("/proc/self/exe", exe, kExeBuffer - 1);
  if (exeLength < 0) exeLength = 0;
  exe[exeLength] = '\0';
  const int fd = open(crashPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  char line[2 * sizeof(void*) + 4];
  for (int i = 0; i < count; ++i)
    writeAll(fd, line, static_cast<size_t>(formatPointer(frames[i], line)));
  writeAll(fd, exe, static_cast<size_t>(exeLength));
  writeAll(fd, "\n", 1);
  close(fd);
}

void installHandler() {
  // backtrace() loads its unwinder on first use; do that now, not inside the handler.
  void* warmUp[1];
  backtrace(warmUp, 1);
  struct sigaction action {};
  action.sa_handler = &onSegfault;
  sigemptyset(&action.sa_mask);
  // The default action is restored as the handler starts, so when it returns and the faulting
  // instruction runs again, the process ends.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGSEGV, &action, nullptr);
}

}  // namespace

void QNFsetCrashFile(const char* name) {
  // Tested before the copy below, which fills crashName.
  if (crashName[0] == '\0') installHandler();
  std::strncpy(crashName, name ? name : "", kNameStore - 1);
  crashName[kNameStore - 1] = '\0';
  const std::string path = platform::unitPath(crashName);
  std::strncpy(crashPath, path.c_str(), sizeof crashPath - 1);
  crashPath[sizeof crashPath - 1] = '\0';
}
