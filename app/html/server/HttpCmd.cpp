/*
 * Turns a command path and its query arguments into core-link messages and phonebook changes.
 * handle resets the state left by the previous request, checks access, and passes the rest of the
 * path to call, peers or server. Those report through status_ and text_, from which handle builds
 * the reply at the end. A directory query clears replyWanted_ instead, because its connection has
 * been handed over. The helpers rely on handle having set coreClient_ first.
 */
#include "html/server/HttpCmd.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/http/QNThttpRequest.h"
#include "QNFTlib/http/QNThttpRstring.h"
#include "app/common/BuddyErrors.h"
#include "app/common/MessageCodes.h"
#include "app/common/SharedNames.h"
#include "html/client/MyHtmlClient.h"
#include "html/server/PageHost.h"
#include "html/vars/HVmanager.h"

namespace {

// The response class's own status codes, as taken by setHeader and statusText, not HTTP numbers.
constexpr int kStatusOk = 2;
constexpr int kStatusUnauthorized = 17;
constexpr int kStatusNotFound = 20;
constexpr int kStatusServerError = 34;
constexpr int kMimeText = 0;
// Second word of a call message: a call is followed by the address, a disconnect by nothing.
constexpr uint32_t kCommandCall = 0;
constexpr uint32_t kCommandDisconnect = 3;
constexpr uint32_t kQueryEnd = 0xFFFFFFFF;

// Removes the prefix from path when path begins with it.
bool take(const char*& path, std::string_view prefix) {
  // substr stops at the end of a short path, which then compares unequal and is left unmoved. This
  // is a plain prefix test: "/peers/add" without "/peers" leaves "/add" for the next step.
  if (std::string_view(path).substr(0, prefix.size()) != prefix) return false;
  path += prefix.size();
  return true;
}

// A decimal number with an optional sign and nothing after it.
bool readDecimal(const char* text, int32_t& out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // Refuses text without digits, such as "-", and text with a tail, such as "12x". In these cases
  // out keeps its old value.
  if (end == text || *end != '\0') return false;
  out = static_cast<int32_t>(value);
  return true;
}

bool named(const QNThttpRequest::Argument& argument, const char* name) {
  return argument.name != nullptr && std::strcmp(argument.name, name) == 0;
}

}  // namespace

// out_ prints into text_, which is declared before it and so exists when its address is taken.
HttpCmd::HttpCmd(PageHost& host) : host_(&host), status_(kStatusOk), out_(&text_) {}

HttpCmd::~HttpCmd() = default;

// Not the opposite of isFalse: null, "1" or "TRUE" make both return false.
bool HttpCmd::isTrue(const char* text) {
  return text != nullptr && (std::strcmp(text, "true") == 0 || std::strcmp(text, "yes") == 0 ||
                             std::strcmp(text, "on") == 0);
}

bool HttpCmd::isFalse(const char* text) {
  return text != nullptr && (std::strcmp(text, "false") == 0 || std::strcmp(text, "no") == 0 ||
                             std::strcmp(text, "off") == 0);
}

// The returned text belongs to the shared urlDecoder_, so use it or copy it before decoding the
// next value.
const char* HttpCmd::decoded(const char* value) {
  if (value == nullptr) return "";
  (void)urlDecoder_.convert(value, '?');
  return urlDecoder_.result() != nullptr ? urlDecoder_.result() : "";
}

void HttpCmd::send(QNTudpcommMsg& message, int destination) {
  (void)coreClient_->sendMsg(message, destination);
}

// The object serves one request after another, so status, reply flag and text are reset first.
// Access is checked before the path is looked at, so a refused caller does not learn which
// commands exist.
QNThttpRstring* HttpCmd::handle(QNThttpRequest& request, const char* path) {
  status_ = kStatusOk;
  replyWanted_ = 1;
  text_.clear();
  coreClient_ = host_->htmlClient();
  if (!host_->checkAccess(request)) {
    status_ = kStatusUnauthorized;
  } else if (coreClient_ == nullptr) {
    status_ = kStatusServerError;
  } else if (take(path, "/call")) {
    call(request, path);
  } else if (take(path, "/peers")) {
    peers(request, path);
  } else if (take(path, "/server")) {
    server(request, path);
  } else if (take(path, "/history") && take(path, "/clear")) {
    QNTudpcommMsg message(kHeaderRoom, kMessageCapacity);
    message.putU32(ipd_ui_clearHistory);
    send(message, QNNclientType::kUI);
  } else {
    // Also reached by "/history" without "/clear": the first take has then moved path, but nothing
    // reads it afterwards.
    status_ = kStatusNotFound;
  }
  if (replyWanted_ == 0) return nullptr;
  auto* reply = new QNThttpRstring();
  // An error reply starts with the status line, followed by any details. A missing parameter or a
  // failed phonebook change leaves the status at OK and shows in the text alone, so a script has
  // to compare the body with "OK".
  if (status_ != kStatusOk) {
    *reply << QNThttpResponse::statusText(status_) << reply->newline() << text_.text();
  } else {
    *reply << (text_.length() != 0 ? text_.text() : "OK");
  }
  reply->setHeader(kMimeText, status_);
  return reply;
}

