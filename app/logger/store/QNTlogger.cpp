#include "app/logger/store/QNTlogger.h"

#include <cstdio>
#include <cstring>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/files/QNFdumpTarget.h"
#include "QNFTlib/files/QNTfileReplacer.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "app/logger/store/DumpJobs.h"
#include "platform/board/Board.h"

namespace {

constexpr const char* kWhitespace = " \r\n\t";
constexpr const char* kGzSuffix = ".gz";

// The next word of text from at: a run without blanks and tabs, or a text in double
// quotes; at moves past it.
QNTstr nextWord(const QNTstr& text, int& at) {
  const int n = text.length();
  while (at < n && (text.charAt(at) == ' ' || text.charAt(at) == '\t')) ++at;
  if (at >= n) return QNTstr();
  int from = at;
  int to = at;
  if (text.charAt(at) == '"') {
    from = ++at;
    while (at < n && text.charAt(at) != '"') ++at;
    to = at;
    if (at < n) ++at;
  } else {
    while (at < n && text.charAt(at) != ' ' && text.charAt(at) != '\t') ++at;
    to = at;
  }
  return to > from ? text.sub(from, to - 1) : QNTstr();
}

std::string toStd(const QNTstr& s) {
  return std::string(s.cstr(), static_cast<size_t>(s.length()));
}

}  // namespace

QNTlogger::QNTlogger(int channels, QNTout* output, size_t textLimit, Clock clock)
    : channels_(0),
      printer_(output),
      textLimit_(textLimit),
      clock_(clock != nullptr ? clock : QNFtickUs),
      jobs_(std::make_unique<DumpJobs>([this](const QNTstr& note, int32_t channel, int32_t level) {
        storeNote(note, channel, level);
      })) {
  reset(channels);
}

QNTlogger::~QNTlogger() { jobs_.reset(); }

void QNTlogger::reset(int channels) {
  clear();
  channels_ = channels > 0 ? channels : 0;
  flags_ = std::make_unique<uint8_t[]>(static_cast<size_t>(channels_) + 1);
  std::memset(flags_.get(), 1, static_cast<size_t>(channels_));
}

void QNTlogger::clear() {
  firstSeq_ += static_cast<int64_t>(entries_.size());
  entries_.clear();
  textBytes_ = 0;
  sendSeq_ = -1;
}

void QNTlogger::addLine(const QNTstr& line, Origin origin) {
  int level = 0;
  int textAt = -1;
  const int channel = parseLine(line, &level, &textAt);
  if (channel < 0 || channel >= channels_) return;
  LogEntry entry{channel, level, static_cast<uint64_t>(clock_()), line};
  if (level >= threshold_ && flags_[channel] != 0) show(line);
  if (obeyCommand(entry, textAt, origin)) return;
  store(std::move(entry));
}

// A command counts only at the start of the line's text, on a commanding channel and
// from the unit itself (UDP); any other line holding one is an ordinary line. A command
// towards a target the dump rule refuses writes nothing and leaves the failure note.
bool QNTlogger::obeyCommand(const LogEntry& entry, int textAt, Origin origin) {
  const QNTstr& line = entry.text;
  if (origin != Origin::udp || textAt < 0 || !mayCommand(entry.channel)) return false;
  const QNTstr text = line.tail(textAt);
  const QNTstr compressed(kCompressedCommand);
  if (text.compareStart(compressed) == 0) {
    QNTstr path = text.tail(compressed.length());
    path.trim(kWhitespace);
    const std::string target = toStd(path);
    const QNTstr note = line.left(textAt) + "Log dump to " + path + " failed\n";
    // A name the rule refuses is answered as a failed dump: the file written is the
    // name with ".gz" appended.
    if (QNFresolveDumpTarget(target + kGzSuffix).empty() ||
        dumpCompressed(target, true, 0, note, entry.channel, entry.level) != 0)
      storeNote(note, entry.channel, entry.level);
    return true;
  }
  const QNTstr marker(kDumpMarker);
  if (text.compareStart(marker) != 0) return false;
  // Without its line end, which would otherwise cling to the last word.
  QNTstr rest = text.tail(marker.length() + 1);
  rest.trim(kWhitespace);
  int at = 0;
  const QNTstr path = nextWord(rest, at);
  const QNTstr window = nextWord(rest, at);
  long long ms = 0;
  if (window.toInt64(&ms, 10) != 0) ms = 0;
  const std::string target = toStd(path);
  if (QNFresolveDumpTarget(target).empty()) {
    // Refused names are noted; the marker reports nothing else, whatever the result.
    storeNote(line.left(textAt) + "Log dump to " + path + " failed\n", entry.channel, entry.level);
    return true;
  }
  (void)dumpToFile(target, ms);
  return true;
}

void QNTlogger::storeNote(const QNTstr& text, int32_t channel, int32_t level) {
  store(LogEntry{channel, level, static_cast<uint64_t>(clock_()), text});
}

void QNTlogger::store(LogEntry entry) {
  textBytes_ += static_cast<size_t>(entry.text.length());
  entries_.push_back(std::move(entry));
  const int64_t seq = firstSeq_ + static_cast<int64_t>(entries_.size()) - 1;
  if (sendSeq_ < 0 && caughtUp_) sendSeq_ = seq;
  // The newest line stays, even alone above the limit.
  while (textBytes_ > textLimit_ && entries_.size() > 1) dropOldest();
}

