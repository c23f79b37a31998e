// The upload targets of the web interface: a part written to an upload file in /tmp
// (R7postFile) or kept in memory (R7postMem), each telling its server when it goes, so
// that the server's hold on a pending upload ends with the request that made it. Not
// the choice of target: that is ORVANEserver::getPostTarget.
#pragma once

#include <cstdint>

#include "QNFTlib/http/QNThttpPostFile.h"
#include "QNFTlib/http/QNThttpPostMem.h"

class ORVANEserver;

class R7postFile : public QNThttpPostFile {
 public:
  // The file is not open yet: create() it.
  R7postFile(const QNThttpRequest& request, ORVANEserver& server);
  ~R7postFile() override;

 private:
  ORVANEserver& server_;
};

class R7postMem : public QNThttpPostMem {
 public:
  // A settings part keeps its option bits with the server until it goes.
  static constexpr int kLimit = 4096;
  R7postMem(const QNThttpRequest& request, ORVANEserver& server);
  ~R7postMem() override;

 private:
  ORVANEserver& server_;
};

// The name of an upload or download file: prefix, n in octal without leading zeros,
// suffix ("/tmp/upload", 8, ".bin" gives "/tmp/upload10.bin").
std::string octalFileName(const char* prefix, uint32_t n, const char* suffix);
// The unit name as an attachment name can carry it: CR, LF, the double quote and the
// other control characters left out.
std::string attachmentSafe(const char* name);
