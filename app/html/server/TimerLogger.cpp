/*
 * Packs configuration files, crash and reboot logs and freshly requested dumps into a zip under
 * /tmp, then hands it to the browser that asked. start() requests the dumps, launches a worker and
 * arms the timer; the worker's build() collects the sources while onTimer() polls. The two sides
 * meet in one shared atomic word: 0 while the work goes on, 1 when the archive is in place,
 * negative on failure. The word is written after the final rename, so onTimer() can use the
 * archive by its name once it reads 1.
 */
#include "html/server/TimerLogger.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/files/QNTtmpPath.h"
#include "QNFTlib/http/QNThttpRfile.h"
#include "QNFTlib/http/QNThttpRhtml.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/tessline/QNTvknPacketLog.h"
#include "QNFTlib/zip/QNTzipErrors.h"
#include "QNFTlib/zip/QNTzipWriter.h"
#include "app/common/BootLogMove.h"
#include "app/common/IPClogger.h"
#include "app/common/MessageCodes.h"
#include "app/common/QNFsanitizeName.h"
#include "app/common/SharedNames.h"
#include "app/common/SysvarTable.h"
#include "html/client/MyHtmlClient.h"
#include "html/server/PageHost.h"
#include "html/vars/HVmanager.h"
#include "platform/board/Board.h"

