// The uploads and downloads of the web interface: where each part of a POST goes, the
// configuration handed to storage and fetched back from it for a download.
#include "html/server/Uploads.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "QNFTlib/http/QNThttpRequest.h"
#include "QNFTlib/http/QNThttpRfile.h"
#include "QNFTlib/http/QNThttpRhtml.h"
#include "QNFTlib/http/QNThttpRstring.h"
#include "QNFTlib/http/QNThttpValueParams.h"
#include "app/common/IPClogger.h"
#include "app/common/MessageCodes.h"
#include "app/common/SharedNames.h"
#include "app/common/SysvarTable.h"
#include "html/client/MyHtmlClient.h"
#include "html/server/PageHost.h"
#include "html/vars/HVmanager.h"
#include "platform/board/Board.h"

namespace {

constexpr int kLevelInfo = 1;
constexpr int kLevelError = 3;
// Marks a part of a settings restore. It lies above the low byte, which carries the section bits,
// so that a restore with no section chosen still differs from 0.
constexpr uint32_t kSettingsUpload = 0x100;
constexpr uint32_t kPhoneBook = 0x01;
constexpr uint32_t kSystem = 0x02;
constexpr uint32_t kNetwork = 0x04;
constexpr int kTextXmlMime = 3;
// Codes sent to storage with a transfer. Its replies to the exports carry the next code up, 1 for
// an XML export and 3 for a zip, which is why sendConfigDownload() compares with an import code.
constexpr uint32_t kExportXml = 0, kImportXml = 1, kExportZip = 2, kImportZip = 3;

// The part's Content-Disposition parameter "name" (null when none), and whether the
// disposition is form-data.
struct Disposition {
  explicit Disposition(const QNThttpRequest& request) {
    params.parse(request.partHeader().disposition());
  }
  bool isFormData() const {
    return params.name(0) != nullptr && std::strcmp(params.name(0), "form-data") == 0;
  }
  const char* name() const { return params.param("name"); }
  QNThttpValueParams params;
};

// A null text matches nothing, so names and addresses taken from a request can be passed
// unchecked; other must not be null.
bool is(const char* text, const char* other) {
  return text != nullptr && std::strcmp(text, other) == 0;
}

// Refuses every part of a request that came without valid credentials: nothing stored,
// nothing pending, no counter moved; getResponse then sends the challenge.
class Discarding : public QNThttpPostBase {
 public:
  using QNThttpPostBase::QNThttpPostBase;
};

}  // namespace

std::string octalFileName(const char* prefix, uint32_t n, const char* suffix) {
  // Enough for the largest value: 32 bits take at most 11 octal digits (37777777777), plus the
  // terminator.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%o", n);
  return std::string(prefix) + digits + suffix;
}

std::string attachmentSafe(const char* name) {
  std::string safe;
  for (const char* p = name; p != nullptr && *p != '\0'; ++p) {
    // Compared as unsigned: with a signed char, bytes from 0x80 up would be negative, fall below
    // 0x20 and drop out of UTF-8 names. A null name gives an empty string.
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F || c == '"') continue;
    safe.push_back(static_cast<char>(c));
  }
  return safe;
}

R7postFile::R7postFile(const QNThttpRequest& request, Uploads& uploads)
    : QNThttpPostFile(request, nullptr), uploads_(uploads) {}

// Clears the pointers the uploads still hold to this target, so none is left dangling when a
// request ends early. The Uploads object must therefore outlive its targets.
R7postFile::~R7postFile() { uploads_.releaseFileTarget(this); }

R7postMem::R7postMem(const QNThttpRequest& request, Uploads& uploads)
    : QNThttpPostMem(request), uploads_(uploads) {
  setLimit(kLimit);
}

// A memory part can be the pending field or a settings part, and it does not know which, so both
// holds are released. Releasing one that was not held changes nothing.
R7postMem::~R7postMem() {
  uploads_.releaseFieldTarget(this);
  uploads_.releaseSettingsPart(this);
}

