// The uploads and downloads of the web interface: where each part of a POST goes (an
// upload file in /tmp, R7postFile, or memory, R7postMem, each telling the uploads when
// it goes, so that the hold on a pending upload ends with the request that made it), the
// configuration handed to storage and fetched back from it for a download. The server
// owns one and hands it its requests; it reaches the rest through the page host. Not
// thread-safe: the select loop's thread owns it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "QNFTlib/http/QNThttpPostFile.h"
#include "QNFTlib/http/QNThttpPostMem.h"
#include "QNFTlib/net/QNTsockAddr.h"

class PageHost;
class QNThttpResponse;
class QNThttpRhtml;
class Uploads;

class R7postFile : public QNThttpPostFile {
 public:
  // The file is not open yet: create() it.
  R7postFile(const QNThttpRequest& request, Uploads& uploads);
  ~R7postFile() override;

 private:
  Uploads& uploads_;
};

class R7postMem : public QNThttpPostMem {
 public:
  // A settings part keeps its option bits with the uploads until it goes.
  static constexpr int kLimit = 4096;
  R7postMem(const QNThttpRequest& request, Uploads& uploads);
  ~R7postMem() override;

 private:
  Uploads& uploads_;
};

class Uploads {
 public:
  explicit Uploads(PageHost& host) : host_(host) {}

  // The target of a POST part whose header is complete (the server's getPostTarget).
  QNThttpPostBase* getPostTarget(QNThttpRequest& request);
  // The pending upload file, or the pending field, of this request, no longer pending;
  // null when it has none.
  R7postFile* takeFile(const QNThttpRequest& request);
  QNThttpPostMem* takeField(const QNThttpRequest& request);
  // The bits of this request's own settings parts: a restore is never mixed with, or
  // cleared by, another request that ends meanwhile.
  uint32_t takeSettingsBits(const QNThttpRequest& request);

  void releaseFileTarget(const QNThttpPostBase* target);
  void releaseFieldTarget(const QNThttpPostBase* target);
  // A settings part ("buddylist", "system", "network", "zipfn") that holds option bits
  // of its request; released by the part's destructor.
  void holdSettingsPart(const QNThttpPostBase* target, uint32_t bits);
  void releaseSettingsPart(const QNThttpPostBase* target);

  R7postFile* makePostFile(QNThttpRequest& request);
  void processConfigUpload(R7postFile& upload, uint32_t bits);
  QNThttpResponse* configDownload(QNThttpRequest& request, bool zip);
  // A configuration file that storage prepared (message 172): sent to the parked browser.
  void configReady(const char* file, uint32_t operation);
  void sendConfigDownload(const char* file, uint32_t operation);
  uint32_t uploadCount() const { return uploadCounter_; }
  const QNTsockAddr& downloadPeer() const { return downloadPeer_; }

 private:
  QNThttpPostBase* updateTarget(QNThttpRequest& request, const char* name);
  QNThttpPostBase* fileTarget(QNThttpRequest& request, const char* page);

  PageHost& host_;
  QNThttpPostBase* pendingFile_ = nullptr;
  QNThttpPostMem* pendingField_ = nullptr;
  QNTsockAddr downloadPeer_;
  // The settings parts of requests still arriving, each with its bits.
  std::vector<std::pair<const QNThttpPostBase*, uint32_t>> settingsParts_;
  uint32_t uploadCounter_ = 0;
  uint32_t xmlCounter_ = 0;
  uint32_t zipCounter_ = 0;
};

// The name of an upload or download file: prefix, n in octal without leading zeros,
// suffix ("/tmp/upload", 8, ".bin" gives "/tmp/upload10.bin").
std::string octalFileName(const char* prefix, uint32_t n, const char* suffix);
// The unit name as an attachment name can carry it: CR, LF, the double quote and the
// other control characters left out.
std::string attachmentSafe(const char* name);
