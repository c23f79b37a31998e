// A configuration store on a fresh unit root for the store's unit tests: an injected
// clock, the log lines it wrote, and the python3 model of the record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/thread/QNFptRegistry.h"
#include "app/common/IPClogger.h"
#include "app/common/QNFreadIoPort2.h"
#include "storage/store/MyStore.h"
#include "support/UnitRoot.h"

namespace storetest {

inline std::string le32(uint32_t v) {
  const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
  return std::string(b, 4);
}
inline std::string signedItem(int32_t id, int32_t v) {
  return le32(id) + le32('l') + le32(static_cast<uint32_t>(v));
}
inline std::string unsignedItem(int32_t id, uint32_t v) { return le32(id) + le32('u') + le32(v); }
inline std::string textItem(int32_t id, const std::string& text) {
  return le32(id) + le32('s') + text + '\0';
}
inline std::string blockItem(int32_t id, const std::string& bytes) {
  return le32(id) + le32('b') + le32(static_cast<uint32_t>(bytes.size())) + bytes;
}

// Runs the record model with these arguments: its standard output, its exit status in status.
inline std::string runModel(std::vector<std::string> args, int* status = nullptr) {
  // Debian's python3 (set-up installs it), not a shim on the PATH.
  args.insert(args.begin(),
              {"/usr/bin/python3", QN_SOURCE_DIR "/tests/app/storage/record_model.py"});
  return qntest::commandOutput(args, status);
}

class StoreFixture : public ::testing::Test {
 protected:
  // The store's clock keeper locks a thread-registry mutex: the test's thread is the
  // main thread, as in the process.
  void SetUp() override {
    QNFptinit("PT-Main");
    // The unit's system folder of the live interfaces file.
    root.writeFile("/etc/network/.keep", "");
    makeStore();
  }
  // The store's final writes log into lines: it goes first.
  void TearDown() override { store.reset(); }

  void makeStore() {
    store.reset();
    lines.clear();
    store = std::make_unique<MyStore>(MyStore::kConfigFolder, nullptr, log, [this] { return now; });
    store->setLogObserver(
        [this](int level, const std::string& line) { lines.emplace_back(level, line); });
  }

  // The line-input gain default of the (simulated) board, as the model's argument.
  static std::string lineGain() {
    QNTioPort2 id;
    const uint8_t type = QNFreadIoPort2(id, MyStore::kCpldPort) == 0 ? id.first : 0;
    return std::to_string(ConfigRecord::lineGainFor(type));
  }

  bool logged(const std::string& text) const {
    for (const auto& l : lines) {
      if (l.second.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // The record in memory as a file of the unit root, for the model to read.
  std::string dumpRecord(const std::string& name = "/tmp/record.bin") {
    root.writeFile(name, std::string(reinterpret_cast<const char*>(store->record().data()),
                                     ConfigRecord::kSize));
    return root.real(name);
  }

  // The model's "name=value" lines of the record in memory.
  std::string modelFields() { return runModel({"fields", dumpRecord()}); }
  std::string fieldOf(const std::string& name) {
    const std::string all = modelFields();
    const std::string key = "\n" + name + "=";
    const size_t at = ("\n" + all).find(key);
    if (at == std::string::npos) return "<none>";
    const size_t start = at + key.size() - 1;
    return all.substr(start, all.find('\n', start) - start);
  }

  // Decodes a message-15 body (no code) of the given item bytes.
  int apply(const std::string& items) {
    QNTudpcommMsg msg(8, 4000);
    msg.setPayload(items.data(), static_cast<int>(items.size()));
    return store->decode(msg);
  }

  qntest::UnitRoot root;
  IPClogger log{"Storage"};
  int64_t now = 1'000'000;
  std::unique_ptr<MyStore> store;
  std::vector<std::pair<int, std::string>> lines;
};

}  // namespace storetest
