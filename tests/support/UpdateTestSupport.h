// Update archives for the tests, made with GNU tar and gzip from files under the unit
// root, and the version text they carry.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/UnitRoot.h"

namespace qntest {

inline std::string versionText(const char* kind, const char* version = "V1.9.20",
                               const char* date = "2014-03-19 08:30") {
  return std::string("SoftwareUpdateArchive V1\nOrvane\n") + version + "\n" + date + "\n" + kind +
         "\n";
}

// A real tool as an argument list; it must succeed. Its standard output.
inline std::string mustRun(const std::vector<std::string>& argv) {
  int status = -1;
  std::string out = commandOutput(argv, &status);
  EXPECT_EQ(status, 0) << argv.front();
  return out;
}
// A fixed shell text (a pipeline, a redirection) whose paths are its arguments $1, $2, ...
inline std::string mustPipe(const char* script, std::vector<std::string> args) {
  args.insert(args.begin(), {"sh", "-c", script, "sh"});
  return mustRun(args);
}

// The members of one archive in a directory of their own under the root.
class ArchiveMaker {
 public:
  ArchiveMaker(const UnitRoot& root, std::string name) : root_(root), unitDir_("/tmp/src-" + name) {
    mustRun({"mkdir", "-p", real("")});
  }
  std::string real(const std::string& member) const { return root_.real(unitDir_ + "/" + member); }

  void version(const std::string& text) { member("version.txt", text); }
  void member(const std::string& name, const std::string& bytes) {
    root_.writeFile(unitDir_ + "/" + name, bytes);
    members_.push_back(name);
  }
  // An image of pseudo-random bytes (python3's generator), compressed by gzip into
  // "image.gz"; the raw image stays beside it as "image" for comparisons.
  void image(long size) {
    mustPipe(
        "python3 -c \"import random,sys; random.seed(7); "
        "sys.stdout.buffer.write(random.randbytes($1))\" > \"$2\"",
        {std::to_string(size), real("image")});
    mustPipe("gzip -n -c \"$1\" > \"$2\"", {real("image"), real("image.gz")});
    members_.push_back("image.gz");
  }
  // tar -czf over the members in the order they were added; returns the unit path.
  std::string archive(const std::string& unitPath) const {
    std::vector<std::string> argv = {"tar", "-czf", root_.real(unitPath), "-C", real("")};
    argv.insert(argv.end(), members_.begin(), members_.end());
    mustRun(argv);
    return unitPath;
  }

 private:
  const UnitRoot& root_;
  std::string unitDir_;
  std::vector<std::string> members_;
};

}  // namespace qntest
