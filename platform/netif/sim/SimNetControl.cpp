/*
 * Answers socket requests from a small text file per interface, one "field number" pair a line,
 * and from an EEPROM file. request validates the name, then dispatches: reads load the state and
 * fall back to the real interface for a field never set, while changes load it, alter one field,
 * store the whole and then record the action. Addresses are kept in host byte order and converted
 * only at the record's edge. Nothing is cached, so each request sees the file as it is.
 */
#include "platform/netif/sim/SimNetControl.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/UniqueFd.h"
#include "platform/board/Board.h"
#include "platform/netif/NetInterfaces.h"

namespace platform {
namespace {

// Copied out with memcpy because the record holds a generic sockaddr, which is not to be read
// through a sockaddr_in pointer.
uint32_t addressOf(const ifreq& record) {
  sockaddr_in a;
  std::memcpy(&a, &record.ifr_addr, sizeof a);
  return ntohl(a.sin_addr.s_addr);
}

void setAddressIn(ifreq& record, uint32_t hostOrder) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(hostOrder);
  std::memcpy(&record.ifr_addr, &a, sizeof a);
}

std::string dotted(uint32_t hostOrder) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr a{htonl(hostOrder)};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

std::string hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", v);
  return text;
}

}  // namespace

int SimNetControl::request(int fd, unsigned long code, ifreq& record) {
  // The record's name may fill all IFNAMSIZ bytes without a null, hence the bounded length.
  const std::string name(record.ifr_name, strnlen(record.ifr_name, IFNAMSIZ));
  // The name becomes a file name under the root: only real interface names.
  if (!isValidInterfaceName(name)) return -EINVAL;
  switch (code) {
    case SIOCGIFADDR: return readField(fd, code, record, name, "addr");
    case SIOCGIFNETMASK: return readField(fd, code, record, name, "mask");
    case SIOCGIFFLAGS: return readField(fd, code, record, name, "flags");
    // Hardware addresses are not simulated: this reads the real interface.
    case SIOCGIFHWADDR: return ::ioctl(fd, code, &record) < 0 ? -errno : 0;
    case SIOCSIFADDR: return writeField(record, name, "addr");
    case SIOCSIFNETMASK: return writeField(record, name, "mask");
    case SIOCSIFFLAGS: return writeField(record, name, "flags");
    case SIOCETHTOOL: return ethtool(fd, record, name);
    default: return -EPERM;
  }
}

// Reading stops at the first pair that does not parse; a missing file gives an empty state,
// meaning no field was set.
SimNetControl::State SimNetControl::load(const std::string& name) {
  State state;
  std::ifstream in(unitPath(simInterfacePath(name)));
  std::string field;
  uint32_t value = 0;
  while (in >> field >> value) state[field] = value;
  return state;
}

int SimNetControl::store(const std::string& name, const State& state) {
  const std::string path = unitPath(simInterfacePath(name));
  // A failure here needs no handling of its own, since the file then cannot be written and the
  // flush below reports -EIO.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  // The inner scope closes the new file before the rename puts it in place, so a reader finds
  // either the old state or the complete new one.
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    for (const auto& [field, value] : state) out << field << ' ' << value << '\n';
    if (!out.flush()) return -EIO;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : -errno;
}

int SimNetControl::readField(int fd, unsigned long code, ifreq& record, const std::string& name,
                             const char* field) {
  const State state = load(name);
  const auto found = state.find(field);
  if (found == state.end()) return ::ioctl(fd, code, &record) < 0 ? -errno : 0;
  if (code == SIOCGIFFLAGS) {
    record.ifr_flags = static_cast<short>(found->second);
  } else {
    setAddressIn(record, found->second);
  }
  return 0;
}

// A simulated interface runs exactly while it is up.
int SimNetControl::writeField(ifreq& record, const std::string& name, const char* field) {
  State state = load(name);
  std::string line;
  if (std::strcmp(field, "flags") == 0) {
    // ifr_flags is a signed short; going through uint16_t stops a set top bit from spreading into
    // the upper half.
    uint32_t flags = static_cast<uint16_t>(record.ifr_flags);
    // Setting 0x1003 (up) stores 0x1043, and setting 0x1042 (not up) stores 0x1002, whatever
    // running bit the caller passed.
    flags =
        (flags & IFF_UP) ? (flags | IFF_RUNNING) : (flags & ~static_cast<uint32_t>(IFF_RUNNING));
    state[field] = flags;
    line = "ifflags " + name + ((flags & IFF_UP) ? " up " : " down ") + hex(flags);
  } else {
    state[field] = addressOf(record);
    line = std::string(std::strcmp(field, "addr") == 0 ? "ifaddr " : "ifnetmask ") + name + " " +
           dotted(state[field]);
  }
  int result = store(name, state);
  // Unlike a refused change, only a stored one reaches the log.
  if (result == 0) recordAction(line);
  return result;
}

int SimNetControl::ethtool(int fd, ifreq& record, const std::string& name) {
  uint32_t command = 0;
  if (record.ifr_data == nullptr) return -EFAULT;
  // The first 32-bit word of the caller's data names the ethtool command.
  std::memcpy(&command, record.ifr_data, sizeof command);
  switch (command) {
    case ETHTOOL_GLINK: return ::ioctl(fd, SIOCETHTOOL, &record) < 0 ? -errno : 0;
    case ETHTOOL_GDRVINFO: {
      struct stat st;
      // An interface has an EEPROM only if its file exists.
      if (::stat(unitPath(simEepromPath(name)).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -EOPNOTSUPP;
      ethtool_drvinfo info{};
      info.cmd = command;
      std::snprintf(info.driver, sizeof info.driver, "sim-eeprom");
      // The file's size is reported as the EEPROM length, the same bound that eeprom enforces.
      info.eedump_len = static_cast<uint32_t>(st.st_size);
      std::memcpy(record.ifr_data, &info, sizeof info);
      return 0;
    }
    case ETHTOOL_GEEPROM: return eeprom(record, name, false);
    case ETHTOOL_SEEPROM: return eeprom(record, name, true);
    default: return -EPERM;
  }
}

// The request header is followed by len data bytes in the caller's record.
int SimNetControl::eeprom(ifreq& record, const std::string& name, bool write) {
  ethtool_eeprom header;
  std::memcpy(&header, record.ifr_data, sizeof header);
  // The caller's buffer must have room for header.len bytes after the header; its size cannot be
  // checked here.
  uint8_t* data = reinterpret_cast<uint8_t*>(record.ifr_data) + sizeof header;
  const std::string path = unitPath(simEepromPath(name));
  // O_NOFOLLOW refuses a symbolic link as the last path component, and without O_CREAT a write
  // never creates an EEPROM.
  const UniqueFd fd(::open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW));
  if (!fd) return -EOPNOTSUPP;
  struct stat st;
  int result = 0;
  // Widened to 64 bits before adding: offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 in 32
  // bits and pass the check.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(header.offset) + header.len > static_cast<uint64_t>(st.st_size)) {
    result = -EINVAL;
  } else {
    ssize_t n = write ? ::pwrite(fd.get(), data, header.len, header.offset)
                      : ::pread(fd.get(), data, header.len, header.offset);
    // A partial transfer is an error, and since a write goes directly into the file, the bytes
    // already written stay there.
    result = n == static_cast<ssize_t>(header.len) ? 0 : -EIO;
  }
  if (result == 0 && write)
    recordAction("eeprom " + name + " write " + std::to_string(header.offset) + " " +
                 std::to_string(header.len) + " magic " + hex(header.magic));
  return result;
}

}  // namespace platform
