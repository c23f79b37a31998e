// The arguments of the directory-server stand-in (tests/peers/standins/directory.py) for
// the units of this tree: the address it listens on, the units' scrambler and digest
// constants, their directory password, the groups ("name=password") and the further
// servers it names. For the targets that link the call engine (its constants come from
// there); header-only, so the support library does not.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/telephony/base/RvcpProtocol.h"
#include "app/telephony/directory/DirectoryPassword.h"
#include "app/telephony/directory/PasswordDigest.h"

namespace qntest {

inline std::vector<std::string> directoryArgs(const std::string& listen,
                                              const std::vector<std::string>& groups,
                                              const std::string& servers = "") {
  char scramble[16];
  std::snprintf(scramble, sizeof scramble, "0x%08X", rvcp::kScramblerConstant);
  const std::string digest = std::to_string(PasswordDigest::kMixMultiply1) + "," +
                             std::to_string(PasswordDigest::kMixShift1) + "," +
                             std::to_string(PasswordDigest::kMixMultiply2) + "," +
                             std::to_string(PasswordDigest::kMixShift2) + "," +
                             std::to_string(PasswordDigest::kMixMultiply3) + "," +
                             std::to_string(PasswordDigest::kOffsetMultiplier);
  std::vector<std::string> args{
      "--listen",           listen, "--scramble-constant", scramble,
      "--digest-constants", digest, "--server-password",   directoryPassword()};
  for (const std::string& group : groups) {
    args.push_back("--group");
    args.push_back(group);
  }
  if (!servers.empty()) {
    args.push_back("--servers");
    args.push_back(servers);
  }
  return args;
}

}  // namespace qntest
