// Runs one of the system's commands with its output (standard output and error)
// captured in a numbered file in "/tmp/", and hands the output back as text or, for
// "fuser", as the list of processes that use a mount. The command is an argument list
// written by the code; data (paths, names) goes in as separate arguments and never
// reaches a shell. Not for long-running or interactive commands.
#pragma once

#include <string>
#include <vector>

#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/files/QNTnumberedName.h"
#include "QNFTlib/strings/QNTastr.h"

class QNTshellCmd {
 public:
  static constexpr int kDefaultOutput = 1000;
  static constexpr int kLargeOutput = 20000;

  enum class Limit { standard, large };

  struct FuserEntry {
    char access[6] = {};  // the access code fuser prints, at most five characters
    QNTastr command;
  };

  // Output limit kDefaultOutput, or kLargeOutput with Limit::large.
  explicit QNTshellCmd(Limit limit = Limit::standard);

  // At least kDefaultOutput; returns the new value.
  int setMaxOutput(int n);
  int maxOutput() const { return maxOutput_; }

  // Runs argv; the output file's unit path when it ended with status 0, else null (and
  // the output file is gone).
  const char* run(const std::vector<std::string>& argv);
  // At most maxOutput bytes of the output (up to a NUL byte) into out: 0, or -5741.
  [[nodiscard]] int runToString(const std::vector<std::string>& argv, QNTastr& out);
  // The processes that use the file system mounted at path: 0 (an empty list when
  // nobody uses it), -5740 empty path, -5744 the command failed, -5743 its output
  // cannot be read, -5747 a successful command printed nothing.
  [[nodiscard]] int fuserList(const QNTastrc& path, QNTvector<FuserEntry>& out);

 private:
  static constexpr int kReadPiece = 600;

  // Runs argv with its output in a fresh numbered file: the command's status, or -1
  // when no file could be made.
  int execute(const std::vector<std::string>& argv);

  QNTnumberedName names_;
  int maxOutput_;
};
