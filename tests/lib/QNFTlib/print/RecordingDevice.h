// A device for the printer tests that records every call it gets, in order, as a text
// ("putc:a", "write:xyz", "puts:12", "lock", "flush:1"), and keeps the bytes it took.
#pragma once

#include <string>
#include <vector>

#include "QNFTlib/print/QNTout.h"

namespace printtest {

class RecordingDevice : public QNTout {
 public:
  explicit RecordingDevice(std::string name = "", std::vector<std::string>* shared = nullptr)
      : name_(std::move(name)), log_(shared != nullptr ? shared : &own_) {}
  ~RecordingDevice() override { leaveFanOuts(); }

  void lock() override { log_->push_back(name_ + "lock"); }
  void unlock() override { log_->push_back(name_ + "unlock"); }
  int putc(int c) override {
    text += static_cast<char>(c);
    log_->push_back(name_ + "putc:" + std::string(1, static_cast<char>(c)));
    return 1;
  }
  int write(const void* data, int n) override {
    std::string block(static_cast<const char*>(data), static_cast<size_t>(n));
    text += block;
    log_->push_back(name_ + "write:" + block);
    return 0;
  }
  int puts(const char* s) override {
    text += s;
    log_->push_back(name_ + "puts:" + s);
    return 0;
  }
  int flush(bool sync) override {
    log_->push_back(name_ + "flush:" + (sync ? "1" : "0"));
    return flushResult;
  }
  bool isFull() override { return false; }

  const std::vector<std::string>& calls() const { return *log_; }

  std::string text;
  int flushResult = 0;

 private:
  std::string name_;
  std::vector<std::string> own_;
  std::vector<std::string>* log_;
};

}  // namespace printtest
