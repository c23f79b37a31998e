/*
 * Turns stream-list lines into a table of streams, and that table into a sorted selector list. The
 * setters only store numbers and raise flags; refresh then calls the subclass's read, rebuilds the
 * table when something was read, marks the unit's own streams and clears the flags. displayList
 * combines the table and marks of the last refresh with the selected slots as they are now. The
 * line parsers are static and touch nothing but the list they are given.
 */
#include "widgets/QNTtlStrmMgrBase.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "QNFTlib/containers/QNTquicksort.h"
#include "QNFTlib/sorting/QNTcompareLS.h"
#include "QNFTlib/tessline/QNTtlErrors.h"
#include "QNFTlib/tessline/QNTtlStreamAddr.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool endsLine(char c) { return c == '\0' || c == '\r' || c == '\n'; }

// Folds only a to z, so 'a' (97) becomes 65 and bytes above 127 stay as they are, whatever the
// locale.
int foldCase(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

int compareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int d =
        foldCase(static_cast<unsigned char>(*a)) - foldCase(static_cast<unsigned char>(*b));
    if (d != 0 || *a == '\0') return d;
  }
}

int32_t magnitude(int32_t n) { return n < 0 ? -n : n; }

// Zero has the smallest magnitude, so the "no input" entry leads by number too, while 5 and -5
// tie. By name, number 0 is tested first, then the name without case, then the magnitude. With an
// unknown mode no entry is less than another.
bool lessEntry(const QNTtlStrmMgrBase::STI& a, int mode, const QNTtlStrmMgrBase::STI& b) {
  if (mode == QNTtlStrmMgrBase::kByNumber) return magnitude(a.number) < magnitude(b.number);
  if (mode != QNTtlStrmMgrBase::kByName) return false;
  if ((a.number == 0) != (b.number == 0)) return a.number == 0;
  const int d = compareNoCase(a.name.text(), b.name.text());
  if (d != 0) return d < 0;
  return magnitude(a.number) < magnitude(b.number);
}

void append(QNTvector<QNTtlStrmMgrBase::TLS>& list, uint32_t address, const char* name,
            size_t length) {
  QNTtlStrmMgrBase::TLS record;
  record.address = address;
  record.name.appendText(name, static_cast<int>(length));
  list.add(record);
}

// "Sxxx " already taken: the address up to the first TAB (or, without one, the first
// blank), then the name between the first two single quotes after it.
int parseDotted(const char* rest, QNTvector<QNTtlStrmMgrBase::TLS>& list) {
  const char* end = std::strchr(rest, '\t');
  if (end == nullptr) end = std::strchr(rest, ' ');
  if (end == nullptr) return kTlStreamBadLine;
  const char* open = std::strchr(end, '\'');
  const char* close = open != nullptr ? std::strchr(open + 1, '\'') : nullptr;
  if (close == nullptr) return kTlStreamBadLine;
  // The dotted forms inet_aton reads; anything else is no address and gives none.
  char text[64] = {};
  const auto length = static_cast<size_t>(end - rest);
  uint32_t address = INADDR_NONE;
  in_addr parsed{};
  if (length < sizeof text) {
    std::memcpy(text, rest, length);
    if (inet_aton(text, &parsed) != 0) address = ntohl(parsed.s_addr);
  }
  append(list, address, open + 1, static_cast<size_t>(close - open - 1));
  return 0;
}

// A hexadecimal address, blanks, the name to the end of the line. A value beyond 32 bits
// names no stream: the line is skipped.
int parseHexLine(const char* line, QNTvector<QNTtlStrmMgrBase::TLS>& list) {
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it, so an old ERANGE would make a good line
  // look too large.
  errno = 0;
  const unsigned long long value = std::strtoull(line, &end, 16);
  const bool tooLarge = errno == ERANGE || value > 0xFFFFFFFFull;
  if (!isBlank(*end)) return kTlStreamBadLine;
  const char* name = end;
  while (isBlank(*name)) ++name;
  size_t length = 0;
  while (!endsLine(name[length])) ++length;
  if (length == 0) return kTlStreamBadLine;
  if (tooLarge) return 0;
  auto address = static_cast<uint32_t>(value);
  if ((address & 0xC8EFu) == 0xC0EFu) address = __builtin_bswap32(address);
  append(list, address, name, length);
  return 0;
}

}  // namespace

void QNTtlStrmMgrBase::setTexts(const char* noInput, const char* unavailable) {
  noInputText_ = noInput;
  unavailableText_ = unavailable;
}

void QNTtlStrmMgrBase::setSelected(int32_t index, int32_t number) {
  if (index < 1 || index > count_) return;
  selected_[index - 1] = number;
  // Raised even when the number is the same as before, so the next refresh that succeeds answers
  // 1.
  selectionChanged_ = true;
}

