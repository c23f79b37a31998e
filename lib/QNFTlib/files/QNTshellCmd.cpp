#include "QNFTlib/files/QNTshellCmd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "QNFTlib/files/QNFfileTools.h"
#include "QNFTlib/files/QNTfileCloser.h"
#include "QNFTlib/files/QNTfileErrors.h"
#include "QNFTlib/files/QNTfilein.h"
#include "platform/board/Board.h"
#include "platform/command/CommandRunner.h"

namespace {

constexpr const char* kPattern = "shellcmdXXXXXX.txt";
// fuser's status when it found no process (also when it cannot find the path).
constexpr int kFuserNoneFound = 1;

std::vector<std::string> words(const char* line) {
  std::vector<std::string> result;
  const char* p = line;
  while (*p != '\0') {
    while (*p == ' ' || *p == '\t') ++p;
    const char* start = p;
    while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
    if (p > start) result.emplace_back(start, p);
  }
  return result;
}

bool isNumber(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// One line of "fuser -mv" after its heading. The first process may share the line that
// names the path ("/mnt: root 812 F.... cat"), the kernel's own use shows as
// "root kernel mount /mnt", and warnings ("Cannot stat file ...") share the stream.
bool parseFuserLine(const char* line, QNTshellCmd::FuserEntry& entry) {
  std::vector<std::string> w = words(line);
  if (*line != ' ' && *line != '\t' && !w.empty()) w.erase(w.begin());
  if (w.size() < 3 || !isNumber(w[1])) return false;
  std::strncpy(entry.access, w[2].c_str(), sizeof entry.access - 1);
  entry.access[sizeof entry.access - 1] = '\0';
  entry.command = w.size() > 3 ? QNTastr(w[3].c_str()) : QNTastr();
  return true;
}

// Every line that describes a process becomes an entry; the heading (in whatever
// language fuser prints it) and the other lines have no process number and are passed
// over. Output without any line is not a listing.
int readFuserListing(QNTfilein& listing, QNTvector<QNTshellCmd::FuserEntry>& out) {
  int lines = 0;
  QNTshellCmd::FuserEntry entry;
  for (const char* line = listing.readLine(); line != nullptr; line = listing.readLine()) {
    ++lines;
    if (parseFuserLine(line, entry)) out.add(entry);
  }
  return lines > 0 ? 0 : QNNfileError::kShellListShort;
}

}  // namespace

QNTshellCmd::QNTshellCmd(Limit limit)
    : maxOutput_(limit == Limit::large ? kLargeOutput : kDefaultOutput) {
  names_.setPattern(kPattern);
}

int QNTshellCmd::setMaxOutput(int n) {
  maxOutput_ = n < kDefaultOutput ? kDefaultOutput : n;
  return maxOutput_;
}

int QNTshellCmd::execute(const std::vector<std::string>& argv) {
  const char* path = names_.next();
  if (path == nullptr) return -1;
  platform::CommandOptions options;
  options.outputFile = path;
  options.mergeStderr = true;
  return platform::runCommand(argv, options).status;
}

const char* QNTshellCmd::run(const std::vector<std::string>& argv) {
  const int status = execute(argv);
  if (status == 0) return names_.path();
  // A failed command's output is of no use to anybody: it must not pile up in /tmp.
  if (status != -1) names_.remove();
  return nullptr;
}

int QNTshellCmd::runToString(const std::vector<std::string>& argv, QNTastr& out) {
  out.clear();
  const char* path = run(argv);
  if (path == nullptr) return QNNfileError::kShellNoOutput;
  QNTfileCloser file(std::fopen(platform::unitPath(path).c_str(), "re"));
  if (file.get() == nullptr) {
    names_.remove();
    return QNNfileError::kShellNoOutput;
  }
  char piece[kReadPiece];
  while (out.length() < maxOutput_) {
    const size_t want =
        std::min<size_t>(sizeof piece, static_cast<size_t>(maxOutput_ - out.length()));
    const size_t got = std::fread(piece, 1, want, file.get());
    if (got == 0) break;
    out.appendText(piece, static_cast<int>(got));
    if (std::memchr(piece, '\0', got) != nullptr) break;
  }
  names_.remove();
  return 0;
}

int QNTshellCmd::fuserList(const QNTastrc& path, QNTvector<FuserEntry>& out) {
  out.clear();
  if (path.isEmpty()) return QNNfileError::kShellEmptyPath;
  const int status = execute({"fuser", "-mv", path.text()});
  if (status == -1) return QNNfileError::kShellListOpen;
  // Nobody using an existing path is an answer, not a failure.
  const bool nobody =
      status == kFuserNoneFound && QNFfileType(path.text(), false) != kQNfileMissing;
  if (status != 0 && !nobody) {
    names_.remove();
    return QNNfileError::kShellListFailed;
  }
  int rc = 0;
  {
    QNTfilein listing(names_.path());
    if (listing.size() < 0) {
      rc = QNNfileError::kShellListOpen;
    } else if (!nobody) {
      rc = readFuserListing(listing, out);
    }
  }
  names_.remove();
  return rc;
}
