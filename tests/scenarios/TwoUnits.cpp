#include "scenarios/TwoUnits.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/common/PublicGroup.h"
#include "app/telephony/base/RvcpProtocol.h"
#include "support/CoreUnit.h"
#include "support/DirectoryArgs.h"
#include "support/ProcessStats.h"
#include "support/UnitRoot.h"

namespace qntest::scenario {

namespace {

constexpr uint16_t kDirectoryControl = 7421;
constexpr int kCodecType = 2;

// Copies the bytes in memory order, so the result is little-endian only on a little-endian host:
// there 7421 (0x1CFD) becomes FD 1C.
std::string u16le(uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }
// The terminator is built as a counted string because appending the literal "\0" would add
// nothing.
std::string nulText(const std::string& s) { return s + std::string(1, '\0'); }

// A setting item of message 15: id, kind letter, value.
std::string textItem(uint32_t id, const std::string& value) {
  return u32(id) + u32('s') + nulText(value);
}
std::string numberItem(uint32_t id, uint32_t value) { return u32(id) + u32('u') + u32(value); }

bool waitEnabled(NetUnit& unit) {
  return unit.codec().waitFor({{"dir", "\"tx\""}, {"code", "95"}}, 1, 10s) &&
         unit.netkeeper().waitFor({{"dir", "\"tx\""}, {"code", "37"}}, 1, 10s);
}

// Finds the line that starts with key and parses the number after it; stol skips the padding and
// stops at the unit, so "VmRSS:   1234 kB" gives 1234. A process that has gone or a missing key
// gives 0.
long procField(pid_t pid, const std::string& file, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  return 0;
}

}  // namespace

// Cuts the value at its first NUL; without one, find gives npos and the whole value is returned.
// An absent tag and an empty text both come back as "".
std::string Datagram::text(const std::string& tag) const {
  const auto it = fields.find(tag);
  if (it == fields.end()) return "";
  return it->second.substr(0, it->second.find('\0'));
}

// Unlike text(), keeps bytes after a NUL, which binary values need.
std::string Datagram::raw(const std::string& tag) const {
  const auto it = fields.find(tag);
  return it == fields.end() ? "" : it->second;
}

// Feeds one line per captured packet to wire.py on its standard input and parses the lines it
// prints: time, addresses, ports, type, then comma-separated tag=hex items.
std::vector<Datagram> decode(Capture& capture, const std::string& displayFilter) {
  const std::vector<std::string> lines = capture.fields(
      displayFilter,
      {"frame.time_epoch", "ip.src", "ip.dst", "udp.srcport", "udp.dstport", "udp.payload"});
  std::string input;
  for (const std::string& line : lines) input += line + "\n";
  char constant[16];
  // The decoder gets the scrambler constant from the application's own header, so the two cannot
  // drift apart.
  std::snprintf(constant, sizeof constant, "0x%08X", rvcp::kScramblerConstant);
  int status = 0;
  const std::string decoded =
      commandOutput({"python3", std::string(QN_SOURCE_DIR) + "/tests/scenarios/wire.py", constant},
                    &status, input);
  std::vector<Datagram> out;
  std::istringstream in(decoded);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    Datagram d;
    std::string fields;
    row >> d.time >> d.source >> d.destination >> d.sourcePort >> d.destinationPort >> d.type >>
        fields;
    // A line with fewer than seven columns, or with text where a number belongs, leaves the stream
    // failed and is dropped.
    if (!row) continue;
    if (d.destinationPort == Capture::kProbePort) continue;  // the capture's own probes
    std::istringstream items(fields);
    std::string item;
    while (std::getline(items, item, ',')) {
      const size_t eq = item.find('=');
      // Values travel as hex, so a comma or equals sign inside one cannot split an item. A tag
      // that occurs twice keeps its last value.
      if (eq != std::string::npos) d.fields[item.substr(0, eq)] = fromHex(item.substr(eq + 1));
    }
    out.push_back(d);
  }
  return out;
}

std::vector<Datagram> ofType(const std::vector<Datagram>& wire, int type,
                             const std::string& source) {
  std::vector<Datagram> out;
  for (const Datagram& d : wire)
    if (d.type == type && (source.empty() || d.source == source)) out.push_back(d);
  return out;
}

TwoUnits::TwoUnits() = default;

// The dump comes first because it reads the drivers, captures and directory that the following
// lines destroy.
TwoUnits::~TwoUnits() {
  if (testing::Test::HasFailure()) dump();
  {
    // The captures' last probes go out from A.
    UnitNamespace::Scope inA(a.space());
    serverCapture.reset();
    capture.reset();
  }
  directory.reset();
  driverA.reset();
  driverB.reset();
  // Each unit's hub waits a moment for its clients when it stops: both at once.
  std::thread stopA([this] { a.stop(); });
  b.stop();
  // The thread uses this object's members, and destroying a thread that is still joinable would
  // terminate the process.
  stopA.join();
}

