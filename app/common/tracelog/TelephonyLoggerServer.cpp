/*
 * Runs the log server as one loop around a poll of the socket, the stop-signal descriptor and the
 * standard input. A received datagram goes through handleDatagram, which leaves its id, payload
 * and sender in shared members for the handlers; a reply is built in the same buffer, so handlers
 * copy what they still need before sending. Lines from registered clients go to the store and to
 * the readers, and the store can be returned as lines or file pieces or written to a gzip file.
 * openPort must succeed before run, and tearDown comes last because it releases the store.
 */
#include "app/common/tracelog/TelephonyLoggerServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "app/common/MyStopSignals.h"
#include "platform/base/UniqueFd.h"

namespace {

// 8181 bytes, the same as a writer's largest payload, so a line received as MSG goes out again in
// one LOG.
constexpr int kPieceOfLog =
    TelephonyLogLink::kDatagramSize - TelephonyLogLink::kHeaderSize - 3;  // after "LOG"

}  // namespace

TelephonyLoggerServer::TelephonyLoggerServer() = default;

TelephonyLoggerServer::~TelephonyLoggerServer() { restoreTerminal(); }

void TelephonyLoggerServer::restoreTerminal() {
  if (terminalSaved_) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal_);
}

void TelephonyLoggerServer::tearDown() {
  restoreTerminal();
  terminalSaved_ = false;
  writers_.clear();
  readers_.clear();
  store_.release();
  closeSocket();
}

int TelephonyLoggerServer::openPort(uint16_t port) {
  const int result = open(port, INADDR_LOOPBACK);
  if (result == 0) {
    // On Linux this queues ICMP errors together with the destination they concern, which
    // dropUnreachable needs to find the reader that has gone. The result is ignored: without the
    // option the server still runs but keeps such readers listed.
    const int on = 1;
    (void)setsockopt(socket_.get(), IPPROTO_IP, IP_RECVERR, &on, sizeof on);
  }
  return result;
}

// Takes the client's address from the datagram's sender and replaces any record of the same list
// with that address, so a repeated registration gets a new id instead of a second entry. The
// record stays listed even when the acceptance cannot be sent.
int TelephonyLoggerServer::registerClient(int index) {
  std::vector<ClientRecord>& list = index == kClient ? writers_ : readers_;
  const uint16_t port = ntohs(address_.sin_port);
  const uint32_t ip = ntohl(address_.sin_addr.s_addr);
  // Only one socket holds a port: a listed client there has gone.
  std::erase_if(list, [&](const ClientRecord& r) {
    if (r.port != port || r.ip != ip) return false;
    if (verbosity_ > 0)
      std::fprintf(stderr, "Client (port %d, id %x) registers again: new id\n", port,
                   static_cast<unsigned>(r.id));
    return true;
  });
  if (list.size() >= kMaxClients) {
    if (verbosity_ > 0)
      std::fprintf(stderr, "Client list full: oldest client (port %d, id %x) removed\n",
                   list.front().port, static_cast<unsigned>(list.front().id));
    list.erase(list.begin());
  }
  uint32_t id = newClientId();
  while (isKnownClient(id)) id = newClientId();
  list.push_back({id, ip, port});
  if (verbosity_ > 0)
    std::fprintf(stderr,
                 "New client (type=%d) registering from ip %x @ port %d, answer with ssrc %x\n",
                 index, static_cast<unsigned>(ip), port, static_cast<unsigned>(id));
  buildReply(kOk, id, nullptr, 0, nullptr);
  if (sendBuilt(address_) < 0) {
    if (verbosity_ > 0) std::perror("sendto");
    return -1;
  }
  return 0;
}

bool TelephonyLoggerServer::isKnownClient(uint32_t id) const {
  for (const ClientRecord& r : readers_)
    if (r.id == id) return true;
  for (const ClientRecord& r : writers_)
    if (r.id == id) return true;
  return false;
}

// Points into readers_, so the result holds only until that list changes; a writer's id gives
// null.
const TelephonyLoggerServer::ClientRecord* TelephonyLoggerServer::findReader(uint32_t id) const {
  // Ids drawn in the same second repeat, so the sender's port tells the reader apart.
  const uint16_t port = ntohs(address_.sin_port);
  for (const ClientRecord& r : readers_)
    if (r.id == id && r.port == port) return &r;
  return nullptr;
}