// Gives out the pending file just to the request that owns the target; for another request it
// returns null and the hold stays. The cast is valid because fileTarget() is the one place that
// sets pendingFile_, with an R7postFile. Clearing the hold lets the next upload begin.
R7postFile* Uploads::takeFile(const QNThttpRequest& request) {
  R7postFile* upload = nullptr;
  if (pendingFile_ != nullptr && request.hasPostTarget(pendingFile_)) {
    upload = static_cast<R7postFile*>(pendingFile_);
    pendingFile_ = nullptr;
  }
  return upload;
}

QNThttpPostMem* Uploads::takeField(const QNThttpRequest& request) {
  QNThttpPostMem* field = nullptr;
  if (pendingField_ != nullptr && request.hasPostTarget(pendingField_)) {
    field = pendingField_;
    pendingField_ = nullptr;
  }
  return field;
}

void Uploads::releaseFileTarget(const QNThttpPostBase* target) {
  if (pendingFile_ == target) pendingFile_ = nullptr;
  // A "zipfn" part is a file that also holds settings bits, so its entry has to go together with
  // the pending hold.
  releaseSettingsPart(target);
}

void Uploads::releaseFieldTarget(const QNThttpPostBase* target) {
  if (pendingField_ == target) pendingField_ = nullptr;
}

void Uploads::holdSettingsPart(const QNThttpPostBase* target, uint32_t bits) {
  settingsParts_.emplace_back(target, bits);
}

void Uploads::releaseSettingsPart(const QNThttpPostBase* target) {
  std::erase_if(settingsParts_, [target](const auto& held) { return held.first == target; });
}

// Combines the bits of the parts that belong to this request. "system" (0x102) and "network"
// (0x104) with "zipfn" (0x100) give 0x106; no settings part gives 0. The entries stay in the list
// until the destructors of their parts remove them.
uint32_t Uploads::takeSettingsBits(const QNThttpRequest& request) {
  uint32_t bits = 0;
  for (const auto& [target, partBits] : settingsParts_) {
    if (request.hasPostTarget(target)) bits |= partBits;
  }
  return bits;
}

// Creates the target and its file, or returns null with the target deleted. The first create() may
// fail on a leftover name; it is tried once more after the unlink succeeds.
R7postFile* Uploads::makePostFile(QNThttpRequest& request) {
  auto* target = new R7postFile(request, *this);
  // The counter advances even if the file cannot be created, so a failed name is not tried again
  // by the next upload.
  const std::string name = octalFileName("/tmp/upload", uploadCounter_++, ".bin");
  // The upload names belong to this process alone; the counter starts at 0 again in
  // every run, so whatever an earlier run left at the name (a file, or a link, which
  // unlink removes without following) goes before the name is created anew.
  if (target->create(name.c_str()) != 0 &&
      (::unlink(platform::unitPath(name).c_str()) != 0 || target->create(name.c_str()) != 0)) {
    host_.log()->logLine(kLevelError, "makePostFile: Cannot open the file we just made?");
    delete target;
    return nullptr;
  }
  return target;
}

// A file part of page: the next upload file, kept as the pending upload.
QNThttpPostBase* Uploads::fileTarget(QNThttpRequest& request, const char* page) {
  R7postFile* file = makePostFile(request);
  const std::string prefix = std::string("getPostTarget: ") + page;
  if (file == nullptr) {
    // makePostFile() has already advanced the counter, so the name that failed is the one before
    // it.
    host_.log()->logLine(kLevelError, prefix + ": Cannot create file " +
                                          octalFileName("/tmp/upload", uploadCounter_ - 1, ".bin"));
    return nullptr;
  }
  // From here on getPostTarget() refuses new parts, until takeFile() or the target's destructor
  // clears the pointer.
  pendingFile_ = file;
  host_.log()->logLine(kLevelInfo, prefix + ": Writing to " + file->fileName());
  return file;
}

