#include "support/Capture.h"

#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <netinet/in.h>
#include <signal.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "support/CoreUnit.h"

namespace qntest {
namespace {

off_t sizeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// dumpcap says it captures a moment before packets reach it: probe datagrams to the
// discard port until the first of them is in the file.
void Capture::probe(uint32_t address) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(kProbePort);
  to.sin_addr.s_addr = htonl(address);
  const off_t empty = sizeOf(file_);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  started_ = false;
  while (!started_ && std::chrono::steady_clock::now() < limit) {
    sendto(fd, "probe", 5, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polling the capture file
    started_ = sizeOf(file_) > empty;
  }
  close(fd);
}

Capture::Capture(const std::string& interface, const std::string& filter, const std::string& file,
                 uint32_t probeAddress)
    : file_(file), probeAddress_(probeAddress) {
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
  if (started_) probe(probeAddress);
}

Capture::~Capture() { stop(); }

void Capture::stop() {
  if (pid_ < 0) return;
  // dumpcap writes what reaches it in blocks: a last probe shows that everything sent
  // before it is in the file.
  if (started_) probe(probeAddress_);
  kill(pid_, SIGTERM);
  waitChild(pid_, std::chrono::seconds(5));
  pid_ = -1;
}

std::string Capture::output() const { return readAll(file_ + ".log") + readAll(file_ + ".fields"); }

std::vector<std::string> Capture::fields(const std::string& displayFilter,
                                         const std::vector<std::string>& names) {
  stop();
  const std::string out = file_ + ".fields";
  std::vector<std::string> argv{"tshark", "-r",          file_, "-o",    "rtp.heuristic_rtp:TRUE",
                                "-Y",     displayFilter, "-T",  "fields"};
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
    if (line.find('\t') != std::string::npos ||
        (names.size() == 1 && !line.empty() && line.find(' ') == std::string::npos))
      lines.push_back(line);
  }
  return lines;
}

}  // namespace qntest
