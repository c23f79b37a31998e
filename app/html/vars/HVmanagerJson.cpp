// The manager's JSON documents and the parked connection of a directory query.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/time/QNTdt64parts.h"
#include "app/common/BuddyProtocol.h"
#include "app/common/CodecTables.h"
#include "html/jzon/Value.h"
#include "html/vars/HVmanager.h"

namespace {

// Age at which the history is read again, so pages that poll several times a second share one
// reload.
constexpr int64_t kHistoryAgeUs = 1'000'000;
constexpr size_t kHeaderBlockBytes = 2000;
constexpr const char* kAnswerHeader =
    "HTTP/1.0 200 OK\r\nConnection: close\r\nCache-Control: no-cache\r\n"
    "Access-Control-Allow-Origin: *\r\nContent-Type: text/plain\r\n\r\n";
constexpr const char* kErrorHeader = "HTTP/1.0 500 Internal Server Error\r\n\r\n";

// The header text, blanks up to the last byte, and a line feed as the last byte.
std::string headerBlock(bool answer) {
  // The padding stands behind the empty line that ends the header, so it already counts as body:
  // 1999 bytes of text and blanks plus the line feed make 2000.
  std::string block = answer ? kAnswerHeader : kErrorHeader;
  block.resize(kHeaderBlockBytes - 1, ' ');
  block += '\n';
  return block;
}

const char* schemeOf(uint32_t protocol) {
  const char* scheme = BuddyProtocol::scheme(protocol);
  return scheme != nullptr ? scheme : "";
}

void printText(QNTprint& printer, const std::string& text) { printer << text.c_str(); }

}  // namespace

// peersDirty starts at 1, so the first call builds the text. Whatever changes buddies has to set
// it again, or the pages keep getting the old text until a forced call.
void HVmanager::printPeersJson(QNTprint& printer, bool force) {
  if (peersDirty != 0 || force) {
    peersArray.clear();
    for (int i = 0; const Buddy* buddy = buddies.at(i); ++i) {
      Jzon::Object entry;
      entry.add("id", Jzon::Value(buddy->id));
      entry.add("status", Jzon::Value(buddy->status));
      entry.add("alias", Jzon::Value(buddy->nickname.text()));
      entry.add("protocol", Jzon::Value(schemeOf(buddy->protocol)));
      entry.add("name", Jzon::Value(buddy->name.text()));
      entry.add("group", Jzon::Value(buddy->group.text()));
      entry.add("grpwd", Jzon::Value(buddy->groupPassword.text()));
      entry.add("panic", Jzon::Value(buddy->panic));
      entry.add("redial", Jzon::Value(buddy->redial));
      peersArray.add(entry);
    }
    peersWriter.write();
    peersDirty = 0;
  }
  printText(printer, peersWriter.result());
}

void HVmanager::printHistoryJson(QNTprint& printer, bool force) {
  // force lowers the age limit to 0; unlike the peers, the list is rebuilt just when the reload
  // reports non-zero. Otherwise the text of the last build is printed again.
  if (history.reloadIfOlder(force ? 0 : kHistoryAgeUs) != 0) {
    (void)history.refreshAliases();
    historyArray.clear();
    // The one escaper member serves all fields, so each result is turned into a Value before the
    // next convert. A null result becomes the empty text.
    const auto escaped = [this](const QNTastr& text) {
      (void)escaper.convert(text.text());
      return Jzon::Value(escaper.result() != nullptr ? escaper.result() : "");
    };
    for (int i = 0; const CallHistoryBase::R* record = history.at(i); ++i) {
      Jzon::Object peer;
      peer.add("alias", escaped(record->nickname));
      peer.add("protocol", Jzon::Value(schemeOf(record->protocol)));
      peer.add("name", escaped(record->name));
      peer.add("group", escaped(record->group));
      peer.add("status", Jzon::Value(record->status));
      Jzon::Object entry;
      entry.add("direction", Jzon::Value(record->direction != 0 ? "out" : "in"));
      entry.add("peer", peer);
      historyArray.add(entry);
    }
    historyWriter.write();
  }
  printText(printer, historyWriter.result());
}

void HVmanager::printConnectionStatsJson(QNTprint& printer) {
  Jzon::Object document;
  document.add("call", callJson());
  document.add("rcv", statsJson(rcvStats));
  document.add("xmt", statsJson(xmtStats));
  Jzon::Writer writer(document, Jzon::indentedStyle);
  writer.write();
  printText(printer, writer.result());
}

Jzon::Object HVmanager::callJson() const {
  Jzon::Object call;
  call.add("status", Jzon::Value(callStatus.text()));
  call.add("peer", Jzon::Value(callPeer.text()));
  std::string duration;
  if (connectTick != 0) {
    const int64_t now = tickClock_ ? tickClock_() : QNFtickUs();
    // Cuts to whole seconds, still in microseconds: 12,345,678 gives 12 and then 12,000,000, so no
    // fraction is left.
    const int64_t whole = (now - static_cast<int64_t>(connectTick)) / 1'000'000 * 1'000'000;
    char buffer[QNTdt64parts::kTextSize];
    duration = QNTdt64parts(QNTdt64(whole)).formatDuration(buffer, 0, 0, ':', '.');
  }
  call.add("duration", Jzon::Value(duration));
  call.add("idle", Jzon::Value(callIdle != 0));
  return call;
}

