// The one table of the unit's system variables that every process shares: the ids 0
// to 90, the type letter of each, the name under which the web interface addresses it
// and the value class the web process holds it in. A process that keeps a variable
// keeps it with the type letter given here. Not a store of values: the variables
// themselves live in each process's variable manager.
#pragma once

#include <cstdint>

// The named ids, under the names the web interface uses for them. Ids 18, 39, 62 to
// 65, 67, 69 to 75, 79, 89 and 90 have no name there; they are carried, checked and
// stored all the same, and the processes know them by the k-names below. Every process
// names an id through this table, never by its number.
namespace QNNsysvar {
enum : int32_t {
  PASSWD = 0,
  TIMEZONE = 1,
  DEVNAME = 2,
  ETH0IP = 3,
  ETH0MASK = 4,
  ETH0GATEW = 5,
  ETH0DNS = 6,
  ETH0DHCP = 7,
  ETH1IP = 8,
  ETH1MASK = 9,
  ETH1GATEW = 10,
  ETH1DNS = 11,
  ETH1DHCP = 12,
  ROUTING = 13,
  NTPSERVER = 14,
  SCREENTIMO = 15,
  TAVIXSERVER = 16,
  AUTOANSWER = 17,
  TAVIXGROUP = 19,
  TAVIXPASSWD = 20,
  WIFIPROTO = 21,
  WIFIESSID = 22,
  WIFIKEY = 23,
  PUSHPORT = 24,
  RECIRTP1 = 25,
  RECIRTP2 = 26,
  RECIRTP3 = 27,
  STREAMIFC = 28,
  TAVIXLISTEN = 29,
  sPPINPUT = 30,
  sPPOUTPUT = 31,
  VISIBILITY = 32,
  SIPUSER = 33,
  SIPPASSWD = 34,
  SIPPORT = 35,
  SIPSERVER = 36,
  SIPDOMAIN = 37,
  AUTOREDIAL = 38,
  LOOPMODE = 40,
  INLEVELL = 41,
  INLEVELR = 42,
  MICINGAINL = 43,
  MICINGAINR = 44,
  INSRC = 45,
  TLXMT = 46,
  TLRCV = 47,
  AUTOBACKF = 48,
  UMTSCTRY = 49,
  UMTSDIALN = 50,
  UMTSPIN = 51,
  UMTSPROTO = 52,
  UMTSACCNAM = 53,
  UMTSACCPWD = 54,
  UMTSACCURL = 55,
  sENCMODE = 56,
  sMINBR = 57,
  sMAXBR = 58,
  TXMODE = 59,
  MCASTTTL = 60,
  LAYER2PT = 61,
  sMINDECBUF = 66,
  sMAXDECBUF = 68,
  sPROFILE = 76,
  GPIOSRC1 = 77,
  GPIOSRC2 = 78,
  TLSRCNAME = 80,
  TLDSTNAME = 81,
  BADTHRESH = 82,
  DEFSTATUS = 83,
  HTTPPORT = 84,
  AESMODE = 85,
  SERIALNUM = 86,
  LINEINGAINL = 87,
  LINEINGAINR = 88,

  // The ids without a web name.
  kSounds = 18,    // the sounds mask
  kContrast = 39,  // front-panel contrast
  // Coding-profile words 4 to 17 (CodingProfile) are ids 62 to 75; words 8 and 10 are
  // sMINDECBUF and sMAXDECBUF.
  kProfileWord4 = 62,
  kProfileWord5 = 63,
  kProfileWord6 = 64,
  kProfileWord7 = 65,
  kProfileWord9 = 67,
  kProfileWord11 = 69,
  kProfileWord12 = 70,
  kProfileWord13 = 71,
  kProfileWord14 = 72,
  kProfileWord15 = 73,
  kProfileWord16 = 74,
  kProfileWord17 = 75,
  kWizardState = 79,      // setup-wizard state
  kStreamIfc2 = 89,       // second streaming interface
  kHeadphoneOutput = 90,  // headphone output
};
constexpr int32_t kCount = 91;
constexpr int32_t kLastId = kCount - 1;
// The ids of the coding-profile words, and the word of such an id.
constexpr int32_t kFirstProfileWordId = kProfileWord4;
constexpr int32_t kLastProfileWordId = kProfileWord17;
constexpr int profileWordOf(int32_t id) { return 4 + (id - kFirstProfileWordId); }
}  // namespace QNNsysvar

// The class a variable has in the web process; kNone where the web process does not
// hold it.
enum class SysvarWebClass : uint8_t {
  kNone,
  kString,
  kSlong,
  kUlong,
  kIP,
  kStr16,
  kSminmax,
  kTLinput,
  kParport
};

struct SysvarInfo {
  int32_t id;
  char type;         // 'l', 'u', 's' or 'b'
  const char* name;  // null for the unnamed ids
  SysvarWebClass webClass;
};

// QNNsysvar::kCount rows, row i for id i.
extern const SysvarInfo sysvarTable[QNNsysvar::kCount];

// The row of an id; null outside 0..90.
const SysvarInfo* sysvarInfo(int32_t id);
// The type letter of an id; 0 outside 0..90.
char sysvarType(int32_t id);
// The id of a name (exact bytes); -1 when no variable has it.
int32_t sysvarIdOf(const char* name);