// Stops at the first step that fails and returns false, leaving later members null. The captures
// start before the settings are sent, so traffic the settings cause is recorded too.
bool TwoUnits::up(const UnitSetup& setupA, const UnitSetup& setupB, bool withDirectory) {
  if (!joinUnits(a, 1, b, 2)) {
    ADD_FAILURE() << "veth pair not made";
    return false;
  }
  if (withDirectory) {
    if (a.space().run({"ip", "addr", "add", std::string(kDirectoryText) + "/24", "dev", "eth0"}) !=
        0) {
      ADD_FAILURE() << "no directory address";
      return false;
    }
    std::vector<std::string> groups{std::string(kPublicGroupName) + "=" + publicGroupPassword()};
    // A setup without a password adds no group here; configure() gives it the public group's
    // password instead.
    for (const UnitSetup* s : {&setupA, &setupB})
      if (!s->groupPassword.empty()) groups.push_back(s->group + "=" + s->groupPassword);
    char dir[] = "/tmp/qn-scenario-XXXXXX";
    // mkdtemp writes the chosen name into dir, which is why dir is a writable array; if it fails,
    // the files go straight into /tmp.
    scratch_ = mkdtemp(dir) != nullptr ? dir : "/tmp";
    UnitNamespace::Scope inA(a.space());
    directory = std::make_unique<StandIn>(
        "directory", scratch_ + "/directory.jsonl", kDirectoryControl,
        directoryArgs(std::string(kDirectoryText) + ":" + std::to_string(kDirectoryPort), groups),
        scratch_ + "/directory.out");
    if (!directory->waitReady()) {
      ADD_FAILURE() << "directory stand-in not ready";
      return false;
    }
  }
  for (auto [unit, setup] : {std::pair<NetUnit*, const UnitSetup*>{&a, &setupA}, {&b, &setupB}}) {
    std::vector<std::string> codecArgs;
    // Each text becomes its own option pair: {"G.722", "PCM"} gives --text G.722 --text PCM.
    for (const std::string& text : setup->codecTexts)
      codecArgs.insert(codecArgs.end(), {"--text", text});
    unit->frontPanel = true;
    if (!unit->start(codecArgs, NetUnit::Engine::whole)) {
      ADD_FAILURE() << unit->failure();
      return false;
    }
  }
  driverA = a.driver();
  driverB = b.driver();
  panelA = std::make_unique<PanelDriver>(a.core().root().path(), "A");
  panelB = std::make_unique<PanelDriver>(b.core().root().path(), "B");
  if (!driverA->attached() || !driverB->attached()) {
    ADD_FAILURE() << "drivers not attached";
    return false;
  }
  // Each driver first hears the current call state (idle) when it attaches.
  if (driverA->waitFor(39) == "<none>" || driverB->waitFor(39) == "<none>") {
    ADD_FAILURE() << "no call state at attach";
    return false;
  }
  if (!startCapture()) return false;
  return configure(a, *driverA, setupA, withDirectory) &&
         configure(b, *driverB, setupB, withDirectory) && waitEnabled(a) && waitEnabled(b);
}

// The settings as the front panel sends them through the hub, which hands them to
// storage, telephony and the codec; the directory server as the store tells the codec.
bool TwoUnits::configure(NetUnit& unit, UnitDriver& driver, const UnitSetup& setup,
                         bool withDirectory) {
  const std::vector<std::pair<std::string, std::string>> update = {{"dir", "\"rx\""},
                                                                   {"code", "15"}};
  // Counts the updates already on record so that the wait below needs a fresh one: with 1 seen, it
  // waits for the second. Without this an earlier update would satisfy it at once.
  const size_t seen = unit.codec().find(update).size();
  std::string items = numberItem(17, setup.autoanswer ? 1 : 0);
  if (!setup.name.empty()) items += textItem(2, setup.name);
  items += textItem(19, setup.group);
  items += textItem(20, setup.groupPassword.empty() ? publicGroupPassword() : setup.groupPassword);
  if (!driver.send(15, items) || !unit.codec().waitFor(update, seen + 1)) {
    ADD_FAILURE() << "settings not taken";
    return false;
  }
  if (withDirectory &&
      !driver.send(132, nulText(kDirectoryText) + u16le(kDirectoryPort), kCodecType)) {
    ADD_FAILURE() << "directory not announced";
    return false;
  }
  return true;
}

