/*
 * Starts the core and other programs as child processes, mostly inside a private network
 * namespace, and talks to the core over loopback UDP. Processes are started through spawn and
 * reaped through waitChild or Program. A CoreUnit binds its log collector, prepares the unit root
 * and starts the core, then waits for the banner before a test may attach clients. The collector
 * has no thread of its own: lines are taken in, and dumps written, only while a caller polls it.
 * RemoteShell builds its datagrams by hand and needs a successful connect before it sends data.
 */
#include "support/CoreUnit.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <net/if.h>
#include <signal.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTcorelinkErrors.h"
#include "QNFTlib/corelink/QNTudpcommHeader.h"
#include "QNFTlib/net/QNTsockAddr.h"
#include "support/UnitLayout.h"
#include "support/Wait.h"

namespace qntest {
namespace {

// Only the presence of this environment variable counts, not its value; runInPrivateNetwork sets
// it for the child.
constexpr const char* kMarker = "QN_CORE_TEST_NAMESPACE";

}  // namespace

bool bringLoopbackUp() {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  // The present flags are read first so that setting IFF_UP leaves the others as they are.
  bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags |= IFF_UP;
  up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  close(fd);
  return up;
}

// fork and exec rather than posix_spawn, so that every program a test starts is killed
// when the test process ends, also when the test itself is killed.
pid_t spawn(const std::vector<std::string>& argv, const char* outputFile, bool nullInput,
            const char* workDir) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int report[2];
  // The pipe tells the parent whether exec worked. Close-on-exec shuts the child's end on success,
  // so the parent reads end of file; any failure before or at exec sends one byte instead.
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // The kernel ties this signal to the thread that forked, so spawn must be called from a thread
    // that outlives the child.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died between fork and prctl, no signal will come; a changed parent id reveals
    // that.
    if (getppid() != parent) _exit(127);
    bool ready = true;
    if (nullInput) {
      const int in = open("/dev/null", O_RDONLY);
      ready = in >= 0 && dup2(in, 0) == 0;
    }
    if (outputFile != nullptr) {
      const int out = open(outputFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // Error output is a duplicate of standard output, so both share one file offset and do not
      // overwrite each other.
      ready = ready && out >= 0 && dup2(out, 1) == 1 && dup2(1, 2) == 2;
    }
    if (workDir != nullptr && *workDir != '\0') ready = ready && chdir(workDir) == 0;
    if (ready) execvp(args[0], args.data());
    const char failed = 1;
    (void)!write(report[1], &failed, 1);
    _exit(127);
  }
  // The parent's own copy of the write end must be closed first, or the read below would never see
  // end of file.
  close(report[1]);
  char failed = 0;
  const bool execFailed = pid > 0 && read(report[0], &failed, 1) == 1;
  close(report[0]);
  if (execFailed) {
    // Reaps the child that failed to start, so that no zombie remains behind the -1.
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

pid_t spawnSelfUnderStrace(const std::vector<std::string>& straceArgs,
                           const std::vector<std::string>& selfArgs, const char* outputFile) {
  char self[4096] = {};
  // readlink adds no terminating NUL; the zeroed buffer and the byte held back supply it.
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return -1;
  std::vector<std::string> argv{"strace"};
  argv.insert(argv.end(), straceArgs.begin(), straceArgs.end());
  argv.push_back(self);
  argv.insert(argv.end(), selfArgs.begin(), selfArgs.end());
  const char* options = std::getenv("ASAN_OPTIONS");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  const std::string saved = options != nullptr ? options : "";
  // Existing options are kept and the new one comes last: "a=1" becomes "a=1:detect_leaks=0".
  setenv("ASAN_OPTIONS", (saved.empty() ? "" : saved + ":").append("detect_leaks=0").c_str(), 1);
  const pid_t pid = spawn(argv, outputFile, true);
  // The child took its copy of the environment at the fork, so this process can restore its own at
  // once; a variable that was unset is removed again rather than left empty.
  if (options != nullptr)
    setenv("ASAN_OPTIONS", saved.c_str(), 1);
  else
    unsetenv("ASAN_OPTIONS");
  return pid;
}

std::string safetyTraceCalls(bool files) {
  std::string calls =
      "reboot,iopl,ioperm,settimeofday,clock_settime,clock_adjtime,adjtimex,sethostname,"
      "swapon,swapoff,kexec_load,kexec_file_load,init_module,finit_module,delete_module,"
      "mount,umount2,fsmount,move_mount,mount_setattr,open_tree,pivot_root,chroot,ioctl,"
      "clone,clone3,fork,vfork,unshare,setns";
  // The appended list begins with a comma because it continues the one above.
  if (files)
    calls +=
        ",kill,tkill,tgkill,open,openat,openat2,creat,rename,renameat,renameat2,unlink,unlinkat,"
        "mkdir,mkdirat,rmdir,truncate,symlink,symlinkat,link,linkat";
  return calls;
}

std::string checkTrace(const std::string& script, const std::vector<std::string>& arguments,
                       int* status) {
  std::vector<std::string> argv{"python3", std::string(QN_SOURCE_DIR) + "/" + script};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return commandOutput(argv, status, {}, true);
}

int waitChild(pid_t pid, std::chrono::milliseconds deadline) {
  // Not "any child" (and at the deadline, kill(-1) would end every process of the user).
  if (pid <= 0) return -1;
  const auto limit = std::chrono::steady_clock::now() + deadline;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > limit) {
      // SIGKILL cannot be caught, so the blocking waitpid that follows only collects the child.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // polling the child's end
  }
  // Death by a signal also gives -1, so a caller cannot tell it from an overrun.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string programPath(const std::string& name) {
  return std::string(QN_PROGRAM_DIR) + "/" + name;
}

bool insidePrivateNetwork() { return std::getenv(kMarker) != nullptr; }

int rerunInPrivateNetwork() { return rerunInPrivateNetwork(std::chrono::seconds(120)); }

// Must be called from within a running test: the filter is built from the current test's names, so
// the child runs that one test, as in "--gtest_filter=Suite.Name".
int rerunInPrivateNetwork(std::chrono::seconds deadline) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return -1;
  return runInPrivateNetwork({self, filter}, deadline);
}

