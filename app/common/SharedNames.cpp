/*
 * Defines the shared word lists, with the process types in QNNclientType order, Core first.
 */
#include "app/common/SharedNames.h"

QNTwordList clientTypeNames(
    ":Core:Hardware:Codec:UI:Storage:Shell:Telephony:HTML:SIP:Netkeeper:Portman:CGI", 0, -1);
QNTwordList callStateNames(":Idle:CallInit:CallProc:ConnDirect:ConnServer:DiscInit:Alert", 0, -1);
