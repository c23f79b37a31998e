/*
 * Moves a log file by one rename, or by a rename and then "mv" when the directories differ.
 */
#include "app/common/BootLogMove.h"

#include <cstdio>
#include <string>

#include "QNFTlib/strings/QNTastr.h"
#include "platform/board/Board.h"
#include "platform/command/CommandRunner.h"

void moveBootLog(const char* source, const char* target) {
  const QNTastr sourceDir = QNTastr::dirWithSlash(QNTastr(source));
  const QNTastr targetDir = QNTastr::dirWithSlash(QNTastr(target));
  if (targetDir.length() == 0 || sourceDir == targetDir) {
    (void)std::rename(platform::unitPath(source).c_str(), platform::unitPath(target).c_str());
    return;
  }
  const std::string parked = std::string(source) + ".tmpren";
  // When this rename fails, for instance because the source is absent, nothing has been parked and
  // "mv" must not run.
  if (std::rename(platform::unitPath(source).c_str(), platform::unitPath(parked).c_str()) != 0)
    return;
  platform::CommandOptions options;
  options.mergeStderr = false;
  (void)platform::runCommand({"mv", parked, target}, options);
}
