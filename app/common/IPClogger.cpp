#include "app/common/IPClogger.h"

#include <cstdio>

#include "QNFTlib/files/QNTlineReader.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/time/QNTti64.h"
#include "QNFTlib/time/QNTti64parts.h"
#include "app/common/MyApplication.h"
#include "platform/board/Board.h"

namespace {

std::atomic<IPClogger::StampClock> gStampClock{IPClogger::StampClock::local};

constexpr uint32_t kStampFlags = 11;  // year-month-day hour:minute:second
constexpr int kStampDigits = 3;

QNTastr readVersionFile() {
  FILE* file = std::fopen(platform::unitPath(IPClogger::kVersionFile).c_str(), "re");
  if (file == nullptr) return "not-found";
  QNTlineReader reader;
  reader.attach(file);
  const char* line = nullptr;
  for (int n = 0; n < 3; ++n) {
    line = reader.readLine();
    if (line == nullptr) break;
  }
  QNTastr version = line != nullptr && line[0] != '\0' ? QNTastr(line) : QNTastr("invalid");
  reader.attach(nullptr);
  std::fclose(file);
  return version;
}

}  // namespace

IPClogger::IPClogger(const char* channel) : QNTprint(nullptr), channel_(channel), console_(stdout) {
  setOutput(&statement_);
}

IPClogger::~IPClogger() = default;

void IPClogger::setStampClock(StampClock clock) { gStampClock = clock; }

IPClogger::StampClock IPClogger::stampClock() { return gStampClock; }

const char* IPClogger::buildDate() { return __DATE__; }

void IPClogger::logLine(int level, const char* text) {
  *this << QNmLock;
  setLevel(level);
  *this << text << QNmEnd;
}

void IPClogger::lock() {
  if (owner_.load() == std::this_thread::get_id()) {
    ++depth_;
    return;
  }
  mutex_.lock();
  owner_ = std::this_thread::get_id();
  depth_ = 1;
}

void IPClogger::release() {
  if (--depth_ > 0) return;
  owner_ = std::thread::id();
  mutex_.unlock();
}

IPClogger& IPClogger::setLevel(int level) {
  level_ = level;
  return *this;
}

void IPClogger::unlock() {
  // A statement ended without QNmLock still takes the lock for its line.
  if (owner_.load() != std::this_thread::get_id()) lock();
  emitLine();
  release();
}

void IPClogger::emitLine() {
  const QNTti64 now = gStampClock == StampClock::utc ? QNTti64::now() : QNTti64::nowLocal();
  char stamp[QNTti64parts::kTextSize];
  QNTti64parts(now).format(stamp, kStampFlags, kStampDigits, '?', ' ', ':');
  line_.clear();
  // One statement is one line: a text from outside inside it neither ends it early nor
  // reaches a terminal as control codes.
  const std::string text = platform::escapeControls(statement_.c_str());
  line_ << stamp << ' ' << channel_ << '-' << level_ << ": " << text.c_str();
  statement_.reset(false);
  // A console that takes no more loses the line there; the UDP copy still goes.
  if (logMode_ == 1 || logMode_ == 3) (void)console_.write(line_.text(), line_.length());
  lastSend_ = 0;
  if (hasCollector_) {
    device_.write(line_.text(), line_.length());
    lastSend_ = device_.flush(false);
  }
  level_ = 1;
}

void IPClogger::setCollector(const QNTinetAddr& collector) {
  // 0.0.0.0 would reach the local host: without a collector nothing is sent at all.
  hasCollector_ = !collector.isNull();
  if (hasCollector_) device_.setDestination(collector);
}

QNTastr IPClogger::version() {
  if (version_.length() == 0) version_ = readVersionFile();
  return version_;
}

void IPClogger::start(const MyApplication& app, QNTprint* out) {
  logMode_ = app.logMode;
  setCollector(app.logUdpAddr);
  const QNTastr installed = version();
  QNTprint& target = out != nullptr ? *out : *this;
  target << QNmLock << "***** " << kProductName << ' ' << channel_ << ' ' << installed.text()
         << " - " << buildDate() << " *****" << QNmEnd;
}
