#include "support/StandIn.h"

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/CoreUnit.h"

namespace qntest {

std::string standInPath(const std::string& name) {
  return std::string(QN_SOURCE_DIR) + "/tests/peers/standins/" + name + ".py";
}

StandIn::StandIn(const std::string& name, const std::string& recordFile, uint16_t controlPort,
                 const std::vector<std::string>& args, const std::string& logFile)
    : record_(recordFile), controlPort_(controlPort) {
  std::vector<std::string> argv{"python3",  standInPath(name), "--record",
                                recordFile, "--control",       std::to_string(controlPort)};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_ = spawn(argv, logFile.c_str(), true);
}

StandIn::~StandIn() { stop(); }

void StandIn::stop() {
  // running() forgets a stand-in that has already ended (and was reaped).
  if (running()) {
    kill(pid_, SIGTERM);
    (void)waitChild(pid_, std::chrono::seconds(5));
  }
  pid_ = -1;
}

bool StandIn::running() {
  if (pid_ < 0) return false;
  int status = 0;
  // A return of 0 means the child still runs. Otherwise it has been reaped or cannot be waited
  // for, and the id is dropped: the system may reuse it, and stop() must not signal a stranger.
  if (waitpid(pid_, &status, WNOHANG) == 0) return true;
  pid_ = -1;
  return false;
}

bool StandIn::waitReady(std::chrono::milliseconds deadline) {
  return waitFor({{"event", "\"log\""}, {"text", "\"ready\""}}, 1, deadline);
}

std::string StandIn::command(const std::string& text) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(controlPort_);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  pollfd p{fd, POLLIN, 0};
  std::string reply = "<none>";
  if (poll(&p, 1, 3000) == 1) {
    char buffer[512];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n >= 0) reply.assign(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return reply;
}

std::vector<std::string> StandIn::lines() const {
  std::ifstream in(record_);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    // A line without its closing brace may still be in the middle of being written; it is left out
    // now and picked up by a later read.
    if (!line.empty() && line.back() == '}') out.push_back(line);
  }
  return out;
}

std::vector<std::string> StandIn::find(
    const std::vector<std::pair<std::string, std::string>>& fields) const {
  std::vector<std::string> out;
  for (const std::string& line : lines()) {
    bool all = true;
    for (const auto& [key, value] : fields) all = all && recordField(line, key) == value;
    if (all) out.push_back(line);
  }
  return out;
}

bool StandIn::waitFor(const std::vector<std::pair<std::string, std::string>>& fields, size_t count,
                      std::chrono::milliseconds deadline) const {
  const auto limit = std::chrono::steady_clock::now() + deadline;
  // The file is searched before the clock is checked, so a match already on record counts even
  // with a deadline of zero.
  while (find(fields).size() < count) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // polling the record file
  }
  return true;
}

// For {"code": 70, "text": "a\"b"} the key code gives 70 and the key text gives "a\"b" with its
// outer quotes: a backslash skips two characters, so an escaped quote does not end the value.
std::string recordField(const std::string& line, const std::string& key) {
  const std::string tag = "\"" + key + "\": ";
  const size_t at = line.find(tag);
  if (at == std::string::npos) return std::string();
  size_t begin = at + tag.size();
  size_t end = begin;
  if (end < line.size() && line[end] == '"') {
    ++end;
    while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
    ++end;
  } else {
    while (end < line.size() && line[end] != ',' && line[end] != '}') ++end;
  }
  // An unclosed text can push end past the line, hence the clamp.
  return line.substr(begin, std::min(end, line.size()) - begin);
}

std::string fromHex(const std::string& hex) {
  std::string out;
  // Takes whole pairs, so "0aff" gives the bytes 10 and 255 and a last odd digit is ignored; a
  // pair such as "zz" makes stoi throw.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

std::string toHex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // unsigned char keeps c >> 4 within 0 to 15; a negative char would index before the table.
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

}  // namespace qntest