void HttpCmd::call(QNThttpRequest& request, const char* path) {
  QNTudpcommMsg message(kHeaderRoom, kMessageCapacity);
  message.putU32(ipd_core_call);
  if (take(path, "/disconnect")) {
    message.putU32(kCommandDisconnect);
    send(message, QNNclientType::kCore);
    return;
  }
  if (!take(path, "/connect")) {
    status_ = kStatusNotFound;
    return;
  }
  HVmanager& vars = *host_->vars();
  bool decided = false;
  // The first argument that gives a target decides. An id that is malformed or not in the
  // phonebook is passed over, so "id=99&addr=x" calls x when there is no entry 99.
  for (int i = 0; i < request.argumentCount() && !decided; ++i) {
    const QNThttpRequest::Argument argument = request.argument(i);
    if (named(argument, "id")) {
      int32_t id = 0;
      const Buddy* buddy =
          readDecimal(decoded(argument.value), id) ? vars.buddies.findById(id) : nullptr;
      if (buddy == nullptr) continue;
      // The order is mode, bitrates, decoder buffers, the same in which peers reads the values of
      // getCodecSettings. They are applied before the call message goes out below.
      const int32_t coding[HVmanager::kCodecValues] = {buddy->codecMode, buddy->minBitrate,
                                                       buddy->maxBitrate, buddy->minDecoderBuffer,
                                                       buddy->maxDecoderBuffer};
      (void)vars.applyCallCodecSettings(coding);
      message.putU32(kCommandCall).putAstr(buddy->uri());
      decided = true;
    } else if (named(argument, "addr")) {
      message.putU32(kCommandCall).putString(decoded(argument.value));
      decided = true;
    }
  }
  if (!decided) {
    // The message begun above is dropped unsent.
    out_ << "Must supply 'addr' or 'id' parameter" << out_.newline();
    return;
  }
  send(message, QNNclientType::kCore);
}

