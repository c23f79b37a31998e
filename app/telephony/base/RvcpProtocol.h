// Names of the signalling protocol between units and with the directory server: the
// datagram's fixed values, the message types of the call signalling and the two-letter
// field tags. The datagram itself is built and read by CIpRvcpMessage.
#pragma once

#include <cstdint>

namespace rvcp {

constexpr uint32_t kMaxDatagram = 1500;
constexpr uint32_t kHeaderSize = 16;
constexpr uint32_t kFieldHeaderSize = 4;
constexpr uint8_t kLeadByte0 = 0x00;
constexpr uint8_t kLeadByte1 = 0x7F;
constexpr char kMagic[4] = {'R', 'V', 'C', 'P'};
constexpr uint8_t kFlagScrambled = 0x80;
// Start value of every message object's sequence counter; building increments it, so
// every datagram a unit sends carries kSequenceStart + 1.
constexpr uint32_t kSequenceStart = 43482;
// Seeds the body keystream together with SSRC and sequence number. Every unit uses the
// same value: it keeps the body from a casual look and protects nothing.
constexpr uint32_t kScramblerConstant = 0x2F6B1C3Du;

// Device type of QUERY and READY (8 bytes, sent without NUL; with NUL in FWD_QUERY/READY).
constexpr char kDeviceType[] = "IP Codec";

constexpr uint16_t tag(char first, char second) {
  return static_cast<uint16_t>((static_cast<uint8_t>(first) << 8) | static_cast<uint8_t>(second));
}

// Peer-to-peer messages.
constexpr uint16_t kContactRequest = 5000;
constexpr uint16_t kContactAccept = 5001;
constexpr uint16_t kQuery = 5002;
constexpr uint16_t kReady = 5003;
constexpr uint16_t kCall = 5004;
constexpr uint16_t kAlerting = 5005;
constexpr uint16_t kAccept = 5006;
constexpr uint16_t kReject = 5007;
constexpr uint16_t kBye = 5008;
constexpr uint16_t kDecInfo = 6000;
constexpr uint16_t kMeasureChannel = 6001;
constexpr uint16_t kRoundTrip = 6002;
constexpr uint16_t kRoundTripReflect = 6003;
constexpr uint16_t kConnectStartInfo = 6004;
constexpr uint16_t kRs232Data = 6005;
constexpr uint16_t kRs232Bin = 6006;

// Unit to directory server.
constexpr uint16_t kFwdContactRequest = 12101;
constexpr uint16_t kFwdQuery = 12102;
constexpr uint16_t kFwdReady = 12103;
constexpr uint16_t kFwdReject = 12104;
constexpr uint16_t kRelayRequest = 12106;
constexpr uint16_t kRelayRequestOk = 12107;
constexpr uint16_t kRelayCancel = 12109;
constexpr uint16_t kRelayCancelOk = 12110;
constexpr uint16_t kBeginCallLog = 12113;
constexpr uint16_t kWriteCallLog = 12114;
constexpr uint16_t kFwdCall = 15000;
constexpr uint16_t kFwdAlerting = 15001;
constexpr uint16_t kFwdAccept = 15002;

// Unit to directory server.
constexpr uint16_t kDirRegister = 11000;
constexpr uint16_t kDirCreateGroup = 11001;
constexpr uint16_t kDirGroupPassword = 11002;
constexpr uint16_t kDirRenameGroup = 11003;
constexpr uint16_t kDirGroupList = 11004;
constexpr uint16_t kDirPublicDeviceList = 11005;
constexpr uint16_t kDirDeviceList = 11006;
constexpr uint16_t kDirUpdatePeers = 11007;
constexpr uint16_t kDirStatus = 11008;
constexpr uint16_t kDirLocation = 11009;
constexpr uint16_t kDirGetConnectInfo = 12100;
constexpr uint16_t kDirPublicAddress = 13000;
constexpr uint16_t kDirPing1 = 13100;
constexpr uint16_t kDirPing2 = 13101;
constexpr uint16_t kDirNatReport = 13102;
constexpr uint16_t kDirTestAddresses = 13104;
constexpr uint16_t kDirDeleteName = 14002;

// Directory server to unit, directory replies.
constexpr uint16_t kDirServerError = 1000;
constexpr uint16_t kDirRegisterOk = 1001;
constexpr uint16_t kDirRegisterError = 1002;
constexpr uint16_t kDirCreateGroupOk = 1003;
constexpr uint16_t kDirCreateGroupError = 1004;
constexpr uint16_t kDirGroupPasswordOk = 1005;
constexpr uint16_t kDirGroupPasswordError = 1006;
constexpr uint16_t kDirRenameGroupOk = 1007;
constexpr uint16_t kDirRenameGroupError = 1008;
constexpr uint16_t kDirGroupListReply = 1009;
constexpr uint16_t kDirDeviceListReply = 1010;
constexpr uint16_t kDirDeviceListError = 1011;
constexpr uint16_t kDirPeersTaken = 1012;
constexpr uint16_t kDirUpdatePeersError = 1013;
constexpr uint16_t kDirDeviceStatus = 1014;
constexpr uint16_t kDirLocationError = 1015;
constexpr uint16_t kDirLocationReply = 1016;
constexpr uint16_t kDirContactInfo = 2000;
constexpr uint16_t kDirContactInfoError = 2001;
constexpr uint16_t kDirPublicAddressReply = 3000;
constexpr uint16_t kDirTestAddressesReply = 3100;
constexpr uint16_t kDirWait = 3101;
constexpr uint16_t kDirDeleteNameReply = 4000;
constexpr uint16_t kDirGroupUnknown = 4001;

// Directory server to unit, call signalling.
constexpr uint16_t kSrvContactRequest = 2002;
constexpr uint16_t kSrvQuery = 2003;
constexpr uint16_t kSrvReady = 2004;
constexpr uint16_t kSrvCall = 2005;
constexpr uint16_t kSrvAlerting = 2006;
constexpr uint16_t kSrvAccept = 2007;
constexpr uint16_t kSrvReject = 2008;
constexpr uint16_t kSrvRelayRequest = 2009;
constexpr uint16_t kSrvRelayRequestOk = 2010;
constexpr uint16_t kSrvRelayRequestErr = 2011;
constexpr uint16_t kSrvRelayCancel = 2012;
constexpr uint16_t kSrvRelayCancelOk = 2013;
constexpr uint16_t kSrvRelayCancelErr = 2014;
constexpr uint16_t kSrvFwdRequestError = 2015;
constexpr uint16_t kBeginCallLogOk = 2018;
constexpr uint16_t kWriteCallLogOk = 2019;

// Field tags.
constexpr uint16_t kTagAD = tag('A', 'D');  // serial data
constexpr uint16_t kTagCC = tag('C', 'C');  // cause code
constexpr uint16_t kTagCT = tag('C', 'T');  // cause text
constexpr uint16_t kTagDC = tag('D', 'C');  // downward count
constexpr uint16_t kTagDD = tag('D', 'D');  // decoder information
constexpr uint16_t kTagDG = tag('D', 'G');  // group
constexpr uint16_t kTagDN = tag('D', 'N');  // device name
constexpr uint16_t kTagDT = tag('D', 'T');  // device type
constexpr uint16_t kTagDV = tag('D', 'V');  // device version
constexpr uint16_t kTagGN = tag('G', 'N');  // group
constexpr uint16_t kTagI2 = tag('I', '2');  // internal IP
constexpr uint16_t kTagIP = tag('I', 'P');  // address
constexpr uint16_t kTagLC = tag('L', 'C');  // log code
constexpr uint16_t kTagLF = tag('L', 'F');  // log frequency
constexpr uint16_t kTagLM = tag('L', 'M');  // log message
constexpr uint16_t kTagM1 = tag('M', '1');  // send time microseconds, first packet
constexpr uint16_t kTagM2 = tag('M', '2');  // send time microseconds, second packet
constexpr uint16_t kTagMS = tag('M', 'S');  // message text
constexpr uint16_t kTagND = tag('N', 'D');  // minimum port down
constexpr uint16_t kTagNU = tag('N', 'U');  // minimum port up
constexpr uint16_t kTagNP = tag('N', 'P');  // lowest port
constexpr uint16_t kTagNT = tag('N', 'T');  // NAT type
constexpr uint16_t kTagP1 = tag('P', '1');  // packet marker 1
constexpr uint16_t kTagP2 = tag('P', '2');  // packet marker 2, also internal port
constexpr uint16_t kTagPD = tag('P', 'D');  // port down
constexpr uint16_t kTagPU = tag('P', 'U');  // port up
constexpr uint16_t kTagPF = tag('P', 'F');  // profile (device name)
constexpr uint16_t kTagPT = tag('P', 'T');  // port
constexpr uint16_t kTagRC = tag('R', 'C');  // result code
constexpr uint16_t kTagRI = tag('R', 'I');  // relay IP
constexpr uint16_t kTagRL = tag('R', 'L');  // receive (decoder) list
constexpr uint16_t kTagRP = tag('R', 'P');  // most recent port, also relay port
constexpr uint16_t kTagRQ = tag('R', 'Q');  // request id
constexpr uint16_t kTagS1 = tag('S', '1');  // send time seconds, first packet
constexpr uint16_t kTagS2 = tag('S', '2');  // send time seconds, second packet
constexpr uint16_t kTagSC = tag('S', 'C');  // sample count
constexpr uint16_t kTagSF = tag('S', 'F');  // format string
constexpr uint16_t kTagSI = tag('S', 'I');  // start information
constexpr uint16_t kTagSL = tag('S', 'L');  // send (encoder) list
constexpr uint16_t kTagSS = tag('S', 'S');  // SSRC
constexpr uint16_t kTagUC = tag('U', 'C');  // upward count
constexpr uint16_t kTagXD = tag('X', 'D');  // maximum port down
constexpr uint16_t kTagXU = tag('X', 'U');  // maximum port up
constexpr uint16_t kTagXP = tag('X', 'P');  // highest port

// Tags of the directory messages not used by call signalling.
constexpr uint16_t kTagAP = tag('A', 'P');           // administrator password value
constexpr uint16_t kTagCA = tag('C', 'A');           // country abbreviation
constexpr uint16_t kTagCO = tag('C', 'O');           // country
constexpr uint16_t kTagDL = tag('D', 'L');           // device list
constexpr uint16_t kTagDW = tag('D', 'W');           // device-list wildcard
constexpr uint16_t kTagGL = tag('G', 'L');           // group list
constexpr uint16_t kTagGW = tag('G', 'W');           // group-list wildcard
constexpr uint16_t kTagI1 = tag('I', '1');           // first test address
constexpr uint16_t kTagID = tag('I', 'D');           // hardware id
constexpr uint16_t kTagIX = tag('I', 'X');           // page index
constexpr uint16_t kTagJP = tag('J', 'P');           // group password value
constexpr uint16_t kTagLG = tag('L', 'G');           // longitude
constexpr uint16_t kTagLT = tag('L', 'T');           // latitude
constexpr uint16_t kTagLI = tag('L', 'I');           // region list
constexpr uint16_t kTagMR = tag('M', 'R');           // most entries in a page
constexpr uint16_t kTagMX = tag('M', 'X');           // status counter
constexpr uint16_t kTagNUnderscore = tag('N', '_');  // status counter
constexpr uint16_t kTagON = tag('O', 'N');           // old group name
constexpr uint16_t kTagOP = tag('O', 'P');           // administrator password digest
constexpr uint16_t kTagP3 = tag('P', '3');           // test ports (with P1, P2)
constexpr uint16_t kTagP4 = tag('P', '4');
constexpr uint16_t kTagPB = tag('P', 'B');  // publish flag
constexpr uint16_t kTagPH = tag('P', 'H');  // group password digest
constexpr uint16_t kTagPL = tag('P', 'L');  // peer-list text
constexpr uint16_t kTagPW = tag('P', 'W');  // directory password digest
constexpr uint16_t kTagRG = tag('R', 'G');  // region
constexpr uint16_t kTagST = tag('S', 'T');  // status byte
constexpr uint16_t kTagTI = tag('T', 'I');  // transaction id
constexpr uint16_t kTagTN = tag('T', 'N');  // take the name over
constexpr uint16_t kTagTR = tag('T', 'R');  // entries in this page
constexpr uint16_t kTagVR = tag('V', 'R');  // protocol version

static_assert(kTagRQ == 0x5251);

}  // namespace rvcp