namespace {

constexpr int kLevelInfo = 1;
constexpr int kLevelError = 3;
// Thread start failed: no worker builds the archive.
constexpr int32_t kNoWorker = kZipCannotCreate;

// The result points into path, so path must outlive it. "/etc/resolv.conf" gives "resolv.conf"; a
// path without a slash comes back whole.
const char* baseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

bool isFile(const char* path) {
  struct stat info {};
  return ::stat(platform::unitPath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void removeFile(const char* path) { (void)std::remove(platform::unitPath(path).c_str()); }

// Members are stored under their base name, without directories, so a source added to the lists
// needs a base name that no other source has.
void addSource(QNTzipWriter& zip, const char* path) {
  // A source that is missing or unreadable is left out.
  (void)zip.addFileAs(path, baseName(path), QNTzipWriter::kDefaultLevel);
}

// The type selects which client receives the request. Nothing waits for a reply here: the worker
// later looks for the file itself.
void sendDumpRequest(MyHtmlClient* client, uint32_t code, const char* file, int type) {
  if (client == nullptr) return;
  QNTudpcommMsg& message = client->newMsg();
  message.putU32(code).putString(file);
  (void)client->sendMsg(message, type);  // without the dump the archive goes without it
}

}  // namespace

// The order here is the order of the members in the archive. The closing nullptr ends the loop in
// build(), so new entries go before it.
const char* const TimerLogger::kFirstSources[] = {"/flash/conf/interfaces",
                                                  "/flash/conf/buddies.conf",
                                                  "/flash/conf/buddies2.conf",
                                                  "/flash/conf/dovuvez.conf",
                                                  "/etc/resolv.conf",
                                                  "/flash/conf/wpa_supplicant.conf",
                                                  "/flash/conf/dmesgboot.txt",
                                                  "/flash/conf/dmesgcrash.txt",
                                                  "/flash/conf/loggercrash.txt.gz",
                                                  "/flash/conf/telephonyCrash.log.gz",
                                                  "/flash/conf/dovuvezCrash.conf",
                                                  "/flash/conf/dmesgReboot.txt",
                                                  "/flash/conf/loggerReboot.txt.gz",
                                                  "/flash/conf/telephonyReboot.log.gz",
                                                  "/flash/conf/dovuvezReboot.conf",
                                                  "/flash/conf/boot.last",
                                                  "/var/log/syslog",
                                                  "/var/log/messages",
                                                  nullptr};
const char* const TimerLogger::kLaterSources[] = {QNNbootLog::kTarget, kSysvarDump,
                                                  "/tmp/tlstreams", nullptr};

// The worker holds the result word, the name and the sleep function itself and keeps no pointer to
// the TimerLogger, because it may still run after that object is gone.
TimerLogger::Thread::Thread(std::shared_ptr<std::atomic<int32_t>> result,
                            const QNTastr& archiveName, Sleep sleep)
    : result_(std::move(result)), archiveName_(archiveName), sleep_(std::move(sleep)) {}

void TimerLogger::Thread::body(const std::atomic<bool>*) { result_->store(build()); }

// Tests first and sleeps after, so a file already there costs no wait. With 16 tests and 500,000
// microseconds between them it gives up after about 8 seconds, and the caller then leaves the dump
// out.
bool TimerLogger::Thread::waitFor(const char* path) {
  for (int test = 0; test < kDumpTests; ++test) {
    if (isFile(path)) return true;
    sleep_(kDumpPollUs);
  }
  return false;
}

void TimerLogger::Thread::addPacketLog(QNTzipWriter& zip) {
  QNTvknPacketLog log;
  if (log.attach(QNTvknPacketLog::kKey) != 1) return;
  // A log whose records have another size than this program's layout is skipped, as is one without
  // records; the archive is then built without this member.
  if (log.recordSize() != QNTvknPacketLog::kRecordBytes || log.count() < 1) return;
  // A copy, so the writer may go on while the archive is compressed.
  const uint8_t* image = log.image();
  const std::vector<uint8_t> copy(image, image + log.usedSize());
  (void)zip.addMemory(copy.data(), static_cast<int>(copy.size()), kPacketLogMember,
                      QNTzipWriter::kDefaultLevel);
}

// The archive grows under a fresh name of its own, created exclusively, and is renamed
// into place when complete: nothing planted at the archive's name is written through.
int32_t TimerLogger::Thread::build() {
  // Returns 1 or a negative zip code. Sources that are missing do not count as failure; what does
  // is failing to create, close or rename the archive. The failure paths after the file is created
  // remove it again.
  QNTastr building;
  std::FILE* created = createTempFile(QNTtmpPath("/tmp/"), &building);
  if (created == nullptr) return kZipCannotCreate;
  (void)std::fclose(created);
  QNTzipWriter zip(nullptr);
  if (!zip.open(building.text())) {
    removeFile(building.text());
    return kZipCannotCreate;
  }
  for (const char* const* source = kFirstSources; *source != nullptr; ++source)
    addSource(zip, *source);
  // Has to run between the two loops: the second list begins with the target of this move.
  moveBootLog();
  for (const char* const* source = kLaterSources; *source != nullptr; ++source)
    addSource(zip, *source);
  // This wait and the one for the telephony log follow each other, so with neither dump arriving
  // the worker spends about 16 seconds here.
  if (waitFor(kCollectorDump)) addSource(zip, kCollectorDump);
  addPacketLog(zip);
  if (waitFor(kTelephonyLog)) addSource(zip, kTelephonyLog);
  removeFile(kCollectorDump);
  // The zip is closed before the rename, so that the final name does not appear on an unfinished
  // archive. When closing fails, the rename is not tried.
  const bool finished = zip.close();
  if (!finished || std::rename(platform::unitPath(building.text()).c_str(),
                               platform::unitPath(archiveName_.text()).c_str()) != 0) {
    removeFile(building.text());
    return kZipCannotFinish;
  }
  return 1;
}

// The default sleep is a real usleep. Each worker is given the function when start() creates it,
// so setSleep() affects later archives, not one being built.
TimerLogger::TimerLogger()
    : result_(std::make_shared<std::atomic<int32_t>>(0)),
      sleep_([](int64_t us) { (void)::usleep(static_cast<useconds_t>(us)); }) {}

TimerLogger::~TimerLogger() = default;

QNTastr TimerLogger::archiveNameFor(const char* unitName) {
  const QNTastr safe = QNFsanitizeName(unitName);
  return QNTastr((std::string("/tmp/logdata-") + safe.text() + ".zip").c_str());
}

void TimerLogger::start(PageHost& host, const QNTsockAddr& requester) {
  // Must come before the request: a dump left from an earlier archive would satisfy waitFor() at
  // once and be packed as if it were new.
  removeFile(kCollectorDump);
  // The request to the collector travels as a log line. It names the file without ".gz", while the
  // worker waits for the name with it.
  host.log()->logLine(kLevelInfo, std::string(kDumpCommand) + kCollectorDumpBase);
  sendDumpRequest(host.htmlClient(), ipd_stor_settingsDump, kSysvarDump, QNNclientType::kStorage);
  sendDumpRequest(host.htmlClient(), ipd_tel_writeLog, kTelephonyLog, QNNclientType::kTelephony);
  archiveName_ = archiveNameFor(host.vars()->textById(QNNsysvar::DEVNAME).text());
  // A fresh word for each archive: a worker never writes into the next one's.
  result_ = std::make_shared<std::atomic<int32_t>>(0);
  auto* worker = new Thread(result_, archiveName_, sleep_);
  // If the thread does not start, the worker is deleted here and the error code stored in its
  // place, so the timer reports this failure by the same route as a failed build.
  if (worker->startAutoDelete() != 0) {
    delete worker;
    result_->store(kNoWorker);
  }
  requester_ = requester;
  host_ = &host;
  QNTselFDSET* loop = host.selectLoop();
  if (loop != nullptr) (void)loop->addTim(this, loop->now() + kCheckPeriodUs);
}

// Returns the time of the next look, or 0 when there is nothing more to wait for. A result of 0
// means the worker is still busy: looked at when now is 10,000,000, it asks to be called again at
// 12,000,000.
int64_t TimerLogger::onTimer(int64_t now) {
  const int32_t result = result_->load();
  if (result == 0) return now + kCheckPeriodUs;
  if (host_ == nullptr) return 0;
  QNThttpResponse* response = nullptr;
  if (result < 0) {
    host_->log()->logLine(kLevelError, "Log archive generation error " + std::to_string(result));
    const std::string text = "Cannot create log data file, error " + std::to_string(result);
    response = host_->messagePage("Error", text.c_str(), 0);
  } else {
    auto* file = new QNThttpRfile(archiveName_.text(), baseName(archiveName_.text()));
    file->setRemoveAfterSend(true);
    response = file;
  }
  // A browser that left: the response goes, and with it the archive.
  if (host_->sendResponse(requester_, response) != 0) delete response;
  return 0;
}
