/*
 * Checks a requested name in two stages: first the text alone (form, components, allowed folder,
 * listed names), then the disk, where realpath shows where the folders really lie and lstat what
 * stands at the name. The result joins the resolved parent folder and the last component, so links
 * in the folder part are already followed.
 */
#include "QNFTlib/files/QNFdumpTarget.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

#include "platform/board/Board.h"

namespace {

constexpr std::string_view kTmpFolder = "/tmp";
constexpr std::string_view kAllowedFolders[] = {kTmpFolder, QNNdumpTarget::kFlashFolder};

std::string realFolder(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return "";
  return resolved;
}

bool inside(const std::string& path, const std::string& folder) {
  // The character after the prefix must be a slash, or /tmpx would count as inside /tmp.
  return !folder.empty() && path.size() >= folder.size() &&
         path.compare(0, folder.size(), folder) == 0 &&
         (path.size() == folder.size() || path[folder.size()] == '/' || folder == "/");
}

bool plainComponents(std::string_view name) {
  // Starts at 1 because the caller has already checked the leading slash; /tmp//a yields an empty
  // part and fails.
  for (size_t start = 1; start <= name.size();) {
    const size_t end = name.find('/', start);
    const std::string_view part =
        name.substr(start, end == std::string_view::npos ? end : end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

template <size_t N>
bool listed(std::string_view name, const std::string_view (&names)[N]) {
  for (std::string_view known : names) {
    if (name == known) return true;
  }
  return false;
}

}  // namespace

std::string QNFresolveDumpTarget(std::string_view name) {
  if (name.empty() || name.front() != '/' || name.back() == '/') return "";
  // System calls end a path at a NUL, so they would see another name than the one checked here.
  if (name.size() > QNNdumpTarget::kMaxName || name.find('\0') != std::string_view::npos) return "";
  if (!plainComponents(name)) return "";
  std::string_view folder;
  for (std::string_view allowed : kAllowedFolders) {
    if (name.size() > allowed.size() + 1 && name.substr(0, allowed.size()) == allowed &&
        name[allowed.size()] == '/')
      folder = allowed;
  }
  if (folder.empty()) return "";
  const std::string_view base = name.substr(name.rfind('/') + 1);
  // /tmp/a.gz has 4 + 1 + 4 = 9 characters and matches; /tmp/x/a.gz has 11 and does not.
  const bool directlyInside = name.size() == folder.size() + 1 + base.size();
  if (folder == QNNdumpTarget::kFlashFolder &&
      !(directlyInside && listed(base, QNNdumpTarget::kFlashNames)))
    return "";
  const std::string real = platform::unitPath(name);
  const std::string allowedReal = realFolder(platform::unitPath(folder));
  // The parent folder must exist: realpath fails otherwise, and the empty result is not inside any
  // folder.
  const std::string parentReal = realFolder(real.substr(0, real.rfind('/')));
  if (!inside(parentReal, allowedReal)) return "";
  struct stat st {};
  // lstat looks at a link itself, so a link fails the regular-file test even when it leads to a
  // regular file.
  if (lstat(real.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return "";
    // What stands in /tmp under another name is some other program's file.
    if (folder == kTmpFolder && !(directlyInside && listed(base, QNNdumpTarget::kTmpNames)))
      return "";
  }
  return parentReal + real.substr(real.rfind('/'));
}
