// What the call engine's tests read and set of the call-state handler beyond its
// operations: its directory data, keys, call states, client tables, waits, registration
// and panic-dial state. fieldsOf(handler).mode() = kModeIdle, and so on.
#pragma once

#include <memory>

#include "app/telephony/handler/CIpTelephonyStateHdlr.h"

// Holds only a pointer, so it is cheap to copy. The accessors return references to the handler's
// own members, not copies: assigning through one changes the handler at once, and the reference
// stays usable after a temporary reader is gone, but not after the handler is.
class CIpTelephonyStateHdlrTestReader {
 public:
  explicit CIpTelephonyStateHdlrTestReader(CIpTelephonyStateHdlr& handler) : h_(&handler) {}

  // The accessors are const because they leave the reader itself unchanged; constness does not
  // extend to the handler behind the pointer. With auto& the type follows the member's
  // declaration, so a type change there needs no edit here.
  auto& directory() const { return h_->directory; }
  auto& ssrc() const { return h_->ssrc; }
  auto& currentKey() const { return h_->currentKey; }
  auto& connectIndex() const { return h_->connectIndex; }
  auto& states() const { return h_->states; }
  auto& statusClients() const { return h_->statusClients; }
  auto& connectClients() const { return h_->connectClients; }
  auto& groupClients() const { return h_->groupClients; }
  auto& locationClients() const { return h_->locationClients; }
  auto& natDetectors() const { return h_->natDetectors; }
  auto& now() const { return h_->now; }
  auto& lastUpdate() const { return h_->lastUpdate; }
  auto& lastUpdateUs() const { return h_->lastUpdateUs; }
  auto& blockStart() const { return h_->blockStart; }
  auto& wait() const { return h_->wait; }
  auto& reserved() const { return h_->reserved; }
  auto& callInfo() const { return h_->callInfo; }
  auto& regName() const { return h_->regName; }
  auto& regGroup() const { return h_->regGroup; }
  auto& regPassword() const { return h_->regPassword; }
  auto& regStatus() const { return h_->regStatus; }
  auto& regPublish() const { return h_->regPublish; }
  auto& regSteal() const { return h_->regSteal; }
  auto& postponeRegister() const { return h_->postponeRegister; }
  auto& serverRecord() const { return h_->serverRecord; }
  auto& natStartPending() const { return h_->natStartPending; }
  auto& initDone() const { return h_->initDone; }
  auto& mode() const { return h_->mode; }
  auto& serverAvailable() const { return h_->serverAvailable; }
  auto& reRegisterCount() const { return h_->reRegisterCount; }
  auto& panicArmed() const { return h_->panicArmed; }
  auto& callMade() const { return h_->callMade; }
  auto& panicAttempts() const { return h_->panicAttempts; }
  auto& panicTimer() const { return h_->panicTimer; }
  auto& panicTimerArg() const { return h_->panicTimerArg; }
  auto& panicPeer() const { return h_->panicPeer; }
  auto& panicAttemptsAllowed() const { return h_->panicAttemptsAllowed; }

 private:
  // Not owned; the handler must outlive the reader.
  CIpTelephonyStateHdlr* h_;
};

// The reader of a handler, by reference, pointer or owning pointer; a test reads a const
// handler through the same reader.
inline CIpTelephonyStateHdlrTestReader fieldsOf(const CIpTelephonyStateHdlr& handler) {
  // Casting const away allows reading through the one reader class. Writing through the result is
  // defined only if the handler object was not itself created const.
  return CIpTelephonyStateHdlrTestReader(const_cast<CIpTelephonyStateHdlr&>(handler));
}
inline CIpTelephonyStateHdlrTestReader fieldsOf(const CIpTelephonyStateHdlr* handler) {
  // Dereferenced without a check, so the pointer must not be null.
  return fieldsOf(*handler);
}
// A template, so that a unique_ptr to a derived handler, such as the RecordingHost of the
// directory fixture, matches without being converted. The dereferenced object then binds to the
// base reference overload. The pointer must not be empty.
template <class Handler>
CIpTelephonyStateHdlrTestReader fieldsOf(const std::unique_ptr<Handler>& handler) {
  return fieldsOf(*handler);
}
