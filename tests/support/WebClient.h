// A web unit's clients in tests: curl as it stands against the unit's web port, the text
// item of a variable update, and the folder of the playwright-core that drives Debian's
// chromium.
// QN_SOURCE_DIR and QN_BINARY_DIR come from the test target.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "support/CoreUnit.h"
#include "support/UnitRoot.h"

namespace qntest {

inline constexpr const char* kBase = "http://127.0.0.1:80";

inline std::string textItem(int32_t id, const std::string& text) {
  return u32(static_cast<uint32_t>(id)) + u32('s') + text + '\0';
}

struct Reply {
  std::string code;  // "000": closed without an answer
  std::string header;
  std::string body;
};

// One request through curl as it stands (--path-as-is), extra arguments before the URL,
// given up after seconds.
inline Reply curl(const std::string& path, std::vector<std::string> extra = {}, int seconds = 5) {
  std::vector<std::string> argv{
      "curl", "-s", "-g", "--path-as-is",  "--max-time", std::to_string(seconds),
      "-D",   "-",  "-w", "\n%{http_code}"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.push_back(std::string(kBase) + path);
  const std::string out = commandOutput(argv);
  Reply reply;
  const size_t codeAt = out.rfind('\n');
  reply.code = codeAt == std::string::npos ? out : out.substr(codeAt + 1);
  const std::string all = codeAt == std::string::npos ? "" : out.substr(0, codeAt);
  const size_t split = all.find("\r\n\r\n");
  reply.header = split == std::string::npos ? all : all.substr(0, split + 4);
  reply.body = split == std::string::npos ? "" : all.substr(split + 4);
  return reply;
}

// The folder of the set-up script's playwright-core (its node_modules inside), "" when it
// is not there: ORVANE_TOOLS_DIR, else the build tree's tools, else the default build's.
inline std::string playwrightDir() {
  std::vector<std::string> candidates;
  if (const char* tools = std::getenv("ORVANE_TOOLS_DIR")) candidates.push_back(tools);
  candidates.push_back(QN_BINARY_DIR "/tools");
  candidates.push_back(QN_SOURCE_DIR "/build/tools");
  for (const std::string& tools : candidates) {
    struct stat st {};
    const std::string marker = tools + "/playwright/node_modules/playwright-core/package.json";
    if (stat(marker.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return tools + "/playwright";
  }
  return "";
}

// The front panel's frame buffer (System V segment 0x4451, 16384 words of one pixel
// each, the grey level in the low 4 bits) as the panel leaves it, for the logs page:
// word i holds the python3 expression wordOf of i. Run inside the test's private IPC
// namespace. True once written.
inline bool writePanelFrameBuffer(const std::string& wordOf) {
  int status = -1;
  const std::string made = pythonOutput(
      "import ctypes\n"
      "libc = ctypes.CDLL(None, use_errno=True)\n"
      "libc.shmat.restype = ctypes.c_void_p\n"
      "sid = libc.shmget(0x4451, 65536, 0o1666)\n"
      "assert sid >= 0\n"
      "base = libc.shmat(sid, None, 0)\n"
      "words = (ctypes.c_uint32 * 16384).from_address(base)\n"
      "for i in range(16384):\n"
      "    words[i] = " +
          wordOf +
          "\n"
          "libc.shmdt(ctypes.c_void_p(base))\n"
          "print('made')\n",
      &status);
  return status == 0 && made == "made";
}

}  // namespace qntest