int runInPrivateNetwork(const std::vector<std::string>& argv, std::chrono::seconds deadline) {
  // With -r the caller becomes root in a new user namespace, which lets an ordinary user create
  // the network (-n) and IPC (-i) namespaces. unshare then execs the program in its own place, so
  // the status waited for is the program's.
  std::vector<std::string> command{"unshare", "-r", "-n", "-i"};
  command.insert(command.end(), argv.begin(), argv.end());
  // Set only around the spawn: the child inherits the marker, while this process goes on counting
  // as outside.
  setenv(kMarker, "1", 1);
  const pid_t pid = spawn(command, nullptr);
  unsetenv(kMarker);
  if (pid < 0) return -1;
  return waitChild(pid, deadline);
}

int runSelfInPrivateNetwork(int argc, char** argv, std::chrono::seconds deadline) {
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return -1;
  // The resolved path replaces argv[0], which may be relative or a bare name.
  std::vector<std::string> args{self};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  return runInPrivateNetwork(args, deadline);
}

Program::Program(const std::string& path, const std::vector<std::string>& args,
                 const std::string& outputFile, const std::string& workDir) {
  std::vector<std::string> argv{path};
  argv.insert(argv.end(), args.begin(), args.end());
  // When the start fails, pid_ stays -1: running() is then false and wait() returns -1 at once.
  pid_ = spawn(argv, outputFile.c_str(), false, workDir.c_str());
}

Program::~Program() {
  // Asks politely first; wait() kills the program if it has not ended after five seconds.
  if (running()) {
    kill(pid_, SIGTERM);
    wait(std::chrono::seconds(5));
  }
}

// running() comes first because it reaps an ended child, whose pid the system may since have given
// to another process.
bool Program::signal(int signalNumber) { return running() && kill(pid_, signalNumber) == 0; }

