#include "QNFTlib/update/QNTvknSwVersion.h"

#include <cstring>
#include <string>
#include <string_view>

#include "QNFTlib/files/QNTfileSystem.h"
#include "QNFTlib/files/QNTfilein.h"
#include "QNFTlib/files/QNTfileout.h"
#include "QNFTlib/update/QNTupdateErrors.h"

namespace {

constexpr const char* kKindWords[] = {"fullimage", "partition", "appfiles"};
constexpr const char* kTempName = "/version.tmp.txt";

// Hands out the lines of a text; past its end every line is empty.
class LineCursor {
 public:
  explicit LineCursor(const char* text) : rest_(text) {}
  std::string next() {
    const size_t end = rest_.find('\n');
    std::string_view line = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    return std::string(line);
  }

 private:
  std::string_view rest_;
};

// The whole file, refusing one larger than the record's limit: 0, -5848, -5847.
int readSmallFile(const char* path, QNTastr& text) {
  QNTfilein in;
  if (path == nullptr || in.open(path) != 0) return QNNupdateError::kVersionFileMissing;
  if (in.size() > QNTvknSwVersion::kMaxFileSize) return QNNupdateError::kMalformed;
  return in.readAll(text) == 0 ? 0 : QNNupdateError::kMalformed;
}

}  // namespace

int QNTvknSwVersion::parseDateLine(const char* line) {
  // A numeric date ends with its digits and separators, so that any one character may
  // follow it; the date reader alone accepts only a blank there.
  const size_t start = std::strspn(line, " ");
  const size_t end = start + std::strspn(line + start, "0123456789-./");
  const bool numeric = line[start] >= '0' && line[start] <= '9';
  const int used = date.parseDate(numeric ? std::string(line, end).c_str() : line);
  if (used < 0) return QNNupdateError::kMalformed;
  if (line[used] == '\0') return 0;
  // Any one character may separate the time from the date.
  return date.parseTime(line + used + 1) < 0 ? QNNupdateError::kMalformed : 0;
}

int QNTvknSwVersion::parse(const char* text) {
  kind = kNone;
  LineCursor lines(text != nullptr ? text : "");
  if (lines.next() != kFirstLine) return QNNupdateError::kMalformed;
  product = lines.next().c_str();
  version = lines.next().c_str();
  if (parseDateLine(lines.next().c_str()) < 0) return QNNupdateError::kMalformed;
  const std::string word = lines.next();
  for (int k = kFullImage; k < kNone; ++k) {
    if (word == kKindWords[k]) {
      kind = k;
      return 0;
    }
  }
  return QNNupdateError::kMalformed;
}

QNTastr QNTvknSwVersion::dateText() const {
  QNTastr text =
      date.format(QNTpackedDate::kDate | QNTpackedDate::kWithYear | QNTpackedDate::kIsoOrder);
  // A time is written only when both its hour and its minute are non-zero: the other
  // units' updaters read the record in that form.
  if (date.hour() != 0 && date.minute() != 0) {
    char hhmm[8];
    std::snprintf(hhmm, sizeof hhmm, " %02d:%02d", date.hour(), date.minute());
    text.append(hhmm);
  }
  return text;
}

QNTastr QNTvknSwVersion::toText(const char* defaultText) const {
  if (kind == kNone) return QNTastr(defaultText);
  QNTastr text = version;
  text.appendChar(' ');
  text.append(dateText());
  return text;
}

int QNTvknSwVersion::readFile(const char* path) {
  QNTastr text;
  if (const int r = readSmallFile(path, text); r < 0) return r;
  return parse(text.text());
}

int QNTvknSwVersion::readBank(int bank) {
  if (bank % 2 == 0) return readFile(kExecutingFile);
  QNTastr path(kAlternateDir);
  path.appendChar('/');
  path.append(kFileName);
  return readFile(path.text());
}

QNTastr QNTvknSwVersion::fileText() const {
  QNTastr text;
  for (const QNTastrc& line :
       {QNTastr(kFirstLine), product, version, dateText(), QNTastr(kKindWords[kind])}) {
    text.append(line);
    text.appendChar('\n');
  }
  return text;
}

int QNTvknSwVersion::writeFile(const char* directory) const {
  if (directory == nullptr || *directory == '\0') return QNNupdateError::kBadArgument;
  if (kind < kFullImage || kind >= kNone) return QNNupdateError::kNotReady;
  QNTastr dir(directory);
  dir.chop('/');
  QNTastr temp = dir;
  temp.append(kTempName);
  const QNTastr text = fileText();
  {
    QNTfileout out;
    if (out.open(temp.text(), 0) != 0) return QNNupdateError::kTempCreateFailed;
    // A short write shows in the read-back below.
    (void)out.write(text.text(), text.length());
  }
  QNTastr back;
  QNTfilein in;
  if (in.open(temp.text()) != 0) return QNNupdateError::kCannotOpen;
  if (in.readAll(back) != 0 || !back.equals(text)) return QNNupdateError::kReadBackDiffers;
  (void)in.close();  // read only: a failed close loses nothing
  QNTastr target = dir;
  target.appendChar('/');
  target.append(kFileName);
  return QNTfileSystem().rename(temp, target) == 0 ? 0 : QNNupdateError::kRenameFailed;
}
