// Any byte stream from a server collector, cut into receives as the input says: the
// client's NUL framing stores each complete non-empty line once, in order, and never
// crashes or grows without bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/logger/link/MyTCPsock.h"
#include "app/logger/store/QNTlogger.h"

namespace {

// Keeps every line it is given, whatever the format.
class AnyLines : public QNTlogger {
 public:
  AnyLines() : QNTlogger(1, nullptr) {}
  int parseLine(const QNTstr& /*line*/, int* level, int* textAt) override {
    *level = 0;
    if (textAt != nullptr) *textAt = 0;
    return 0;
  }
  QNTstr channelName(int /*channel*/) override { return QNTstr("Any"); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 200000) return 0;
  AnyLines store;
  MyTCPsock link(store, nullptr);
  // The first byte sets the receive size.
  const size_t piece = 1 + data[0] % 64;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const size_t n = size - 1;
  for (size_t at = 0; at < n; at += piece)
    link.takeBytes(bytes + at, static_cast<int>(std::min(piece, n - at)));
  // What the framing must have stored.
  std::vector<std::string> expected;
  std::string current;
  bool overlong = false;
  for (size_t i = 0; i < n; ++i) {
    if (bytes[i] != '\0') {
      if (!overlong && current.size() + 1 > static_cast<size_t>(MyTCPsock::kMaxLine)) {
        overlong = true;
        current.clear();
      }
      if (!overlong) current += bytes[i];
      continue;
    }
    if (!overlong && !current.empty()) expected.push_back(current);
    current.clear();
    overlong = false;
  }
  if (store.entryCount() != static_cast<int>(expected.size())) std::abort();
  for (size_t i = 0; i < expected.size(); ++i) {
    const QNTstr& got = store.entry(static_cast<int>(i)).text;
    if (std::string(got.cstr(), static_cast<size_t>(got.length())) != expected[i]) std::abort();
  }
  return 0;
}