// True means that the datagram was handed to the system, not that it arrived. Callers pass a
// record that lies outside readers_, because the retry can erase entries there.
bool TelephonyLoggerServer::sendReplyTo(int index, const ClientRecord& to, const uint8_t* data,
                                        int length) {
  buildReply(index, to.id, data, length, nullptr);
  sockaddr_in dest{};
  dest.sin_family = AF_INET;
  dest.sin_addr.s_addr = htonl(to.ip);
  dest.sin_port = htons(to.port);
  if (sendBuilt(dest) >= 0) return true;
  // The error may be an earlier send's closed port, reported now: those are taken off
  // and the send tried once more.
  if (errno == ECONNREFUSED) {
    dropUnreachable();
    // The reply is still in the shared buffer, since dropUnreachable reads into buffers of its
    // own.
    if (sendBuilt(dest) >= 0) return true;
  }
  if (verbosity_ > 2) std::perror("sendto");
  return false;
}

void TelephonyLoggerServer::removeReader(uint32_t ip, uint16_t port) {
  std::erase_if(readers_, [&](const ClientRecord& r) {
    if (r.ip != ip || r.port != port) return false;
    if (verbosity_ > 0)
      std::fprintf(stderr, "Remove client (port %d, id %x): not reachable\n", port,
                   static_cast<unsigned>(r.id));
    return true;
  });
}

void TelephonyLoggerServer::dropUnreachable() {
  if (!socket_) return;
  for (;;) {
    // For a queued error this is filled with the destination of the datagram that failed, so it is
    // the client's address, not that of the host that reported the error.
    sockaddr_in offender{};
    char control[512];
    char data[64];
    iovec part{data, sizeof data};
    msghdr message{};
    message.msg_name = &offender;
    message.msg_namelen = sizeof offender;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    if (recvmsg(socket_.get(), &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) {
      // The pending error, if one is left, is read and so cleared: it was reported.
      int error = 0;
      socklen_t size = sizeof error;
      (void)getsockopt(socket_.get(), SOL_SOCKET, SO_ERROR, &error, &size);
      return;
    }
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) continue;
      sock_extended_err report{};
      std::memcpy(&report, CMSG_DATA(c), sizeof report);
      // Only a closed port removes a reader; other errors, such as an unreachable network, leave
      // it listed.
      if (report.ee_origin == SO_EE_ORIGIN_ICMP && report.ee_errno == ECONNREFUSED &&
          offender.sin_family == AF_INET)
        removeReader(ntohl(offender.sin_addr.s_addr), ntohs(offender.sin_port));
    }
  }
}

void TelephonyLoggerServer::removeClient() {
  const uint16_t port = ntohs(address_.sin_port);
  for (std::vector<ClientRecord>* list : {&writers_, &readers_}) {
    for (auto it = list->begin(); it != list->end();) {
      if (it->id == receivedId_ && it->port == port) {
        if (verbosity_ > 0)
          std::fprintf(stderr, "Remove client (port %d, id %x) from connected clients\n", port,
                       static_cast<unsigned>(it->id));
        it = list->erase(it);
      } else {
        ++it;
      }
    }
  }
}

// Stores a line and forwards it to the readers. Lines under an unknown id are neither stored nor
// forwarded, and the same goes for an empty payload.
void TelephonyLoggerServer::distribute() {
  if (!isKnownClient(receivedId_)) return;
  // The payload leaves the datagram buffer as soon as the first reply is built.
  std::vector<uint8_t> line(buffer_, buffer_ + length_);
  store_.append(line.data(), static_cast<int>(line.size()));
  dropUnreachable();
  // A copy: a failed send, or a closed port found on the way, changes the list.
  const std::vector<ClientRecord> readers = readers_;
  for (const ClientRecord& r : readers) {
    for (size_t at = 0; at < line.size(); at += kPieceOfLog) {
      const int n =
          static_cast<int>(line.size() - at < kPieceOfLog ? line.size() - at : kPieceOfLog);
      if (verbosity_ > 2)
        std::fprintf(stderr, "Distributing to client %d, %x, %u, %d, %s (%d)", r.port,
                     static_cast<unsigned>(r.ip), static_cast<unsigned>(r.id), n, "LOG", n);
      if (!sendReplyTo(kLog, r, line.data() + at, n)) {
        removeReader(r.ip, r.port);
        break;
      }
    }
  }
}

