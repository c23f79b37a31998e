#include "support/Capture.h"

#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/CoreUnit.h"

namespace qntest {
namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

Capture::Capture(const std::string& interface, const std::string& filter, const std::string& file) : file_(file) {
  const std::string log = file + ".log";
  pid_ = spawn({"dumpcap", "-q", "-i", interface, "-f", filter, "-w", file}, log.c_str(), true);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (pid_ > 0 && std::chrono::steady_clock::now() < limit) {
    if (readAll(log).find("Capturing on") != std::string::npos) {
      started_ = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // polling dumpcap's start line
  }
}

Capture::~Capture() { stop(); }

void Capture::stop() {
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  waitChild(pid_, std::chrono::seconds(5));
  pid_ = -1;
}

std::vector<std::string> Capture::fields(const std::string& displayFilter, const std::vector<std::string>& names) {
  stop();
  const std::string out = file_ + ".fields";
  std::vector<std::string> argv{"tshark", "-r", file_, "-o", "rtp.heuristic_rtp:TRUE", "-Y", displayFilter,
                                "-T", "fields"};
  for (const std::string& name : names) {
    argv.push_back("-e");
    argv.push_back(name);
  }
  const pid_t pid = spawn(argv, out.c_str(), true);
  std::vector<std::string> lines;
  if (pid < 0 || waitChild(pid, std::chrono::seconds(60)) != 0) return lines;
  std::istringstream text(readAll(out));
  std::string line;
  // tshark's notes about running as root go to the same file; they hold no tab.
  while (std::getline(text, line)) {
    if (line.find('\t') != std::string::npos || (names.size() == 1 && !line.empty() && line.find(' ') == std::string::npos))
      lines.push_back(line);
  }
  return lines;
}

}  // namespace qntest
