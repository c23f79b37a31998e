/*
 * Keeps an array of numbered names, filled from a text file or by direct adds, and closes it with
 * a record whose name is empty. load compares the file's time, clears the list and passes each
 * line to parseLine, which chooses between two formats; accepted lines of both go through
 * addByAddr to add. clear and add maintain the closing record, so a reader of records() can stop
 * there.
 */
#include "QNFTlib/tessline/QNTtlStreamList.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "QNFTlib/tessline/QNTtlErrors.h"
#include "QNFTlib/tessline/QNTtlStreamAddr.h"
#include "platform/board/Board.h"

namespace {

constexpr int kInitialCapacity = 20;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool endsLine(char c) { return c == '\0' || c == '\r' || c == '\n'; }

int lowerByte(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

int compareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int d =
        lowerByte(static_cast<unsigned char>(*a)) - lowerByte(static_cast<unsigned char>(*b));
    // Testing only a for the end is enough: with d at 0 both strings end at the same place.
    if (d != 0 || *a == '\0') return d;
  }
}

}  // namespace

QNTtlStreamList::QNTtlStreamList(const char* path) : records_(kInitialCapacity) { setPath(path); }

void QNTtlStreamList::setPath(const char* path) { path_ = path != nullptr ? path : ""; }

// The storage stays allocated; only the count and the closing record are reset.
void QNTtlStreamList::clear() {
  count_ = 0;
  records_[0].name[0] = '\0';
}

void QNTtlStreamList::add(int number, const char* name) {
  if (number < -65535 || number > 65535 || name == nullptr || name[0] == '\0') return;
  Record& r = records_[static_cast<size_t>(count_)];
  r.number = number;
  const size_t n = strnlen(name, kNameBytes - 1);
  std::memcpy(r.name, name, n);
  r.name[n] = '\0';
  ++count_;
  // Grows early to keep a slot for the closing record: with capacity 20 the array doubles when
  // count_ reaches 19. The resize may move the records, so r must not be used after it.
  if (count_ >= capacity() - 1) records_.resize(records_.size() * 2);
  records_[static_cast<size_t>(count_)].name[0] = '\0';
}

void QNTtlStreamList::addByAddr(uint32_t address, const char* name) {
  if (QNTtlStreamAddr::inStreamRange(address)) add(QNTtlStreamAddr::numberOf(address), name);
}

int QNTtlStreamList::addIfMissing(int number, const char* name) {
  for (int i = 0; i < count_; ++i) {
    if (records_[static_cast<size_t>(i)].number == number) return 0;
  }
  add(number, name);
  return 1;
}

void QNTtlStreamList::sort(bool byName) {
  auto begin = records_.begin();
  // The range leaves out the closing record, which has to stay last. Numbers 5 and -5 compare
  // equal, and the stable sort then keeps their order.
  std::stable_sort(begin, begin + count_, [byName](const Record& a, const Record& b) {
    if (byName) {
      if (int d = compareNoCase(a.name, b.name); d != 0) return d < 0;
    }
    return std::abs(a.number) < std::abs(b.number);
  });
}

int QNTtlStreamList::parseDotted(const char* line) {
  // Skips the five characters of "Sxxx " that parseLine has already matched.
  const char* p = line + 5;
  const char* end = p;
  while (!endsLine(*end) && !isBlank(*end)) ++end;
  if (!isBlank(*end)) return kTlStreamBadLine;
  const char* open = std::strchr(end, '\'');
  const char* close = open != nullptr ? std::strchr(open + 1, '\'') : nullptr;
  if (close == nullptr) return kTlStreamBadLine;
  // An address that is no dotted IPv4 address is no stream address: the line is skipped.
  char text[16] = {};
  const auto length = static_cast<size_t>(end - p);
  if (length >= sizeof text) return 0;
  std::memcpy(text, p, length);
  in_addr address{};
  if (inet_pton(AF_INET, text, &address) != 1) return 0;
  char name[kNameBytes] = {};
  std::memcpy(name, open + 1,
              std::min<size_t>(static_cast<size_t>(close - open - 1), kNameBytes - 1));
  addByAddr(ntohl(address.s_addr), name);
  return 0;
}

int QNTtlStreamList::parseHex(const char* line) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(line, &end, 16);
  // The number must be followed by a blank; an empty line fails here too, because strtoul then
  // stops at the line end.
  if (!isBlank(*end)) return kTlStreamBadLine;
  const char* name = end;
  while (isBlank(*name)) ++name;
  if (endsLine(*name)) return kTlStreamBadLine;
  if (value > 0xFFFFFFFFul) return 0;
  auto address = static_cast<uint32_t>(value);
  // Recognises a byte-swapped address by its low half: 0x0201C0EF passes the mask and becomes
  // 0xEFC00102, which is 239.192.1.2. The mask also lets 0xC1EF through, for 239.193.
  if ((address & 0xC8EFu) == 0xC0EFu) address = __builtin_bswap32(address);
  char text[kNameBytes] = {};
  for (size_t i = 0; i < kNameBytes - 1 && !endsLine(name[i]); ++i) text[i] = name[i];
  addByAddr(address, text);
  return 0;
}

int QNTtlStreamList::parseLine(const char* line) {
  if (std::strncmp(line, "Sxxx ", 5) == 0) return parseDotted(line);
  if (line[0] == '#') return 0;
  return parseHex(line);
}

int QNTtlStreamList::load(bool force) {
  struct stat st {};
  const std::string real = path_.empty() ? std::string() : platform::unitPath(path_);
  if (real.empty() || stat(real.c_str(), &st) != 0 || st.st_mtim.tv_sec < 0) {
    clear();
    return kTlStreamNoFile;
  }
  const int64_t fileTime = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  if (!force && fileTime == fileTime_) return 0;
  // Stored before the file is read, so after a failed load an unforced call returns 0 until the
  // file's time changes.
  fileTime_ = fileTime;
  clear();
  FILE* f = std::fopen(real.c_str(), "re");
  if (f == nullptr) return kTlStreamCannotOpen;
  int result = 1;
  char line[kLineBytes];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (int r = parseLine(line); r < 0) {
      result = r;
      break;
    }
  }
  // A file that opens but cannot be read (a directory, an I/O error) is no empty list.
  if (result == 1 && std::ferror(f)) result = kTlStreamCannotOpen;
  std::fclose(f);
  return result;
}