void TelephonyLoggerServer::sendAll(bool asFile) {
  const ClientRecord* reader = findReader(receivedId_);
  if (reader == nullptr) return;
  // sendReplyTo may erase readers while the readout runs, which would leave the pointer dangling.
  const ClientRecord to = *reader;
  if (verbosity_ > 1) std::fprintf(stderr, "Buffer: %d\n", store_.fill());
  if (asFile && verbosity_ > 0) std::fprintf(stderr, "Returning file contents ...\n");
  store_.readOut([&](const uint8_t* piece, int n, bool last) {
    // With 3000 bytes stored the pieces are 1400, 1400 and 200; as a file the first two go as
    // kFilePiece and the last as kEfile. An empty store gives no piece and so no reply.
    const int index = !asFile ? kLog : (last ? kEfile : kFilePiece);
    sendReplyTo(index, to, piece, n);
    if (verbosity_ > 2 && asFile)
      std::fprintf(stderr, "Client %d (%x, %x) wants all (%d), gets %d, sent %d\n", to.port,
                   static_cast<unsigned>(to.ip), static_cast<unsigned>(to.id), store_.fill(), n,
                   length_);
    if (verbosity_ > 2 && !asFile)
      std::fprintf(stderr, "Client %d (%x, %x) wants all (%d), gets %d, sent %d, fill=%d\n",
                   to.port, static_cast<unsigned>(to.ip), static_cast<unsigned>(to.id),
                   store_.fill(), n, length_, store_.fill());
  });
}

// Compresses the store into a temporary file beside the target and renames it over the target only
// when every write and the close succeeded. Until then an existing target keeps its content, and
// on failure the temporary file is removed.
bool TelephonyLoggerServer::writeGzipOver(const std::string& name, const std::string& target) {
  const size_t slash = target.rfind('/');
  // The same directory is used because a rename cannot cross file systems. "/a/log.gz" gives
  // "/a/.log.gz.XXXXXX"; without a slash rfind returns npos, npos + 1 wraps to 0, and "log.gz"
  // gives ".log.gz.XXXXXX".
  std::string temp = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".XXXXXX";
  platform::UniqueFd fd(mkostemp(temp.data(), O_CLOEXEC));
  if (!fd) {
    if (verbosity_ > 0)
      std::fprintf(stderr, "Failed to open file (%p)\n", static_cast<void*>(nullptr));
    return false;
  }
  // umask can only be read by setting it, so the old value is put back at once. mkostemp creates
  // the file for its owner alone; a mask of 022 turns that into 0644.
  const mode_t mask = umask(0);
  umask(mask);
  (void)fchmod(fd.get(), 0666 & ~mask);  // a file left private is still written
  file_ = gzdopen(fd.get(), "wb");
  if (file_ == nullptr) {
    fd.reset();
    unlink(temp.c_str());
    return false;
  }
  (void)fd.release();  // the gzip stream owns it now
  fileState_ = 2;
  if (verbosity_ > 0)
    std::fprintf(stderr, "Opened file %s (%p)\n", temp.c_str(), static_cast<void*>(file_));
  if (verbosity_ > 2)
    std::fprintf(stderr, "Writing log to file: %s (%d)\n", name.c_str(), store_.fill());
  bool ok = true;
  store_.readOut([&](const uint8_t* piece, int n, bool last) {
    if (gzwrite(file_, piece, static_cast<unsigned>(n)) != n) ok = false;
    if (!last && verbosity_ > 0) std::fprintf(stderr, "file (%d) ...\n", n);
    if (verbosity_ > 2) std::fprintf(stderr, last ? "Wrote last log %d\n" : "Wrote log %d\n", n);
  });
  if (verbosity_ > 0) std::fprintf(stderr, "Closing file \n");
  // Closing writes out what is still buffered, so a full disk may show only now.
  if (gzclose(file_) != Z_OK) ok = false;
  file_ = nullptr;
  if (ok && rename(temp.c_str(), target.c_str()) == 0) return true;
  unlink(temp.c_str());
  return false;
}

// Handles one request at a time: fileState_ is not 0 while a file is written and returns to 0 on
// success, refusal and failure alike.
void TelephonyLoggerServer::writeFile() {
  if (verbosity_ > 2) std::fprintf(stderr, "LOG_CL_WR_FILE: %d, %d\n", fileState_, verbosity_);
  if (fileState_ != 0 || length_ <= 0 || length_ > kMaxFileName || !isKnownClient(receivedId_))
    return;
  const std::string name(reinterpret_cast<const char*>(buffer_), static_cast<size_t>(length_));
  // Taken from the datagram, not from a list, since a writer may ask too.
  const ClientRecord requester{receivedId_, ntohl(address_.sin_addr.s_addr),
                               ntohs(address_.sin_port)};
  fileState_ = 1;
  const std::string target = resolveTarget(name);
  if (target.empty()) {
    // Whatever the verbosity: the requester gets no WRFILE, the log tells why.
    std::fprintf(stderr, "Refused to write file %s\n", name.c_str());
  } else if (writeGzipOver(name, target)) {
    sendReplyTo(kWrfileDone, requester, nullptr, 0);
  }
  fileState_ = 0;
}