// Changes the phonebook in the variable manager first, then sends it to the core if no error text
// was written.
void HttpCmd::peers(QNThttpRequest& request, const char* path) {
  HVmanager& vars = *host_->vars();
  if (take(path, "/add")) {
    const char* address = request.argValue("addr");
    if (address == nullptr || *address == '\0') {
      out_ << "Address field (addr) is required" << out_.newline();
      return;
    }
    Buddy entry;
    entry.clear();
    const QNTastr uri(decoded(address));
    if (entry.parseUri(uri) != 0) {
      out_ << "Cannot make peer from '" << uri.text() << "'" << out_.newline();
      return;
    }
    // Set after clear and parseUri so that neither overwrites them. The id stays -1 unless an
    // argument names an existing entry, the mode unless "codec" is true.
    entry.id = -1;
    entry.codecMode = -1;
    bool update = false, asNew = false;
    for (int i = 0; i < request.argumentCount(); ++i) {
      const QNThttpRequest::Argument argument = request.argument(i);
      if (argument.name == nullptr) continue;
      const char* value = decoded(argument.value);
      int32_t number = 0;
      if (named(argument, "id")) {
        // An unknown id is ignored, and the entry is then added as a new one.
        if (readDecimal(value, number) && vars.buddies.findById(number) != nullptr) {
          entry.id = number;
          update = true;
        }
      } else if (named(argument, "alias")) {
        // An empty alias leaves the nickname as it was, whereas an empty group is taken over.
        if (*value != '\0') entry.nickname = value;
      } else if (named(argument, "group")) {
        entry.group = value;
      } else if (named(argument, "protocol")) {
        (void)entry.setProtocolText(value);
      } else if (named(argument, "history")) {
        // Counts by its presence, whatever its value, and turns an update into an add.
        asNew = true;
      } else if (named(argument, "grpwd")) {
        entry.setGroupPassword(value);
      } else if (named(argument, "redial")) {
        if (readDecimal(value, number)) entry.redial = number;
      } else if (named(argument, "codec")) {
        if (isTrue(value)) {
          // Stores the coding settings in force now with the entry, so that a later call by id
          // brings them back.
          int32_t coding[HVmanager::kCodecValues];
          vars.getCodecSettings(coding);
          entry.codecMode = coding[0];
          entry.minBitrate = coding[1];
          entry.maxBitrate = coding[2];
          entry.minDecoderBuffer = coding[3];
          entry.maxDecoderBuffer = coding[4];
        }
      } else if (named(argument, "panic")) {
        if (readDecimal(value, number)) entry.panic = number;
      }
    }
    const int result = update && !asNew ? vars.buddies.update(entry) : vars.buddies.add(entry);
    if (result != 0) out_ << "Error adding peer: " << buddyErrorText(result) << out_.newline();
  } else if (take(path, "/delete")) {
    // Goes through the whole query, so one request can delete several entries by id and alias
    // mixed. Ids that do not parse and aliases without an entry are skipped without an error.
    for (int i = 0; i < request.argumentCount(); ++i) {
      const QNThttpRequest::Argument argument = request.argument(i);
      int32_t id = 0;
      if (named(argument, "id")) {
        if (readDecimal(decoded(argument.value), id)) (void)vars.buddies.removeById(id);
      } else if (named(argument, "alias")) {
        const Buddy* buddy = vars.buddies.at(vars.buddies.indexOfAlias(decoded(argument.value)));
        if (buddy != nullptr) (void)vars.buddies.removeById(buddy->id);
      }
    }
  } else {
    status_ = kStatusNotFound;
    return;
  }
  // Error text means that the add failed, so there is nothing new to send.
  if (text_.length() == 0 && status_ == kStatusOk) sendPhonebook();
}

// Sends the whole phonebook, not just the changed entry, and marks the peers as changed for the
// variable manager.
void HttpCmd::sendPhonebook() {
  HVmanager& vars = *host_->vars();
  vars.peersDirty = 1;
  QNTudpcommMsg message(kHeaderRoom, kMessageCapacity);
  message.putU32(ipd_core_buddyList);
  vars.buddies.encode(message);
  send(message, QNNclientType::kCore);
}

// Asks the directory server for groups or devices. The answers come later, so the browser's
// connection is parked with the variable manager rather than answered here.
void HttpCmd::server(QNThttpRequest& request, const char* path) {
  QNTastr filter, group, password;
  for (int i = 0; i < request.argumentCount(); ++i) {
    const QNThttpRequest::Argument argument = request.argument(i);
    if (named(argument, "filter")) filter = decoded(argument.value);
    if (named(argument, "group")) group = decoded(argument.value);
    if (named(argument, "grpwd")) password = decoded(argument.value);
  }
  const int length = filter.length();
  // Makes the filter a prefix search: "abc" becomes "abc*", an empty one "*", and "ab%" stays. The
  // length test comes first because an empty text has no last character to look at.
  if (length == 0 || (filter.text()[length - 1] != '%' && filter.text()[length - 1] != '*'))
    filter.append("*");
  QNTudpcommMsg message(kHeaderRoom, kMessageCapacity);
  if (take(path, "/group")) {
    message.putU32(ipd_tel_groupListQuery).putAstr(filter);
  } else if (take(path, "/device")) {
    message.putU32(ipd_tel_browseDevices).putAstr(filter).putAstr(group).putAstr(password);
  } else {
    status_ = kStatusNotFound;
    return;
  }
  message.putU32(kQueryEnd);
  HVmanager& vars = *host_->vars();
  // Parked before it takes over the connection, so on failure it is removed through
  // dropParkedSocket and not deleted here.
  auto* socket = new ParkedQuery(vars.queryKeeper(), host_->selectLoop());
  (void)vars.parkSocket(socket);
  if (!request.takeConnection(*socket)) {
    out_ << "Failed to transfer socket";
    status_ = kStatusServerError;
    vars.dropParkedSocket();
    return;
  }
  socket->start();
  // Emptied before the query goes out, so that results of an earlier query do not mix with the new
  // answers.
  vars.groupsArray.clear();
  vars.devicesArray.clear();
  send(message, QNNclientType::kTelephony);
  // Makes handle return null, since the connection no longer belongs to the request.
  replyWanted_ = 0;
}