Jzon::Object HVmanager::statsJson(const StreamStats& stats) {
  const QNTrxStats& s = stats.stats;
  const char* name = codecModeName(static_cast<int32_t>(stats.codec));
  Jzon::Object direction;
  direction.add("timestamp", Jzon::Value(s.time));
  direction.add("codec", Jzon::Value(stats.codec));
  direction.add("codecName", Jzon::Value(name != nullptr ? name : "<unknown>"));
  direction.add("sampleRate", Jzon::Value(stats.sampleRate));
  direction.add("channels", Jzon::Value(stats.channels));
  direction.add("bitrate", Jzon::Value(s.aux));
  direction.add("minBuff", Jzon::Value(s.minBuffered));
  Jzon::Object packets;
  packets.add("total", Jzon::Value(s.frames));
  packets.add("buffered", Jzon::Value(s.buffered));
  packets.add("lost", Jzon::Value(s.lost));
  packets.add("concealed", Jzon::Value(s.concealed));
  packets.add("dropped", Jzon::Value(s.dropped));
  direction.add("pkts", packets);
  return direction;
}

// Takes ownership of socket. The old connection goes first, even when socket is null, and
// headerSent falls back to 0 so that the new one gets its own header block. The socket already
// parked must not be passed again, as it is deleted before it would be stored.
bool HVmanager::parkSocket(ParkedQuery* socket) {
  dropParkedSocket();
  if (socket == nullptr) return false;
  parkedSocket_.reset(socket);
  return true;
}

void HVmanager::dropParkedSocket() {
  parkedSocket_.reset();
  headerSent = 0;
}

// Reached from a query's own callbacks through queryKeeper_, so the query is deleted while its
// method still runs; that method must return without touching a member. A pointer found in neither
// place is ignored.
void HVmanager::releaseSocket(ParkedQuery* socket) {
  if (parkedSocket_.get() == socket) {
    dropParkedSocket();
    return;
  }
  for (auto it = closingSockets_.begin(); it != closingSockets_.end(); ++it) {
    if (it->get() == socket) {
      closingSockets_.erase(it);
      return;
    }
  }
}

// The connection ends once its last bytes are out; the next query parks a new one.
void HVmanager::parkedQueryTimedOut(ParkedQuery* socket) {
  if (parkedSocket_.get() != socket) return;
  (void)sendServerResponse(nullptr);
  // Entries gathered for this query would otherwise turn up in the answer to the next one.
  groupsArray.clear();
  devicesArray.clear();
}

// The first call on a connection fixes its status line: 200 with a writer, 500 without one. Later
// lists follow without a header, and a call without a writer after them just ends the connection.
bool HVmanager::sendServerResponse(Jzon::Writer* writer) {
  if (!parkedSocket_) return false;
  const auto failed = [this] {
    std::fputs("HVmanager::sendServerResponse(): Sending data failed\n", stderr);
    dropParkedSocket();
    return false;
  };
  if (headerSent == 0) {
    const std::string block = headerBlock(writer != nullptr);
    if (parkedSocket_->write(block.data(), block.size()) < 0) return failed();
    headerSent = 1;
  }
  if (writer == nullptr) {
    // False means that bytes are still queued: the object moves to closingSockets_ and lives there
    // until releaseSocket. parkedSocket_ is then empty and the drop below just resets headerSent;
    // otherwise it also deletes the closed connection.
    if (!parkedSocket_->finishAndClose()) closingSockets_.push_back(std::move(parkedSocket_));
    dropParkedSocket();
    return false;
  }
  writer->write();
  // The two line feeds part this list from the next on the same connection; the logged length
  // leaves them out.
  const std::string text = writer->result() + "\n\n";
  std::fprintf(stderr, "htmlVars: Send string, len = %u\r\n",
               static_cast<unsigned>(writer->result().size()));
  const int sent = parkedSocket_->write(text.data(), text.size());
  std::fprintf(stderr, "htmlVars: Sending returned %d, %s\r\n", sent, std::strerror(errno));
  if (sent < 0) {
    std::fprintf(stderr, "Error: %s\r\n", std::strerror(errno));
    return failed();
  }
  parkedSocket_->cancel();  // answered: no time-out any more
  return true;
}

// Sends nothing: the groups collect in groupsArray, which groupsWriter renders when it is passed
// to sendServerResponse.
void HVmanager::addGroup(const char* name) {
  Jzon::Object group;
  group.add("name", Jzon::Value(name));
  groupsArray.add(group);
}

void HVmanager::addDevice(const char* name, const char* group, int32_t status) {
  Jzon::Object device;
  device.add("name", Jzon::Value(name));
  device.add("group", Jzon::Value(group));
  device.add("status", Jzon::Value(status));
  devicesArray.add(device);
}
