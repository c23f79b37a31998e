#include "app/common/SharedNames.h"

QNTwordList clientTypeNames(
    ":Core:Hardware:Codec:UI:Storage:Shell:Telephony:HTML:SIP:Netkeeper:Portman:CGI", 0, -1);
QNTwordList callStateNames(":Idle:CallInit:CallProc:ConnDirect:ConnServer:DiscInit:Alert", 0, -1);
QNTwordList discReasonNames(
    ":Normal:NotRegistered:unknownDevice:unknownDevAddr:busyDevice:rejected:xmtIncomp:timoServer"
    ":timoDevice:timoData:PPPfail:unknown:none:discSyntax:discBusy:discRefused:connDirect:"
    "connServer",
    0, -1);
QNTidTextTable callProgressTexts("Call request accepted", 4, "Call proceeding", 5,
                                 "Call ringing out", 6, "Accept accepted", 7, "Accept proceeding",
                                 8, "Disc accepted", 9, "Disc proceeding", 10, "Connected", 11,
                                 "Idle", 12, "Incoming call", 13, "Incoming autoanswer", 14,
                                 nullptr);