// Collects the exit status as a side effect: waitpid delivers it only once, so it is kept in
// status_ for wait() and later calls.
bool Program::running() {
  if (pid_ < 0 || status_ >= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == 0) return true;
  // 256 lies outside the exit codes 0 to 255, so death by a signal is still recorded as ended
  // (status_ >= 0) without looking like a normal exit.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 256;
  return false;
}

int Program::wait(std::chrono::milliseconds deadline) {
  if (status_ >= 0 || pid_ < 0) return status_;
  status_ = waitChild(pid_, deadline);
  return status_;
}

LogCollector::LogCollector(bool listen) {
  if (listen) {
    EXPECT_EQ(0, socket_.bindAddr(QNTsockAddr::loopbackIPv4(7997), false));
  }
}

bool LogCollector::receiveOne(int timeoutMs) {
  // A collector made with listen false has no open socket, so drain() ends at once.
  if (!socket_.isOpen()) return false;
  char buffer[1500];
  const int n =
      socket_.receiveDatagram(buffer, sizeof buffer, static_cast<int64_t>(timeoutMs) * 1000);
  if (n <= 0) return false;
  // One trailing NUL is dropped: "abc" sent with its terminator arrives as 4 bytes and is stored
  // as 3.
  lines_.emplace_back(buffer, static_cast<size_t>(buffer[n - 1] == '\0' ? n - 1 : n));
  // The line is stored before dump() runs, which relies on the command being the last entry.
  if (!dumpRoot_.empty()) dump(lines_.back());
  return true;
}

void LogCollector::dump(const std::string& line) {
  static const std::string kCommand = "Special-dump-to-compressed-file-remote-command: ";
  const size_t at = line.find(kCommand);
  if (at == std::string::npos) return;
  // Trailing blanks and control characters, such as a newline, are not part of the path. The
  // unsigned comparison keeps bytes above 0x7F, which a signed char would make negative.
  std::string path = line.substr(at + kCommand.size());
  while (!path.empty() && static_cast<unsigned char>(path.back()) <= ' ') path.pop_back();
  std::string text;
  // Leaves out the last line, the command itself: with three lines stored, the first two are
  // written.
  for (size_t i = 0; i + 1 < lines_.size(); ++i) text += lines_[i] + "\n";
  int status = -1;
  // With -n, gzip stores no name or time stamp in the file's header.
  const std::string packed = commandOutput({"gzip", "-c", "-n"}, &status, text);
  std::ofstream(dumpRoot_ + path + ".gz", std::ios::binary) << packed;
}