// Chooses by field name: the bank number is kept in memory as the pending field, the firmware goes
// to a file. "REBOOT" and unknown names get the plain base target, which takes the data without
// storing it, so one extra field does not make the upload fail.
QNThttpPostBase* Uploads::updateTarget(QNThttpRequest& request, const char* name) {
  if (is(name, "REBOOT")) {
    host_.log()->logLine(kLevelInfo, "getPostTarget: /update: REBOOT ignored");
    return new QNThttpPostBase(request);
  }
  if (is(name, "FIRMWARE_BANK")) {
    auto* field = new R7postMem(request, *this);
    pendingField_ = field;
    return field;
  }
  if (is(name, "sUPLOADFILE") || is(name, "FIRMWARE")) return fileTarget(request, "/update");
  host_.log()->logLine(kLevelInfo, "getPostTarget: /update: Unknown 'name'");
  return new QNThttpPostBase(request);
}

QNThttpPostBase* Uploads::getPostTarget(QNThttpRequest& request) {
  // The header is complete: a request without the password, or sent here by a page of
  // another site, stores nothing at all.
  if (!host_.checkAccess(request) || PageHost::fromAnotherSite(request))
    return new Discarding(request);
  // There is one slot for a file and one for a field, shared between requests. While either is
  // taken, a new part gets null instead of overwriting the pointer.
  if (pendingFile_ != nullptr || pendingField_ != nullptr) {
    host_.log()->logLine(kLevelError, "getPostTarget: Upload already in progress");
    return nullptr;
  }
  // A missing address becomes an empty text, which matches no page and ends in the "Unknown page"
  // message below.
  const char* url = request.url() != nullptr ? request.url() : "";
  if (is(url, "/update")) {
    if (request.contentType() != QNThttpRequest::kMultipart) {
      host_.log()->logLine(kLevelError, "getPostTarget: /update: Not multipart/form-data");
      return nullptr;
    }
    const Disposition disposition(request);
    if (!disposition.isFormData()) {
      host_.log()->logLine(kLevelError, "getPostTarget: /update: Section not form-data (" +
                                            safeLogText(request.partHeader().disposition()) + ")");
      return nullptr;
    }
    const char* name = disposition.name();
    if (name == nullptr || *name == '\0') {
      host_.log()->logLine(kLevelError, "getPostTarget: /update: Has no 'name'");
      return nullptr;
    }
    return updateTarget(request, name);
  }
  if (is(url, "/config.xml")) {
    if (request.contentType() != kTextXmlMime) {
      host_.log()->logLine(kLevelError, "getPostTarget: /config.xml: Wrong content type " +
                                            std::to_string(request.contentType()));
      return nullptr;
    }
    return fileTarget(request, "/config.xml");
  }
  if (is(url, "/putSettings")) {
    const Disposition disposition(request);
    const char* name = disposition.name();
    // Stays 0 for names other than the three sections, which then have to be "zipfn" to be
    // accepted.
    uint32_t bits = 0;
    if (is(name, "buddylist")) bits = kSettingsUpload | kPhoneBook;
    if (is(name, "system")) bits = kSettingsUpload | kSystem;
    if (is(name, "network")) bits = kSettingsUpload | kNetwork;
    if (bits != 0) {
      auto* part = new R7postMem(request, *this);
      // Section parts are not made pending, so several of them can arrive in one request ahead of
      // the file. Their bits are gathered later by takeSettingsBits().
      holdSettingsPart(part, bits);
      return part;
    }
    if (!is(name, "zipfn")) return nullptr;
    QNThttpPostBase* file = fileTarget(request, "/putSettings");
    // The file adds the restore mark alone. It makes the bits nonzero even when no section was
    // ticked, and so processConfigUpload() treats the file as a zip, not as XML.
    if (file != nullptr) holdSettingsPart(file, kSettingsUpload);
    return file;
  }
  host_.log()->logLine(kLevelError, "getPostTarget: Unknown page requested: " + safeLogText(url));
  return nullptr;
}

