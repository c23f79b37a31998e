/*
 * Walks the format item by item, looks each keyword up in argv and stores the result through the
 * caller's pointers. scan() gathers its variable arguments into an array for vscan(), and apply()
 * uses that array up slot by slot. marks_ is shared by the scans of one object and records how
 * arguments were used, so a second claim on one fails. Items are handled in format order, so an
 * earlier item can take an argument that a later one names.
 */
#include "QNFTlib/args/QNTargScan.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "QNFTlib/args/QNTargsErrors.h"
#include "QNFTlib/strings/QNTastr.h"

struct QNTargScan::Item {
  // Points into the format and is not terminated there; length says where the keyword ends.
  const char* keyword = nullptr;
  int length = 0;
  bool presenceFlag = false;
  char type = 0;

  // Must agree with the slots apply() takes per item, or scan() would gather too few pointers.
  int outputs() const { return presenceFlag ? 2 : 1; }
};

namespace {

// Zero is left out so that skipping separators stops at the end of the format.
bool isSeparator(char c) { return c >= 1 && c <= 32; }

bool isTypeLetter(char c) { return c == 'L' || c == 'l' || c == 's' || c == 'p' || c == 'P'; }

// Reads the next item of the format at p: 1 with item filled, 0 at the end of the
// format, or an error code.
int nextItem(const char*& p, QNTargScan::Item& item) {
  while (isSeparator(*p)) ++p;
  if (*p == '\0') return 0;
  if (*p == '%') return QNNargsError::kItemPercent;
  item.keyword = p;
  while (*p != '\0' && *p != '%') {
    // The cast keeps bytes above 127 legal in keywords where char is signed.
    if (static_cast<unsigned char>(*p) <= 32) return QNNargsError::kKeywordBlank;
    ++p;
  }
  if (*p == '\0') return QNNargsError::kBadType;
  item.length = static_cast<int>(p - item.keyword);
  ++p;
  item.presenceFlag = *p == '%';
  if (item.presenceFlag) ++p;
  item.type = *p;
  if (!isTypeLetter(item.type)) return QNNargsError::kBadType;
  ++p;
  return 1;
}

// The whole text as a number of base 0 within [low, high]; false for anything else.
bool parseNumber(const char* text, long long low, long long high, long long& value) {
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would reject
  // a good number.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 0);
  // The end test refuses empty text and trailing characters: "0x10" gives 16 and "010" gives 8,
  // but "12a" fails.
  if (end == text || *end != '\0' || errno == ERANGE || v < low || v > high) return false;
  value = v;
  return true;
}

}  // namespace

QNTargScan::QNTargScan(int argc, const char* const* argv, bool caseSensitive)
    : argc_(argc),
      argv_(argv),
      caseSensitive_(caseSensitive),
      marks_(argc > 0 ? static_cast<size_t>(argc) : 0, 0) {}

int QNTargScan::check() const {
  if (argc_ < 0 || argv_ == nullptr) return QNNargsError::kInvalid;
  for (int i = 0; i < argc_; ++i) {
    if (argv_[i] == nullptr) return QNNargsError::kNullArgument;
  }
  return 0;
}

int QNTargScan::scan(const char* format, ...) {
  if (format == nullptr) return QNNargsError::kInvalid;
  // The outputs of every item up to the first bad one; vscan stops at that item.
  int count = 0;
  Item item;
  for (const char* p = format; nextItem(p, item) == 1;) count += item.outputs();
  std::vector<void*> outputs(static_cast<size_t>(count));
  va_list args;
  va_start(args, format);
  // For "-n%%l -v%p" this reads three pointers: the number, its presence flag and the bool.
  for (void*& out : outputs) out = va_arg(args, void*);
  va_end(args);
  return vscan(format, outputs.data());
}

int QNTargScan::vscan(const char* format, void** outputs) {
  if (format == nullptr) return QNNargsError::kInvalid;
  if (const int rc = check(); rc != 0) return rc;
  int next = 0;
  Item item;
  const char* p = format;
  while (true) {
    const int got = nextItem(p, item);
    // 0 at the end of the format is success and a negative value is an error; both are the final
    // result.
    if (got <= 0) return got;
    if (const int rc = apply(item, outputs, next); rc != 0) return rc;
  }
}

int QNTargScan::findKeyword(const Item& item) const {
  // Starts at 1 to pass over the program name, so 0 is never a match.
  for (int i = 1; i < argc_; ++i) {
    const size_t n = static_cast<size_t>(item.length);
    const int diff = caseSensitive_ ? std::strncmp(argv_[i], item.keyword, n)
                                    : strncasecmp(argv_[i], item.keyword, n);
    // Only the keyword's length is compared, so "-v" also matches "-verbose". The first match
    // wins.
    if (diff == 0) return i;
  }
  return -1;
}

int QNTargScan::apply(const Item& item, void** outputs, int& next) {
  void* const output = outputs[next++];
  bool* const presence = item.presenceFlag ? static_cast<bool*>(outputs[next++]) : nullptr;
  const int at = findKeyword(item);
  // A used match is an error; the search does not go on. With "-a%s -b%p" and the arguments -a -b,
  // -b becomes the value of -a and the second item then fails.
  if (at > 0 && marks_[at] != kUnused) return QNNargsError::kUsedTwice;
  bool present = at > 0;
  if (present) {
    marks_[at] = kKeyword;
  } else if (!marks_.empty()) {
    // Slot 0 is free to count missing keywords because no match can land there.
    ++marks_[0];
  }
  if (item.type == 'p' || item.type == 'P') {
    // 'p' stores present and 'P' its opposite: for an absent keyword 'P' compares false with false
    // and stores true.
    if (output != nullptr) *static_cast<bool*>(output) = (item.type == 'p') == present;
  } else if (present) {
    if (const int rc = takeValue(item, at, output, present); rc != 0) return rc;
  }
  // Stored last, because takeValue() may have turned present to false.
  if (presence != nullptr) *presence = present;
  return 0;
}

// The value argument after the keyword's argument at `at`. A value that is not a
// complete number in range is not stored and stays free for other keywords; the
// keyword then counts as absent.
int QNTargScan::takeValue(const Item& item, int at, void* output, bool& present) {
  // Also keeps the index at + 1 below within marks_ and argv_.
  if (at == argc_ - 1) return QNNargsError::kValueMissing;
  if (marks_[at + 1] != kUnused) return QNNargsError::kUsedTwice;
  const char* text = argv_[at + 1];
  long long value = 0;
  switch (item.type) {
    case 's':
      if (output != nullptr) *static_cast<QNTastr*>(output) = text;
      break;
    case 'l':
      // "3000000000" is refused here but accepted by 'L'. The output keeps its old value, so a
      // default set by the caller survives.
      if (!parseNumber(text, INT32_MIN, INT32_MAX, value)) {
        present = false;
        return 0;
      }
      if (output != nullptr) *static_cast<int32_t*>(output) = static_cast<int32_t>(value);
      break;
    default:  // 'L'
      if (!parseNumber(text, INT64_MIN, INT64_MAX, value)) {
        present = false;
        return 0;
      }
      if (output != nullptr) *static_cast<long long*>(output) = value;
      break;
  }
  marks_[at + 1] = kValue;
  return 0;
}