void TelephonyLoggerServer::handleDatagram(const uint8_t* bytes, int length) {
  const int index = parseRequest(bytes, length);
  switch (index) {
    case kClient: registerClient(kClient); break;
    case kRequest: registerClient(kRequest); break;
    case kDisc: removeClient(); break;
    case kMsg: distribute(); break;
    case kAll: sendAll(false); break;
    case kFile: sendAll(true); break;
    case kWrfile: writeFile(); break;
    default:
      if (verbosity_ > 1) {
        std::string text(reinterpret_cast<const char*>(bytes),
                         static_cast<size_t>(length > 0 ? length : 0));
        std::fprintf(stderr, "Unknown message: (%d) %s\n", length, text.c_str());
      }
  }
}

bool TelephonyLoggerServer::handleKeyboard() {
  const ssize_t n = ::read(STDIN_FILENO, keyboard_, sizeof keyboard_);
  if (n <= 0) {
    // End of input (or an input that cannot be read): stop watching it.
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) watchStdin_ = false;
    return false;
  }
  keyboardCount_ = static_cast<int>(n);
  std::fprintf(stderr, "%c\r", keyboard_[n - 1]);
  // Every byte read counts, in order: "vvq" changes the verbosity twice and then ends the run.
  for (int i = 0; i < keyboardCount_; ++i) {
    const char c = keyboard_[i];
    if (c == 'q' || c == 'x') return true;
    if (c == 'v') {
      verbosity_ = (verbosity_ + 1) % 4;
      std::fprintf(stderr, "Changing verbose level to %d\n", verbosity_);
    }
  }
  return false;
}

// Serves until a quit key or stop signal (0) or a failed wait or receive (kWaitFailed,
// kReceiveFailed). It returns with the terminal still in its working mode; tearDown or the
// destructor puts it back.
int TelephonyLoggerServer::run() {
  if (daemon_) {
    const pid_t pid = fork();
    // The parent ends here and the child keeps the open socket. A failed fork gives -1, and the
    // server runs on in the calling process.
    if (pid > 0) std::exit(0);
  }
  store_.reset();
  watchStdin_ = !daemon_;
  if (watchStdin_ && isatty(STDIN_FILENO)) {
    // Saved once, so that a second run does not take the working mode for the original.
    if (!terminalSaved_ && tcgetattr(STDIN_FILENO, &savedTerminal_) == 0) terminalSaved_ = true;
    if (terminalSaved_) {
      workingTerminal_ = savedTerminal_;
      workingTerminal_.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
      workingTerminal_.c_cc[VMIN] = 1;
      workingTerminal_.c_cc[VTIME] = 0;
      tcsetattr(STDIN_FILENO, TCSANOW, &workingTerminal_);
    }
  }
  if (verbosity_ > 0) std::fprintf(stderr, "Starting event loop ...\n");
  uint8_t area[kDatagramSize];
  MyStopSignals::catchSignals();
  // SIGTERM and SIGINT end the run as the keyboard's quit does.
  while (!MyStopSignals::requested()) {
    pollfd fds[3] = {{socket_.get(), POLLIN, 0},
                     {MyStopSignals::descriptor(), POLLIN, 0},
                     {STDIN_FILENO, POLLIN, 0}};
    const int ready = ::poll(fds, watchStdin_ ? 3 : 2, kWaitMs);
    if (ready < 0) {
      if (errno == EINTR) continue;
      if (verbosity_ > 0) std::perror("select");
      return kWaitFailed;
    }
    if (ready == 0) {
      if (verbosity_ > 2) std::fprintf(stderr, "Nothing yet ...\n");
      continue;
    }
    // The error queue must be emptied: a queued error keeps POLLERR set, and each poll would
    // return at once.
    if (fds[0].revents & POLLERR) dropUnreachable();
    if (fds[0].revents & POLLIN) {
      const int n = receive(area, sizeof area);
      // A closed port of a reader, reported on the receive: not the end of the server.
      if (n < 0 && errno == ECONNREFUSED) {
        dropUnreachable();
        continue;
      }
      if (n < 0) return kReceiveFailed;
      handleDatagram(area, n);
    }
    if (watchStdin_ && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) && handleKeyboard())
      return 0;
  }
  return 0;
}
