/*
 * Runs the digital audio loopback test as a small state machine on its own thread. The thread
 * opens capture and playback, programs the transmitter and then polls the receiver every 100 ms; a
 * poll either keeps waiting, moves the state on or ends the test. Other threads see only the
 * atomic state and the status text, which is read and written under statusLock_.
 */
#include "proofrun/hwtest/R7STaesebu.h"

#include "QNFTlib/alsa/QNFaesebu.h"
#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/print/QNTconsolePrint.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/thread/QNFptClock.h"
#include "platform/audio/AlsaCard.h"

R7STaesebu::R7STaesebu(QNTpcmCalls& calls, Sleep sleep)
    : statusLock_("MU-aesebu"), capture_(calls), playback_(calls), sleep_(sleep) {
  thread_.point(this, &R7STaesebu::body);
}

QNTastr R7STaesebu::status() {
  statusLock_.lock();
  QNTastr copy(statusPrinter_.text());
  statusLock_.release();
  return copy;
}

void R7STaesebu::setStatus(const char* text) {
  // Clearing and refilling happen under one lock, so status() cannot return an empty or
  // half-written text in between.
  statusLock_.lock();
  statusPrinter_ = "";
  statusPrinter_ << text;
  statusLock_.release();
}

void R7STaesebu::setStatus(const char* head, int number, const char* tail) {
  statusLock_.lock();
  statusPrinter_ = "";
  statusPrinter_ << head << number << tail;
  statusLock_.release();
}

void R7STaesebu::pause(int64_t us) const {
  if (sleep_ != nullptr) {
    sleep_(us);
  } else {
    (void)QNFptsleepUs(us);
  }
}

void R7STaesebu::setRate(int rate) {
  // A rate the device refuses shows as a receiver that does not lock.
  (void)playback_.setRateNear(static_cast<unsigned>(rate));
}

bool R7STaesebu::startTransmitter() {
  setStatus("Wait for cable unplugged");
  // The first rate is already programmed during the unplugged phase, which is why the change to
  // state 1 sets no rate.
  setRate(kRates[0]);
  if (const int rc = aesConfigureTx(ctl_, kRates[0], kRates[0], 0); rc != 0) {
    setStatus("SR config error ", rc, "");
    return false;
  }
  return true;
}

bool R7STaesebu::held() {
  const int64_t now = QNFtickUs();
  // The first call after a reset only records the start and returns false. Callers clear
  // timerRunning_ on a bad poll, so the 5 s must pass without one.
  if (!timerRunning_) {
    timerRunning_ = true;
    timerStart_ = now;
  }
  return now >= timerStart_ + kHoldUs;
}

bool R7STaesebu::pollUnplugged() {
  if (aesGetLock(ctl_, &lock_) != 0) {
    setStatus("Cannot get AES lock status");
    return false;
  }
  if (lock_ != 0) {
    timerRunning_ = false;
    return true;
  }
  if (held()) {
    setStatus("Wait for ", kRates[0], " Hz 'LOCK'");
    // Without this reset, state 1 would inherit the elapsed 5 s and pass at its first good poll.
    timerRunning_ = false;
    state_.store(1);
  }
  return true;
}

bool R7STaesebu::pollLocked() {
  if (aesGetRxStatus(ctl_, &receiverRate_, &channelRate_, &professional_, &lock_) != 0) {
    setStatus("Cannot get AES stream info");
    return false;
  }
  // States 1 to 3 map to indexes 0 to 2: state 2 expects 44100 Hz, and both the receiver and the
  // channel status must report it.
  const int rate = kRates[state_.load() - 1];
  if (lock_ == 0 || receiverRate_ != rate || channelRate_ != rate) {
    // Printed only when a running hold is broken, not at each poll without a lock.
    if (timerRunning_) QNTstdPrint << QNmLock << "Lost lock\r" << QNmEnd;
    timerRunning_ = false;
    return true;
  }
  if (held()) advance();
  return true;
}

void R7STaesebu::advance() {
  const int next = state_.load() + 1;
  state_.store(next);
  timerRunning_ = false;
  // Returns before the table is read: state 4 would index kRates[3], past its end.
  if (next == kPassed) return;
  const int rate = kRates[next - 1];
  setStatus("Wait for ", rate, " Hz 'LOCK'");
  setRate(rate);
  // A transmitter that cannot be set shows as a lock that does not come.
  (void)aesConfigureTx(ctl_, rate, rate, 0);
}

void R7STaesebu::body() {
  state_.store(kUnplugged);
  timerRunning_ = false;
  const std::string device = platform::alsaCard(kPcmDevice);
  if (capture_.open(device.c_str()) != 0) {
    setStatus("Cannot open 'hw:0,1' capture");
    return;
  }
  if (playback_.open(device.c_str()) != 0) {
    capture_.close();
    setStatus("Cannot open 'hw:0,1' playback");
    return;
  }
  if (startTransmitter()) {
    while (!stopRequested()) {
      const int state = state_.load();
      if (state == kPassed) {
        setStatus("OK");
        pause(kPollUs);
        break;
      }
      // A failed poll has already set its error text, so leaving the loop keeps that as the final
      // status.
      if (!(state == kUnplugged ? pollUnplugged() : pollLocked())) break;
      pause(kPollUs);
    }
  }
  playback_.close();
  capture_.close();
}
