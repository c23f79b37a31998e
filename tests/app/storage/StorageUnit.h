// One unit with the built core and storage on a fresh unit root, for the storage tests
// that work from outside: storage's own output, a shell client of the hub, updates and
// questions through the hub, the settings dump, and polls of files with a deadline.
// Only inside the test's private network namespace (QN_IN_PRIVATE_NETWORK first).
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/CoreUnit.h"

namespace storetest {

class StorageUnit {
 public:
  static constexpr int kShell = 5;
  static constexpr int kStorage = 4;
  static constexpr const char* kOut = "/var/log/storage.out";

  StorageUnit() {
    unit_.root().writeFile("/etc/network/.keep", "");
    startStorage();
  }

  // Starts storage (again) and waits for its start-up; false when it did not come up.
  bool startStorage() {
    storage_ = std::make_unique<qntest::Program>(
        qntest::programPath("storage"),
        std::vector<std::string>{"-log", "conso", "-logudp", "127.0.0.1"}, unit_.root().real(kOut));
    const bool up = outHas("Started up.", std::chrono::seconds(10));
    EXPECT_TRUE(up) << out();
    if (up && !shell_) shell_ = unit_.attach(kShell);
    return up && shell_ != nullptr;
  }

  qntest::CoreUnit& unit() { return unit_; }
  qntest::UnitRoot& root() { return unit_.root(); }
  qntest::Program& storage() { return *storage_; }
  QNTudpClient& shell() { return *shell_; }
  std::string out() const { return const_cast<StorageUnit*>(this)->root().readFile(kOut); }

  // Polls check every 20 ms until it holds or the deadline passes; the hub's keep-alives
  // to the shell are answered meanwhile.
  template <class Check>
  bool until(Check check, std::chrono::milliseconds deadline) {
    const auto limit = std::chrono::steady_clock::now() + deadline;
    for (;;) {
      if (shell_) (void)shell_->waitMsg(0);
      if (check()) return true;
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polling
    }
  }
  bool outHas(const std::string& text, std::chrono::milliseconds deadline) {
    return until([&] { return out().find(text) != std::string::npos; }, deadline);
  }
  bool fileHolds(const std::string& path, const std::string& text,
                 std::chrono::milliseconds deadline) {
    return until([&] { return root().readFile(path).find(text) != std::string::npos; }, deadline);
  }

  // Message 15 with these item bytes to the hub.
  void update(const std::string& items) {
    QNTudpClient::TxMsg& msg = shell_->newMsg();
    msg.putU32(15);
    msg.putBlock(items.data(), static_cast<int>(items.size()));
    ASSERT_EQ(msg.send(0), 0);
  }

  // The hub's item of a variable (message 16), from its type letter on; empty without an
  // answer. The answer comes after the hub has passed on all that the shell sent before.
  std::string hubItem(uint32_t id) {
    QNTudpClient::TxMsg& ask = shell_->newMsg();
    ask.putU32(16).putU32(id);
    if (ask.send(0) != 0) return "<not sent>";
    for (int i = 0; i < 100; ++i) {
      const std::string reply = qntest::nextMessage(*shell_, 100);
      if (reply.size() > 12 && qntest::readU32(reply) == 15 && qntest::readU32(reply, 4) == id)
        return reply.substr(8);
    }
    return "";
  }
  std::string hubText(uint32_t id) {
    const std::string item = hubItem(id);
    return item.size() > 4 ? std::string(item.c_str() + 4) : "<no answer>";
  }
  int64_t hubNumber(uint32_t id) {
    const std::string item = hubItem(id);
    return item.size() >= 8 ? qntest::readU32(item, 4) : -1;
  }

  // The value of a line of storage's settings dump ("Group name" of "Group name    :
  // 'x'" gives x, without the quotes); the dump comes after all that storage received
  // before.
  std::string dumped(const std::string& label) {
    root().writeFile("/tmp/dump.txt", "");
    QNTudpClient::TxMsg& dump = shell_->newMsg();
    dump.putU32(177).putString("/tmp/dump.txt");
    if (dump.send(kStorage) != 0) return "<not sent>";
    if (!fileHolds("/tmp/dump.txt", "Executed version", std::chrono::seconds(10)))
      return "<no dump>";
    const std::string text = root().readFile("/tmp/dump.txt");
    const size_t at = text.find("\n" + label);
    if (at == std::string::npos) return "<no line>";
    size_t start = text.find(": ", at) + 2;
    size_t end = text.find('\n', start);
    if (text[start] == '\'') {
      ++start;
      end = text.find('\'', start);
    }
    return text.substr(start, end - start);
  }

 private:
  qntest::CoreUnit unit_;
  std::unique_ptr<qntest::Program> storage_;
  std::unique_ptr<QNTudpClient> shell_;
};

}  // namespace storetest
