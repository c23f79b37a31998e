/*
 * Sums the address ranges of a process by name. read takes the map line by line, parseLine cuts
 * out the range and the name, and add puts the bytes into the entry of that name or starts a new
 * one. Each read starts from nothing, so the entries and the sum belong to the latest call, also
 * when the file could not be opened.
 */
#include "QNFTlib/memory/QNTprocMaps.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/board/Board.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A map line: "start-end perms offset device inode" and, after blanks, the name to
// the end of the line. Positions are found by the fields, not by columns: the widths
// of the addresses differ between 32-bit and 64-bit kernels.
bool parseLine(const char* line, uint64_t* bytes, const char** name, int* nameLength) {
  // For "1000-3000 r-xp 0 08:01 42 /a b" the result is 0x2000 bytes and the name "/a b".
  char* end = nullptr;
  const uint64_t start = std::strtoull(line, &end, 16);
  if (end == line || *end != '-') return false;
  const char* next = end + 1;
  const uint64_t stop = std::strtoull(next, &end, 16);
  if (end == next || !isBlank(*end) || stop < start) return false;
  const char* p = end;
  for (int field = 0; field < 4; ++field) {  // perms, offset, device, inode
    while (isBlank(*p)) ++p;
    // A line that ends before its fourth field is no map line; a missing name is fine and gives
    // length 0.
    if (*p == 0 || *p == '\n') return false;
    while (*p != 0 && *p != '\n' && !isBlank(*p)) ++p;
  }
  while (isBlank(*p)) ++p;
  // Only the end of the line ends the name, as it may contain blanks.
  const char* last = p;
  while (*last != 0 && *last != '\n') ++last;
  *bytes = stop - start;
  *name = p;
  *nameLength = static_cast<int>(std::min<ptrdiff_t>(last - p, QNTprocMaps::kMaxName));
  return true;
}

bool hasPrefix(const char* text, int length, const char* prefix) {
  const int n = static_cast<int>(std::strlen(prefix));
  return length >= n && std::memcmp(text, prefix, static_cast<size_t>(n)) == 0;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

int QNTprocMaps::read(int pid) {
  sum_ = 0;
  entries_.clear();
  if (pid < 0) pid = static_cast<int>(getpid());
  const std::string path = "/proc/" + std::to_string(pid) + "/maps";
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(platform::unitPath(path).c_str(), "re"));
  if (!file) return -1;
  // getline reuses and enlarges this one buffer. The name points into it, so it must be used
  // before the next line is read.
  char* line = nullptr;
  size_t capacity = 0;
  while (getline(&line, &capacity, file.get()) > 0) {
    uint64_t bytes = 0;
    const char* name = nullptr;
    int length = 0;
    if (!parseLine(line, &bytes, &name, &length)) continue;
    // The closing slash matters: a file under "/lib64/" keeps its own entry.
    if (hasPrefix(name, length, "/lib/")) {
      add("/lib/...", 8, bytes);
    } else if (hasPrefix(name, length, "/usr/lib/")) {
      add("/usr/lib/...", 12, bytes);
    } else {
      add(name, length, bytes);
    }
  }
  std::free(line);
  return 0;
}

void QNTprocMaps::add(const char* name, int length, uint64_t bytes) {
  sum_ += bytes;
  entries_.detach();
  for (int i = 0; i < entries_.count(); ++i) {
    Entry* entry = entries_.at(i);
    // The lengths are compared first because name has no NUL at its end.
    if (entry->name.length() == length &&
        std::memcmp(entry->name.text(), name, static_cast<size_t>(length)) == 0) {
      entry->bytes += bytes;
      return;
    }
  }
  Entry entry;
  if (length > 0) entry.name.assign(name, length);
  entry.bytes = bytes;
  entries_.add(entry);
}

// A null or empty name asks for the anonymous mappings. Libraries are found only under their group
// name, so "/lib/x.so" gives 0.
uint64_t QNTprocMaps::bytesOf(const char* name) const {
  const int length = name == nullptr ? 0 : static_cast<int>(std::strlen(name));
  for (int i = 0; i < entries_.count(); ++i) {
    const Entry* entry = entries_.at(i);
    if (entry->name.length() == length &&
        (length == 0 || std::memcmp(entry->name.text(), name, length) == 0))
      return entry->bytes;
  }
  return 0;
}