void QNTtlStrmMgrBase::setOwn(int32_t index, int32_t number) {
  if (index < 1 || index > count_) return;
  own_[index - 1] = number;
  ownChanged_ = true;
}

int32_t QNTtlStrmMgrBase::selected(int32_t index) const {
  return index >= 1 && index <= count_ ? selected_[index - 1] : 0;
}

int32_t QNTtlStrmMgrBase::own(int32_t index) const {
  return index >= 1 && index <= count_ ? own_[index - 1] : 0;
}

int32_t QNTtlStrmMgrBase::streamNumber(uint32_t address) {
  return QNTtlStreamAddr::inStreamRange(address) ? QNTtlStreamAddr::numberOf(address) : 0;
}

// Empty slots hold 0, which matches no table entry because rebuildTable drops number 0.
bool QNTtlStrmMgrBase::isOwn(int32_t number) const {
  for (int32_t i = 0; i < count_; ++i)
    if (own_[i] == number) return true;
  return false;
}

void QNTtlStrmMgrBase::rebuildTable(const QNTvector<TLS>& list) {
  table_.clear();
  static const QNTastrc kToPrefix("To: ");
  for (int i = 0; i < list.count(); ++i) {
    const TLS& record = *list.at(i);
    const int32_t number = streamNumber(record.address);
    if (number == 0) continue;
    LS entry;
    entry.number = number;
    entry.name = record.name;
    // Only negative numbers lose the prefix: "To: Hall" becomes "Hall", while a positive stream
    // keeps such a name unchanged.
    if (number < 0 && std::strncmp(entry.name.text(), kToPrefix.text(), 4) == 0)
      entry.name.erase(0, 4);
    table_.add(entry);
  }
}

int QNTtlStrmMgrBase::refresh() {
  QNTvector<TLS> list;
  const int r = read(list);
  // Leaves before the flags are cleared, so a change stays pending until a read succeeds.
  if (r < 0) return r;
  if (r == 1) rebuildTable(list);
  // The own marks depend only on the table and the own slots; with neither changed, just a new
  // selection can make the answer 1.
  if (r == 0 && !ownChanged_) {
    const int answer = selectionChanged_ ? 1 : 0;
    ownChanged_ = selectionChanged_ = false;
    return answer;
  }
  othersPresent_ = false;
  for (int i = 0; i < table_.count(); ++i) {
    LS& entry = *table_.at(i);
    entry.own = isOwn(entry.number);
    if (!entry.own) othersPresent_ = true;
  }
  const int answer = ownChanged_ || selectionChanged_ || r == 1 ? 1 : 0;
  ownChanged_ = selectionChanged_ = false;
  return answer;
}

QNTvector<QNTtlStrmMgrBase::STI> QNTtlStrmMgrBase::displayList(int order) const {
  QNTvector<STI> list;
  if (noInputText_ != nullptr) list.add(STI{0, QNTastr(noInputText_), false});
  bool listed[kSlots] = {};
  for (int i = 0; i < table_.count(); ++i) {
    const LS& entry = *table_.at(i);
    if (entry.own) continue;
    list.add(STI{entry.number, entry.name, true});
    // No early exit: several slots may hold the same number, and each must be marked or it would
    // appear again as unavailable.
    for (int32_t s = 0; s < count_; ++s)
      if (selected_[s] == entry.number) listed[s] = true;
  }
  for (int32_t s = 0; s < count_; ++s) {
    if (selected_[s] != 0 && !listed[s])
      list.add(
          STI{selected_[s], QNTastr(unavailableText_ != nullptr ? unavailableText_ : ""), false});
  }
  if (list.count() > 1) list.sort(QNTquicksort<STI>(), QNTcompareLS<STI>(lessEntry, order));
  return list;
}

int QNTtlStrmMgrBase::parseLine(const char* line, QNTvector<TLS>& list) {
  if (std::strncmp(line, "Sxxx ", 5) == 0) return parseDotted(line + 5, list);
  if (line[0] == '#') return 0;
  return parseHexLine(line, list);
}

int QNTtlStrmMgrBase::parseText(const char* text, QNTvector<TLS>& list) {
  list.clear();
  if (text == nullptr) return 0;
  // Pieces as the file reader takes them: up to the line's end or kLinePiece characters.
  for (const char* p = text; *p != '\0';) {
    size_t length = 0;
    while (length < kLinePiece && p[length] != '\0' && p[length] != '\n') ++length;
    // The newline joins its piece only if it fits within the 299 characters, as with fgets and a
    // buffer of 300.
    if (length < kLinePiece && p[length] == '\n') ++length;
    char line[kLinePiece + 1] = {};
    std::memcpy(line, p, length);
    if (int r = parseLine(line, list); r < 0) return r;
    p += length;
  }
  return 0;
}
