// The call-state handler's event numbers (the first argument of Event): what the host
// and the core link ask of the handler, under one name each. The process's message
// table maps core messages onto them; the handler's three stages take them apart.
//
// Stage one runs before the gates (the handler may be disabled or unregistered), stage
// two needs an enabled handler, stage three a registration as well.
#pragma once

#include <span>

namespace HdlrEvent {

inline constexpr int kReset = 50;            // startup and reset
inline constexpr int kOwnAddress = 51;       // our address and listen port
inline constexpr int kRegister = 52;         // register at the directory server
inline constexpr int kSetStatus = 53;        // our presence status
inline constexpr int kBuddyList = 54;        // the host's buddy list
inline constexpr int kBrowseDevices = 55;    // browse the directory
inline constexpr int kConnectDirect = 56;    // call an address and port
inline constexpr int kConnectByName = 57;    // call a name at a group
inline constexpr int kDisconnect = 58;       // end every call
inline constexpr int kExternalTimeout = 59;  // break every call
inline constexpr int kGetClients = 60;       // contact information wanted
inline constexpr int kCreateGroup = 61;      // create a group
inline constexpr int kGroupPassword = 62;    // a group's password
inline constexpr int kRenameGroup = 63;      // a group's new name
inline constexpr int kServerAvailable = 64;  // the directory server's address
inline constexpr int kUserAccept = 65;       // the user accepts the call
inline constexpr int kUserReject = 66;       // the user rejects the call
inline constexpr int kFirstMedia = 67;       // the first media datagram arrived
inline constexpr int kLocationQuery = 68;    // the location of an address wanted
inline constexpr int kConnectFailed = 69;    // the codec could not connect
inline constexpr int kGroupListQuery = 70;   // the list of groups wanted
inline constexpr int kPushByName = 71;       // push to a name at a group
inline constexpr int kPushByAddress = 72;    // push to an address
inline constexpr int kAllowPush = 73;        // auto answer on: push requests accepted
inline constexpr int kDenyPush = 74;         // auto answer off: push requests denied
inline constexpr int kReRegisterCount = 75;  // no name in the text: reports the re-registrations
inline constexpr int kCodecNames = 76;       // the codec's names
inline constexpr int kNetworkChanged = 77;   // the Ethernet status changed
inline constexpr int kDeleteName = 78;       // delete a name from a group
inline constexpr int kOurDecoderInfo = 79;   // our decoder's quality data, sent to the peer
inline constexpr int kStartInfo = 80;        // the startup message for the other side
inline constexpr int kRoundTrip = 81;        // measure the round trip
inline constexpr int kGetRegistration = 82;  // the registration information wanted
inline constexpr int kSuspendResume = 83;    // suspend or resume the registration
inline constexpr int kVersion = 84;          // the program's version text
inline constexpr int kPanicDial = 85;        // the panic dial's redials
inline constexpr int kRs232Data = 86;        // no name in the text: serial text for the peer
inline constexpr int kRs232Binary = 87;      // serial binary data for the peer
inline constexpr int kTransport = 88;        // no name in the text: the media transport (3 = ftcp)
inline constexpr int kPublicAddress = 90;    // no name in the text: our public address
inline constexpr int kEnable = 91;           // the stream interface came up
inline constexpr int kServerList = 92;       // the directory servers to use

inline constexpr int kFirst = kReset;
inline constexpr int kLast = kServerList;

inline constexpr int kStageOne[] = {
    kOwnAddress,      kRegister,      kBuddyList, kServerAvailable, kCodecNames, kNetworkChanged,
    kGetRegistration, kSuspendResume, kVersion,   kEnable,          kServerList};
inline constexpr int kStageTwo[] = {kConnectDirect, kConnectByName,  kDisconnect, kExternalTimeout,
                                    kUserAccept,    kUserReject,     kFirstMedia, kPushByAddress,
                                    kAllowPush,     kOurDecoderInfo, kStartInfo,  kRoundTrip,
                                    kPanicDial,     kRs232Data,      kRs232Binary};
inline constexpr int kStageThree[] = {
    kReset,         kSetStatus,   kBrowseDevices,   kGetClients,    kCreateGroup,
    kGroupPassword, kRenameGroup, kLocationQuery,   kConnectFailed, kGroupListQuery,
    kPushByName,    kDenyPush,    kReRegisterCount, kDeleteName,    kPublicAddress};

constexpr bool inStage(std::span<const int> stage, int event) {
  for (int e : stage)
    if (e == event) return true;
  return false;
}

}  // namespace HdlrEvent
