#include "html/server/ORVANEserver.h"

#include <cstring>
#include <string>
#include <sys/socket.h>

#include "QNFTlib/net/QNTtcpClient.h"

namespace {

// A request's head is read to its blank line; then the answer goes out and the
// connection ends from this side. A head that never ends is cut at this size.
constexpr size_t kMaxHead = 16384;

class NotFoundConnection : public QNTtcpClient {
 public:
  void onData(const char* bytes, int count) override {
    if (answered_) return;
    head_.append(bytes, static_cast<size_t>(count));
    if (head_.find("\r\n\r\n") == std::string::npos && head_.find("\n\n") == std::string::npos &&
        head_.size() < kMaxHead)
      return;
    answered_ = true;
    // A peer that does not take the short answer at once loses it.
    (void)sendRaw(ORVANEserver::kNotFound, static_cast<int>(std::strlen(ORVANEserver::kNotFound)));
    ::shutdown(socket().descriptor(), SHUT_WR);
  }

 private:
  std::string head_;
  bool answered_ = false;
};

}  // namespace

QNTtcpClient* ORVANEserver::createConnection(const QNTsockAddr&) { return new NotFoundConnection; }

void ORVANEserver::configReady(const char*, uint32_t) {}
