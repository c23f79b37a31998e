// Update archives for the tests, made with GNU tar and gzip from files under the unit
// root, and the version text they carry.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/UnitRoot.h"

namespace qntest {

inline std::string versionText(const char* kind, const char* version = "V1.9.20",
                               const char* date = "2014-03-19 08:30") {
  return std::string("SoftwareUpdateArchive V1\nOrvane\n") + version + "\n" + date + "\n" + kind + "\n";
}

inline std::string mustRun(const std::string& cmd) {
  int status = -1;
  std::string out = shellOutput(cmd, &status);
  EXPECT_EQ(status, 0) << cmd;
  return out;
}

// The members of one archive in a directory of their own under the root.
class ArchiveMaker {
 public:
  ArchiveMaker(const UnitRoot& root, std::string name) : root_(root), unitDir_("/tmp/src-" + name) {
    mustRun("mkdir -p " + real(""));
  }
  std::string real(const std::string& member) const { return root_.real(unitDir_ + "/" + member); }

  void version(const std::string& text) { member("version.txt", text); }
  void member(const std::string& name, const std::string& bytes) {
    root_.writeFile(unitDir_ + "/" + name, bytes);
    members_ += " " + name;
  }
  // An image of pseudo-random bytes (python3's generator), compressed by gzip into
  // "image.gz"; the raw image stays beside it as "image" for comparisons.
  void image(long size) {
    mustRun("python3 -c \"import random,sys; random.seed(7); sys.stdout.buffer.write(random.randbytes(" +
            std::to_string(size) + "))\" > " + real("image"));
    mustRun("gzip -n -c " + real("image") + " > " + real("image.gz"));
    members_ += " image.gz";
  }
  // tar -czf over the members in the order they were added; returns the unit path.
  std::string archive(const std::string& unitPath) const {
    mustRun("tar -czf " + root_.real(unitPath) + " -C " + real("") + members_);
    return unitPath;
  }

 private:
  const UnitRoot& root_;
  std::string unitDir_;
  std::string members_;
};

}  // namespace qntest
