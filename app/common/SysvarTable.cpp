/*
 * Holds one constant row per system variable and answers three lookups on it: the row of an id,
 * the type letter of an id, and the id of a web name. Lookups by id index the array directly after
 * a range check, while the lookup by name scans the rows. The table has constant initialisers, so
 * it is ready before code that runs ahead of main, such as the building of the web objects, reads
 * it.
 */
#include "app/common/SysvarTable.h"

#include <cstring>

// Row i must carry id i, because sysvarInfo goes by position while sysvarIdOf returns the id
// field; a row out of place would make the two disagree. The type letter and the web class must
// fit: 's' goes with kString or kStr16, 'l' with kSlong, kSminmax or kTLinput, 'u' with kUlong or
// kIP, and 'b' with kParport. A null name goes with kNone. The array size is fixed, so a surplus
// row does not compile, but a missing last row would be zero-filled and still compile.
const SysvarInfo sysvarTable[QNNsysvar::kCount] = {
    {0, 's', "PASSWD", SysvarWebClass::kString},
    {1, 'l', "TIMEZONE", SysvarWebClass::kSlong},
    {2, 's', "DEVNAME", SysvarWebClass::kString},
    {3, 'u', "ETH0IP", SysvarWebClass::kIP},
    {4, 'u', "ETH0MASK", SysvarWebClass::kIP},
    {5, 'u', "ETH0GATEW", SysvarWebClass::kIP},
    {6, 'u', "ETH0DNS", SysvarWebClass::kIP},
    {7, 'l', "ETH0DHCP", SysvarWebClass::kSlong},
    {8, 'u', "ETH1IP", SysvarWebClass::kIP},
    {9, 'u', "ETH1MASK", SysvarWebClass::kIP},
    {10, 'u', "ETH1GATEW", SysvarWebClass::kIP},
    {11, 'u', "ETH1DNS", SysvarWebClass::kIP},
    {12, 'l', "ETH1DHCP", SysvarWebClass::kSlong},
    {13, 'l', "ROUTING", SysvarWebClass::kSlong},
    {14, 's', "NTPSERVER", SysvarWebClass::kString},
    {15, 'u', "SCREENTIMO", SysvarWebClass::kUlong},
    {16, 's', "TAVIXSERVER", SysvarWebClass::kString},
    {17, 'u', "AUTOANSWER", SysvarWebClass::kUlong},
    {18, 'u', nullptr, SysvarWebClass::kNone},
    {19, 's', "TAVIXGROUP", SysvarWebClass::kString},
    {20, 's', "TAVIXPASSWD", SysvarWebClass::kString},
    {21, 'u', "WIFIPROTO", SysvarWebClass::kUlong},
    {22, 's', "WIFIESSID", SysvarWebClass::kString},
    {23, 's', "WIFIKEY", SysvarWebClass::kString},
    {24, 'u', "PUSHPORT", SysvarWebClass::kUlong},
    {25, 'u', "RECIRTP1", SysvarWebClass::kUlong},
    {26, 'u', "RECIRTP2", SysvarWebClass::kUlong},
    {27, 'u', "RECIRTP3", SysvarWebClass::kUlong},
    {28, 'l', "STREAMIFC", SysvarWebClass::kSlong},
    {29, 'l', "TAVIXLISTEN", SysvarWebClass::kSlong},
    {30, 'b', "sPPINPUT", SysvarWebClass::kParport},
    {31, 'b', "sPPOUTPUT", SysvarWebClass::kParport},
    {32, 'u', "VISIBILITY", SysvarWebClass::kUlong},
    {33, 's', "SIPUSER", SysvarWebClass::kString},
    {34, 's', "SIPPASSWD", SysvarWebClass::kString},
    {35, 'u', "SIPPORT", SysvarWebClass::kUlong},
    {36, 's', "SIPSERVER", SysvarWebClass::kString},
    {37, 's', "SIPDOMAIN", SysvarWebClass::kString},
    {38, 'u', "AUTOREDIAL", SysvarWebClass::kUlong},
    {39, 'l', nullptr, SysvarWebClass::kNone},
    {40, 'l', "LOOPMODE", SysvarWebClass::kSlong},
    {41, 'l', "INLEVELL", SysvarWebClass::kSlong},
    {42, 'l', "INLEVELR", SysvarWebClass::kSlong},
    {43, 'l', "MICINGAINL", SysvarWebClass::kSlong},
    {44, 'l', "MICINGAINR", SysvarWebClass::kSlong},
    {45, 'l', "INSRC", SysvarWebClass::kSlong},
    {46, 'l', "TLXMT", SysvarWebClass::kSlong},
    {47, 'l', "TLRCV", SysvarWebClass::kTLinput},
    {48, 'u', "AUTOBACKF", SysvarWebClass::kUlong},
    {49, 'u', "UMTSCTRY", SysvarWebClass::kUlong},
    {50, 's', "UMTSDIALN", SysvarWebClass::kString},
    {51, 's', "UMTSPIN", SysvarWebClass::kString},
    {52, 'u', "UMTSPROTO", SysvarWebClass::kUlong},
    {53, 's', "UMTSACCNAM", SysvarWebClass::kString},
    {54, 's', "UMTSACCPWD", SysvarWebClass::kString},
    {55, 's', "UMTSACCURL", SysvarWebClass::kString},
    {56, 'u', "sENCMODE", SysvarWebClass::kUlong},
    {57, 'u', "sMINBR", SysvarWebClass::kUlong},
    {58, 'u', "sMAXBR", SysvarWebClass::kUlong},
    {59, 'l', "TXMODE", SysvarWebClass::kSlong},
    {60, 'u', "MCASTTTL", SysvarWebClass::kUlong},
    {61, 'l', "LAYER2PT", SysvarWebClass::kSlong},
    {62, 'u', nullptr, SysvarWebClass::kNone},
    {63, 'u', nullptr, SysvarWebClass::kNone},
    {64, 'u', nullptr, SysvarWebClass::kNone},
    {65, 'u', nullptr, SysvarWebClass::kNone},
    {66, 'u', "sMINDECBUF", SysvarWebClass::kUlong},
    {67, 'u', nullptr, SysvarWebClass::kNone},
    {68, 'u', "sMAXDECBUF", SysvarWebClass::kUlong},
    {69, 'u', nullptr, SysvarWebClass::kNone},
    {70, 'u', nullptr, SysvarWebClass::kNone},
    {71, 'u', nullptr, SysvarWebClass::kNone},
    {72, 'u', nullptr, SysvarWebClass::kNone},
    {73, 'u', nullptr, SysvarWebClass::kNone},
    {74, 'u', nullptr, SysvarWebClass::kNone},
    {75, 'u', nullptr, SysvarWebClass::kNone},
    {76, 'u', "sPROFILE", SysvarWebClass::kUlong},
    {77, 's', "GPIOSRC1", SysvarWebClass::kString},
    {78, 's', "GPIOSRC2", SysvarWebClass::kString},
    {79, 'l', nullptr, SysvarWebClass::kNone},
    {80, 's', "TLSRCNAME", SysvarWebClass::kStr16},
    {81, 's', "TLDSTNAME", SysvarWebClass::kStr16},
    {82, 'l', "BADTHRESH", SysvarWebClass::kSminmax},
    {83, 'u', "DEFSTATUS", SysvarWebClass::kUlong},
    {84, 'l', "HTTPPORT", SysvarWebClass::kSminmax},
    {85, 'u', "AESMODE", SysvarWebClass::kUlong},
    {86, 's', "SERIALNUM", SysvarWebClass::kString},
    {87, 'l', "LINEINGAINL", SysvarWebClass::kSlong},
    {88, 'l', "LINEINGAINR", SysvarWebClass::kSlong},
    {89, 'l', nullptr, SysvarWebClass::kNone},
    {90, 'u', nullptr, SysvarWebClass::kNone},
};

const SysvarInfo* sysvarInfo(int32_t id) {
  // Both bounds are needed since ids are signed: -1, the result of a failed sysvarIdOf, gives null
  // here, and so does 91.
  if (id < 0 || id >= QNNsysvar::kCount) return nullptr;
  return &sysvarTable[id];
}

char sysvarType(int32_t id) {
  const SysvarInfo* info = sysvarInfo(id);
  // The result 0 is no type letter, so it can be told from 'l', 'u', 's' and 'b'.
  return info == nullptr ? 0 : info->type;
}

// Not found is -1 because 0 is the id of PASSWD. "TLRCV" gives 47, while "tlrcv" gives -1 as the
// case counts.
int32_t sysvarIdOf(const char* name) {
  if (name == nullptr) return -1;
  for (const SysvarInfo& info : sysvarTable) {
    // Rows without a name are skipped first, as strcmp must not be given a null pointer.
    if (info.name != nullptr && std::strcmp(info.name, name) == 0) return info.id;
  }
  return -1;
}
