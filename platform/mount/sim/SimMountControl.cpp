/*
 * Carries out each mount action as a read, change and rewrite of the whole table file. The three
 * public methods take the same mutex, record the action, load the entries, check and alter them,
 * then replace the file. No table is cached between calls, so edits made to the file by others are
 * seen by the next call. The mutex covers threads of this process only.
 */
#include "platform/mount/sim/SimMountControl.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/board/Board.h"

namespace platform {
namespace {

// The first two fields are held unescaped, so they compare directly with the names callers pass;
// the rest is written back untouched.
struct Entry {
  std::string device;
  std::string dir;
  std::string rest;  // type, options and the two numbers, as written
};

// Serialises the edits of this process; tests of one process share one root at a time.
std::mutex tableMutex;

// The table's fields escape blanks, tabs, newlines and backslashes in octal, as the
// system's mount-entry reader expects.
std::string escapeField(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
      char code[8];
      std::snprintf(code, sizeof code, "\\%03o", static_cast<unsigned char>(c));
      out += code;
    } else {
      out += c;
    }
  }
  return out;
}

// Needs a backslash and three octal digits; callers pass at below s.size(), so the subtraction
// cannot wrap.
bool isOctalCode(const std::string& s, size_t at) {
  if (s.size() - at < 4 || s[at] != '\\') return false;
  for (size_t k = at + 1; k < at + 4; ++k) {
    if (s[k] < '0' || s[k] > '7') return false;
  }
  return true;
}

std::string unescapeField(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (isOctalCode(s, i)) {
      // For "\040" this gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// A missing table reads as empty. Lines with fewer than two fields are skipped, and so vanish from
// the file at the next successful write.
std::vector<Entry> readEntries() {
  std::vector<Entry> entries;
  std::ifstream in(unitPath(kMountTablePath));
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    Entry e;
    if (!(fields >> e.device >> e.dir)) continue;
    std::getline(fields >> std::ws, e.rest);
    e.device = unescapeField(e.device);
    e.dir = unescapeField(e.dir);
    entries.push_back(e);
  }
  return entries;
}

// Writes a fresh file and renames it over the table, so a reader never sees half a table.
bool writeEntries(const std::vector<Entry>& entries) {
  std::string text;
  for (const Entry& e : entries)
    text += escapeField(e.device) + ' ' + escapeField(e.dir) + ' ' + e.rest + '\n';
  const std::string path = unitPath(kMountTablePath);
  // The temporary file sits in the table's own directory because rename cannot cross file systems.
  const std::string temp = path + ".sim-new";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // A short write counts as failure, which leaves the old table in place.
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // close comes first in the expression so that the descriptor is released even after a failed
  // write.
  ok = close(fd) == 0 && ok;
  return ok && rename(temp.c_str(), path.c_str()) == 0;
}

std::string entryRest(bool readWrite) {
  return std::string("ext3 ") + (readWrite ? "rw" : "ro") + " 0 0";
}

// The whole line must equal the name. Without the busy file nothing is busy.
bool isBusy(const std::string& name) {
  std::ifstream in(unitPath(kSimBusyMountsPath));
  for (std::string line; std::getline(in, line);) {
    if (line == name) return true;
  }
  return false;
}

bool hasType(const std::string& unitFile, mode_t type) {
  struct stat st;
  return stat(unitPath(unitFile).c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

// The last entry of name (a device or a mount point): the one an unmount takes away.
int lastEntryOf(const std::vector<Entry>& entries, const std::string& name, bool dirOnly) {
  // Searches backwards because mounts are appended: with two entries on one directory, the newer
  // one is found.
  for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i) {
    if (entries[i].dir == name || (!dirOnly && entries[i].device == name)) return i;
  }
  return -1;
}

}  // namespace

int SimMountControl::mount(const std::string& device, const std::string& dir, bool readWrite) {
  std::lock_guard<std::mutex> lock(tableMutex);
  // Recorded before the checks, so the log also shows attempts that fail.
  recordAction("mount " + device + " " + dir + (readWrite ? " rw" : " ro"));
  if (!hasType(device, S_IFREG) || !hasType(dir, S_IFDIR)) return kFailureStatus;
  std::vector<Entry> entries = readEntries();
  for (const Entry& e : entries) {
    // Only the exact pair is refused; the same device on another directory, or another device on
    // this directory, gets its own entry.
    if (e.device == device && e.dir == dir) return kFailureStatus;
  }
  entries.push_back({device, dir, entryRest(readWrite)});
  return writeEntries(entries) ? 0 : kFailureStatus;
}

int SimMountControl::remount(const std::string& dir, bool readWrite) {
  std::lock_guard<std::mutex> lock(tableMutex);
  recordAction("mount " + dir + " remount" + (readWrite ? " rw" : " ro"));
  std::vector<Entry> entries = readEntries();
  int i = lastEntryOf(entries, dir, true);
  if (i < 0) return kFailureStatus;
  // Replaces the entire tail, so whatever type and options the entry had become ext3 with just rw
  // or ro.
  entries[i].rest = entryRest(readWrite);
  return writeEntries(entries) ? 0 : kFailureStatus;
}

int SimMountControl::umount(const std::string& name) {
  std::lock_guard<std::mutex> lock(tableMutex);
  recordAction("umount " + name);
  std::vector<Entry> entries = readEntries();
  int i = lastEntryOf(entries, name, false);
  // The index test must come first, as it guards entries[i]. Both fields are checked so that
  // unmounting by directory also fails when only the device is listed as busy.
  if (i < 0 || isBusy(name) || isBusy(entries[i].device) || isBusy(entries[i].dir))
    return kFailureStatus;
  entries.erase(entries.begin() + i);
  return writeEntries(entries) ? 0 : kFailureStatus;
}

}  // namespace platform