bool LogCollector::contains(const std::string& text) const {
  for (const std::string& line : lines_) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// Looks at the lines already stored before receiving more, so an old match succeeds at once; call
// clear() first when only a new line should count.
bool LogCollector::waitFor(const std::string& text, std::chrono::milliseconds deadline) {
  const auto limit = std::chrono::steady_clock::now() + deadline;
  while (!contains(text)) {
    if (std::chrono::steady_clock::now() > limit) return false;
    receiveOne(50);
  }
  return true;
}

// Reads on until 100 ms pass without a datagram, so a steady sender keeps it going. The result
// refers to the collector's own list, which later receives and clear() change.
const std::vector<std::string>& LogCollector::drain() {
  while (receiveOne(100)) {}
  return lines_;
}

// log_ is bound in the initializer list, before the core starts, so that the banner cannot be sent
// to a port nobody holds.
CoreUnit::CoreUnit(const std::vector<std::string>& extraArgs, Start start, LogPort logPort)
    : logPort_(logPort), log_(logPort == LogPort::hold), extraArgs_(extraArgs), start_(start) {
  EXPECT_TRUE(bringLoopbackUp());
  if (start_ == Start::installed) {
    EXPECT_TRUE(layOutUnit(root_, {"core"}));
  }
  // Holds the same kVersion that startCore expects in the banner.
  root_.writeFile("/flash/dovuvez/version.txt", std::string("Orvane\ntest\n") + kVersion + "\n");
  startCore();
}

void CoreUnit::startCore() {
  std::vector<std::string> args{"-log", "conso", "-logudp", "127.0.0.1"};
  // The caller's arguments follow the fixed ones.
  args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
  if (start_ == Start::installed) {
    // From the software folder, as the unit starts it: the hub finds bin/renewer there.
    core_ = std::make_unique<Program>(root_.real(std::string(kInstalledBin) + "/core"), args,
                                      root_.real("/var/log/core.out"), root_.real(kInstalledDir));
  } else {
    core_ = std::make_unique<Program>(programPath("core"), args, root_.real("/var/log/core.out"));
  }
  const std::string banner = std::string("***** Orvane Core ") + kVersion;
  // With the port left to another collector, log_ receives nothing, so the core's output file is
  // watched instead.
  if (logPort_ == LogPort::leave) {
    // Its console copy of the banner, which comes at the same point.
    EXPECT_TRUE(waitUntil("the core's banner", [&] {
      return output().find(banner) != std::string::npos;
    })) << output();
  } else {
    EXPECT_TRUE(log_.waitFor(banner)) << output();
  }
}

// SIGKILL gives the core no chance to shut down in order. The wait reaps the old process before
// the new one starts, and clearing the log keeps the old banner from satisfying startCore.
void CoreUnit::restartCore() {
  core_->signal(SIGKILL);
  core_->wait(std::chrono::seconds(5));
  core_.reset();
  log_.clear();
  startCore();
}

// Stops the core while its unit root and log socket still exist.
CoreUnit::~CoreUnit() { core_.reset(); }

std::string CoreUnit::output() const {
  std::ifstream in(root_.real("/var/log/core.out"));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int CoreUnit::tryAttach(QNTudpClient& client, int type) { return attachWithRetry(client, type); }

int attachWithRetry(QNTudpClient& client, int type) {
  // The banner comes before the bind: retry until the hub answers or time is up.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int result = 0;
  do {
    result = client.connect(QNTsockAddr::loopbackIPv4(7999), type, 200'000);
  } while (result == QNNcorelinkError::kNoConnectReply && std::chrono::steady_clock::now() < limit);
  return result;
}

std::unique_ptr<QNTudpClient> CoreUnit::attach(int type) {
  auto client = std::make_unique<QNTudpClient>();
  // A failed connect marks the test as failed but does not stop it, and the client is returned all
  // the same.
  EXPECT_EQ(0, tryAttach(*client, type)) << "type " << type;
  return client;
}

RemoteShell::RemoteShell(uint32_t address, uint32_t type) : type_(type) {
  QNTsockAddr local;
  // Port 0 lets the system choose; the address is what makes the sender appear as another host.
  local.setIPv4(address, 0);
  EXPECT_EQ(0, socket_.openBound(QNTsockAddr::loopbackIPv4(7999), local));
  socket_.setDestination(QNTinetAddr(0x7F000001, 7999));
}

// Whether the hub answered with a slot; a refusal is an answer too.
bool RemoteShell::connect() {
  // The banner comes before the bind: retry until the hub answers or time is up.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::string reply;
  do {
    sequence_ = 0;  // a connect request always carries sequence 0
    // No slot is assigned yet, so the request carries 0xFF in its place.
    sendPacket(QNTudpcommHeader::kConnect, u32(type_), 0xFF);
    if (receive(reply, 200) && reply.size() == 4) {
      // All ones is the hub's refusal; otherwise the low byte is the slot, so the bytes 03 00 00
      // 00 give slot 3.
      if (readU32(reply) == 0xFFFFFFFFu) return false;
      slot_ = static_cast<uint8_t>(readU32(reply));
      return true;
    }
  } while (std::chrono::steady_clock::now() < limit);
  return false;
}

void RemoteShell::sendPacket(uint8_t type, const std::string& payload, uint8_t slot) {
  QNTudpcommHeader header;
  header.slot = slot;
  header.type = type;
  // The counter is cut to the header's 16 bits: after 65535 the next packet carries 0.
  header.sequence = static_cast<uint16_t>(sequence_++);
  header.source = kShellType;
  header.destination = type == QNTudpcommHeader::kData ? 0 : 0xFFFF;
  uint8_t bytes[QNTudpcommHeader::kSize];
  header.writeTo(bytes);
  const std::string datagram = std::string(reinterpret_cast<char*>(bytes), sizeof bytes) + payload;
  socket_.sendDatagram(datagram.data(), static_cast<int>(datagram.size()));
}

void RemoteShell::sendData(const std::string& payload) {
  sendPacket(QNTudpcommHeader::kData, payload, slot_);
}

std::string RemoteShell::ask(const std::string& payload) {
  // Discards what is already waiting until 100 ms stay quiet, so that an earlier message is not
  // taken for the reply.
  while (!silent(100)) {}
  sendData(payload);
  std::string reply;
  return receive(reply) ? reply : std::string("<none>");
}

// A message that does arrive is consumed, and its content is lost.
bool RemoteShell::silent(int timeoutMs) {
  std::string payload;
  return !receive(payload, timeoutMs);
}

bool RemoteShell::waitPacket(uint8_t type, int timeoutMs) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  char buffer[8000];
  while (std::chrono::steady_clock::now() < limit) {
    // Waits in slices of 100 ms, so the call can overrun timeoutMs by about one slice. Packets of
    // other types are read and dropped, data included.
    const int n = socket_.receiveDatagram(buffer, sizeof buffer, 100'000);
    if (n >= QNTudpcommHeader::kSize &&
        QNTudpcommHeader::readFrom(reinterpret_cast<uint8_t*>(buffer)).type == type)
      return true;
  }
  return false;
}

// Returns the next data or connect packet, passing over keep-alives and other types. The time-out
// applies to each of up to ten reads, so the whole call can take longer than timeoutMs. The
// payload is meaningful only on true, since a packet of another type overwrites it too.
bool RemoteShell::receive(std::string& payload, int timeoutMs) {
  char buffer[8000];
  for (int i = 0; i < 10; ++i) {
    const int n =
        socket_.receiveDatagram(buffer, sizeof buffer, static_cast<int64_t>(timeoutMs) * 1000);
    if (n < QNTudpcommHeader::kSize) return false;
    const QNTudpcommHeader header = QNTudpcommHeader::readFrom(reinterpret_cast<uint8_t*>(buffer));
    if (header.type == QNTudpcommHeader::kKeepAlive) continue;
    payload.assign(buffer + QNTudpcommHeader::kSize,
                   static_cast<size_t>(n) - QNTudpcommHeader::kSize);
    if (header.type == QNTudpcommHeader::kData || header.type == QNTudpcommHeader::kConnect)
      return true;
  }
  return false;
}

std::string nextMessage(QNTudpClient& client, int timeoutMs) {
  const int n = client.waitMsg(static_cast<int64_t>(timeoutMs) * 1000);
  // A message with an empty payload looks the same as a time-out here.
  if (n <= 0) return std::string();
  return std::string(reinterpret_cast<const char*>(client.rxMsg().payload()),
                     static_cast<size_t>(n));
}

// True when nothing arrives in time; a message that does arrive is consumed.
bool quiet(QNTudpClient& client, int timeoutMs) { return nextMessage(client, timeoutMs).empty(); }

// Lowest byte first on any host: 39 becomes 27 00 00 00 in hex.
std::string u32(uint32_t v) {
  const char bytes[4] = {static_cast<char>(v), static_cast<char>(v >> 8),
                         static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
  return std::string(bytes, 4);
}

uint32_t readU32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  // Too few bytes give 0 instead of a read past the end: of 12 bytes, offset 8 is the last that
  // can be read. The copy uses the host's byte order, so it reverses u32 on a little-endian
  // machine.
  if (bytes.size() >= at + 4) std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

}  // namespace qntest