void QNTlogger::dropOldest() {
  textBytes_ -= static_cast<size_t>(entries_.front().text.length());
  entries_.pop_front();
  ++firstSeq_;
  if (sendSeq_ >= 0 && sendSeq_ < firstSeq_) sendSeq_ = firstSeq_;
}

void QNTlogger::show(const QNTstr& line) {
  // The console is a terminal: what a line carries is shown, never obeyed as a control code.
  printer_ << platform::escapeControls(toStd(line)).c_str();
}

bool QNTlogger::channelEnabled(int channel) const {
  return channel >= 0 && channel < channels_ && flags_[channel] != 0;
}

void QNTlogger::printChannelState(int channel, bool on) {
  printer_ << "------ " << channelName(channel) << (on ? " enabled" : " disabled") << QNmNl;
}

void QNTlogger::enableChannel(int channel) {
  if (channel < 0 || channel >= channels_) return;
  flags_[channel] = 1;
  printChannelState(channel, true);
}

void QNTlogger::disableChannel(int channel) {
  if (channel < 0 || channel >= channels_) return;
  flags_[channel] = 0;
  printChannelState(channel, false);
}

void QNTlogger::toggleChannel(int channel) {
  if (channel < 0 || channel >= channels_) return;
  flags_[channel] = flags_[channel] != 0 ? 0 : 1;
  printChannelState(channel, flags_[channel] != 0);
}

void QNTlogger::setAllChannels(bool on) {
  std::memset(flags_.get(), on ? 1 : 0, static_cast<size_t>(channels_));
  printer_ << "------ All " << (on ? "enabled" : "disabled") << QNmNl;
}

void QNTlogger::setLevel(int level) {
  threshold_ = level;
  printer_ << "------ Display from log level " << level << QNmNl;
}

QNTstr QNTlogger::enabledChannelNames() {
  QNTstr names;
  for (int i = 0; i < channels_; ++i) {
    if (flags_[i] != 0) names += channelName(i) + ' ';
  }
  return names;
}

void QNTlogger::reprint(int n, bool allChannels) {
  if (n > entryCount()) n = entryCount();
  printer_ << "------ ";
  if (n <= 0) {
    printer_ << "All";
  } else {
    printer_ << "Last " << n;
  }
  printer_ << " of";
  if (allChannels) {
    printer_ << " all channels";
  } else {
    printer_ << ": " << enabledChannelNames();
  }
  printer_ << QNmNl;
  auto passes = [&](const LogEntry& e) {
    return e.level >= threshold_ && (allChannels || flags_[e.channel] != 0);
  };
  size_t from = 0;
  if (n > 0) {
    // Back from the newest until n lines pass.
    int found = 0;
    from = entries_.size();
    while (from > 0 && found < n) {
      if (passes(entries_[from - 1])) ++found;
      --from;
    }
  }
  for (size_t i = from; i < entries_.size(); ++i) {
    if (passes(entries_[i])) show(entries_[i].text);
  }
}

size_t QNTlogger::windowStart(int64_t ms) const {
  if (ms == 0) return 0;
  const int64_t now = clock_();
  // Clamped before any arithmetic: a window reaching back before the clock's start is
  // the whole store, and one that ends before it begins (a negative window) holds nothing.
  if (ms < 0) return entries_.size();
  if (now <= 0 || ms >= now / 1000) return 0;
  const int64_t limit = now - ms * 1000;
  size_t i = 0;
  while (i < entries_.size() && entries_[i].time < static_cast<uint64_t>(limit)) ++i;
  return i;
}

int QNTlogger::dumpToFile(const std::string& path, int64_t ms) {
  QNTfileReplacer file;
  FILE* out = file.create(path);
  if (out == nullptr) return kDumpCannotCreate;
  bool ok = true;
  for (size_t i = windowStart(ms); ok && i < entries_.size(); ++i) {
    const QNTstr& text = entries_[i].text;
    const auto n = static_cast<size_t>(text.length());
    ok = std::fwrite(text.cstr(), 1, n, out) == n;
  }
  ok = std::fclose(out) == 0 && ok;
  if (!ok) return kDumpWriteFailed;  // the replacer removes the unfinished file
  return file.commit() ? 0 : kDumpWriteFailed;
}

int QNTlogger::dumpCompressed(const std::string& path, bool compress, int64_t ms,
                              const QNTstr& failureNote, int32_t channel, int32_t level) {
  if (!compress) return dumpToFile(path, ms);
  jobs_->collectEnded();
  std::string text;
  size_t bytes = 0;
  const size_t from = windowStart(ms);
  for (size_t i = from; i < entries_.size(); ++i)
    bytes += static_cast<size_t>(entries_[i].text.length());
  text.reserve(bytes);
  for (size_t i = from; i < entries_.size(); ++i)
    text.append(entries_[i].text.cstr(), static_cast<size_t>(entries_[i].text.length()));
  return jobs_->start(path + kGzSuffix, std::move(text), failureNote, channel, level);
}

void QNTlogger::startSend() {
  if (!entries_.empty()) {
    sendSeq_ = firstSeq_;
  } else {
    caughtUp_ = true;
  }
}

QNTstr QNTlogger::nextSend() {
  if (sendSeq_ < 0) return QNTstr();
  const QNTstr text = entries_[static_cast<size_t>(sendSeq_ - firstSeq_)].text;
  ++sendSeq_;
  if (sendSeq_ >= firstSeq_ + static_cast<int64_t>(entries_.size())) {
    sendSeq_ = -1;
    caughtUp_ = true;
  }
  return text;
}
