// The message codes of the core link that the hub handles or sends itself. Not every
// code of the system: codes the hub only passes on are listed where they are passed.
#pragma once

#include <cstdint>

enum : uint32_t {
  ipd_core_loginAccepted = 0,
  ipd_core_shutdown = 1,
  ipd_core_loginRejected = 1,
  ipd_core_login = 2,
  ipd_core_loginRequired = 3,
  ipd_core_clientStats = 4,
  ipd_tel_userAlert = 5,
  ipd_tel_serverError = 9,
  ipd_core_clientPresence = 12,
  ipd_tel_registered = 14,
  ipd_core_sysvarUpdate = 15,
  ipd_core_sysvarRequest = 16,
  ipd_core_sysvarRequestAll = 17,
  ipd_tel_pushStop = 22,
  ipd_core_systemUpdate = 30,
  ipd_core_updateMode = 31,
  ipd_core_buddyList = 25,
  ipd_core_buddyListRequest = 26,
  ipd_net_dnsList = 35,
  ipd_core_invalidCodecModes = 36,
  ipd_net_ifcStatus = 38,
  ipd_core_call = 39,
  ipd_core_notice = 40,
  ipd_core_debugLine = 49,
  ipd_hw_updateStarted = 66,
  ipd_tel_externalTimeout = 75,
  ipd_tel_buddyList = 97,
  ipd_tel_writeLog = 100,
  ipd_html_reboot = 157,
  ipd_tel_newName = 160,
  ipd_core_trafficReport = 162,
  ipd_sip_regStatus = 165,
  ipd_lastCode = 178,
};