void Uploads::processConfigUpload(R7postFile& upload, uint32_t bits) {
  // Storage gets the file's name and not its content, so the file has to survive the request that
  // uploaded it.
  upload.setRemoveOnDestroy(false);
  if (host_.htmlClient() == nullptr) return;
  QNTudpcommMsg& message = host_.htmlClient()->newMsg();
  message.putU32(ipd_stor_configTransfer).putAstr(QNTastr(upload.fileName().c_str()));
  // Nonzero bits mean a zip restore, and just the low byte is passed on: 0x105 sends operation 3
  // with sections 0x05 (phone book and network). With 0 the file is plain XML, and no section word
  // follows the operation.
  if (bits != 0) {
    message.putU32(kImportZip).putU32(bits & 0xFFu);
  } else {
    message.putU32(kImportXml);
  }
  (void)host_.htmlClient()->sendMsg(message, QNNclientType::kStorage);
}

// Asks storage for the file and parks the browser until its reply (message 172).
QNThttpResponse* Uploads::configDownload(QNThttpRequest& request, bool zip) {
  // A peer with an address family is a browser already waiting. There is room for one, and a
  // second would take over the first one's file, so it gets an error page.
  if (downloadPeer_.family() != 0) return host_.errorPage("Configuration download in progress!");
  // Zip and XML files count separately, both in octal: the ninth zip has n = 8 and is called
  // "/tmp/config10.zip".
  const std::string name = zip ? octalFileName("/tmp/config", zipCounter_++, ".zip")
                               : octalFileName("/tmp/config", xmlCounter_++, ".xml");
  if (host_.htmlClient() != nullptr) {
    QNTudpcommMsg& message = host_.htmlClient()->newMsg();
    message.putU32(ipd_stor_configTransfer)
        .putAstr(QNTastr(name.c_str()))
        .putU32(zip ? kExportZip : kExportXml);
    (void)host_.htmlClient()->sendMsg(message, QNNclientType::kStorage);
  }
  // The request is gone by the time storage replies, so the address is copied. The null returned
  // below leaves the browser without an answer until sendConfigDownload() finds this peer.
  downloadPeer_.copy(request.peer());
  host_.log()->logLine(kLevelInfo, "getResponse: Wait for " + name + " from storage.");
  return nullptr;
}

void Uploads::configReady(const char* file, uint32_t operation) {
  // Only the replies of the exports (1 and 3) come here.
  sendConfigDownload(file, operation);
}

// Answers the parked browser with the file, or with an error page when it cannot be opened, then
// removes the file and frees the slot. A null name returns at once and leaves the browser parked.
void Uploads::sendConfigDownload(const char* file, uint32_t operation) {
  if (file == nullptr) return;
  if (downloadPeer_.family() == 0) {
    // Nobody waits for it: the file would only fill /tmp.
    std::remove(platform::unitPath(file).c_str());
    return;
  }
  QNThttpResponse* response = nullptr;
  std::FILE* in = std::fopen(platform::unitPath(file).c_str(), "rbe");
  if (in == nullptr) {
    host_.log()->logLine(kLevelError,
                         std::string("Cannot open XML/ZIP response file ") + safeLogText(file));
    // Never an empty backup saved as if it were one: the browser learns of the failure.
    response = host_.errorPage("Cannot open XML/ZIP response file");
  } else if (operation == kImportXml) {
    // XML is read whole into memory, in blocks of 8192 bytes, and sent as a text page. A zip goes
    // out as a file attachment instead.
    std::string text;
    char block[8192];
    for (size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) text.append(block, n);
    auto* xml = new QNThttpRstring();
    *xml << text.c_str();
    xml->setHeader(kTextXmlMime, QNThttpResponse::kStatusOk);
    response = xml;
  } else {
    const std::string attachment =
        "config-" + attachmentSafe(host_.vars()->textById(QNNsysvar::DEVNAME).text()) + ".zip";
    response = new QNThttpRfile(file, attachment.c_str());
  }
  if (in != nullptr) std::fclose(in);
  const int result = host_.sendResponse(downloadPeer_, response);
  // A nonzero result means the response was not taken over, so it is still ours to delete.
  if (result != 0) {
    host_.log()->logLine(kLevelError,
                         "Cannot send XML/ZIP response, error " + std::to_string(result));
    delete response;
  }
  std::remove(platform::unitPath(file).c_str());
  // Clears the family as well, which is what lets configDownload() accept the next request.
  downloadPeer_.clear();
}