bool TwoUnits::startCapture() {
  UnitNamespace::Scope inA(a.space());
  // The number gives every capture its own file. That matters on a restart, since the new Capture
  // is constructed before the assignment destroys the old one.
  const std::string file = "/tmp/eth0-" + std::to_string(++captures_) + ".pcap";
  capture = std::make_unique<Capture>("eth0", "udp", a.core().root().real(file), kAddressB);
  if (!capture->started()) {
    ADD_FAILURE() << "capture not started: " << capture->output();
    return false;
  }
  if (!directory) return true;
  // The directory's address sits on A itself, and Linux carries traffic from a host to its own
  // address over loopback, so A's exchange with the directory would not appear on eth0.
  serverCapture = std::make_unique<Capture>(
      "lo", std::string("udp and host ") + kDirectoryText,
      a.core().root().real("/tmp/lo-" + std::to_string(captures_) + ".pcap"), kDirectoryAddress);
  if (!serverCapture->started()) {
    ADD_FAILURE() << "loopback capture not started: " << serverCapture->output();
    return false;
  }
  return true;
}

// Returns everything decoded so far, not just the new datagrams, and starts fresh captures for the
// next call. Needs the capture that up() creates.
std::vector<Datagram> TwoUnits::wire() {
  {
    UnitNamespace::Scope inA(a.space());
    std::vector<Datagram> more = decode(*capture);
    if (serverCapture) {
      const std::vector<Datagram> local = decode(*serverCapture);
      more.insert(more.end(), local.begin(), local.end());
      // Merges the two captures by time: eth0 at 1.0 and 3.0 with loopback at 2.0 gives 1.0, 2.0,
      // 3.0. Only this batch is sorted; earlier batches stay in front of it.
      std::stable_sort(more.begin(), more.end(),
                       [](const Datagram& x, const Datagram& y) { return x.time < y.time; });
    }
    seen_.insert(seen_.end(), more.begin(), more.end());
  }
  startCapture();
  return seen_;
}

void TwoUnits::stopCapture() {
  UnitNamespace::Scope inA(a.space());
  capture->stop();
}

// Polls the directory's record and returns the first registration from the address, or "" once the
// deadline has passed. The address is matched as a decimal number, not as dotted text. Needs up()
// to have been called with a directory.
std::string TwoUnits::waitRegistration(uint32_t address, std::chrono::milliseconds deadline) {
  const auto limit = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < limit) {
    for (const std::string& line :
         directory->find({{"event", "\"register\""}, {"src_ip", std::to_string(address)}}))
      return line;
    std::this_thread::sleep_for(50ms);  // polling the stand-in's record
  }
  return "";
}

std::string TwoUnits::directoryCommand(const std::string& words) {
  UnitNamespace::Scope inA(a.space());
  return directory->command(words);
}

// Can run after up() stopped halfway, hence the null checks on drivers, capture and directory.
void TwoUnits::dump() {
  for (auto [name, unit, driver] :
       {std::tuple<const char*, NetUnit*, UnitDriver*>{"A", &a, driverA.get()},
        {"B", &b, driverB.get()}}) {
    if (driver != nullptr) ADD_FAILURE() << "unit " << name << " " << callReport(*unit, *driver);
    if (unit->frontPanel && unit->pidOf("ui") > 0) {
      // By the unit's own root: the process's current root is the unit started last.
      std::ifstream in(unit->core().root().path() + "/var/log/ui.out");
      const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // Signal 0 delivers nothing and only tests whether the process exists. The size check below
      // keeps the unsigned subtraction from wrapping: 5000 bytes of output are shown from byte
      // 1000, 300 bytes from 0.
      ADD_FAILURE() << "unit " << name << " ui ("
                    << (kill(unit->pidOf("ui"), 0) == 0 ? "running" : "ended")
                    << "), the end of its output:\n"
                    << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
    }
  }
  if (capture) {
    std::ostringstream last;
    const std::vector<Datagram> seen = wire();
    size_t shown = 0;
    for (auto it = seen.rbegin(); it != seen.rend() && shown < 40; ++it) {
      // Entries of type -1 are passed over before counting, so they do not use up the 40 rows.
      if (it->type == -1) continue;
      ++shown;
      char row[160];
      std::snprintf(row, sizeof row, "%.6f %s:%u > %s:%u %d\n", it->time, it->source.c_str(),
                    it->sourcePort, it->destination.c_str(), it->destinationPort, it->type);
      last << row;
    }
    ADD_FAILURE() << "last signalling datagrams, newest first:\n" << last.str();
  }
  if (directory) {
    std::string all;
    for (const std::string& line : directory->lines()) all += line.substr(0, 300) + "\n";
    ADD_FAILURE() << "directory:\n" << all.substr(all.size() > 10000 ? all.size() - 10000 : 0);
  }
}

long TwoUnits::residentKb(pid_t pid) { return procField(pid, "status", "VmRSS:"); }

// The qualified name is needed: a plain cpuTicks would find this member first and call itself
// without end.
long TwoUnits::cpuTicks(pid_t pid) { return qntest::cpuTicks(pid); }

}  // namespace qntest::scenario
