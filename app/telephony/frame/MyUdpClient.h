// The call engine's core link as a participant of its select loop: reads one core
// message when the socket is readable and turns it into a handler event, a received
// datagram or a log-file request, as the process's message table says. Codes outside
// 15..106 and codes without a row are ignored. Notes the core's close announcement
// (serverClosed()).
#pragma once

#include <cstdint>
#include <vector>

#include "QNFTlib/select/QNTselectable.h"
#include "app/common/HubClient.h"
#include "app/common/IPClogger.h"
#include "app/telephony/frame/MyTelephony.h"

class MyUdpClient : public QNTselectable, public HubClient {
 public:
  static constexpr uint32_t kFirstCode = 15;
  static constexpr uint32_t kLastCode = 106;
  static constexpr int kGetClientsRoom = 128;   // message 79: name and group
  static constexpr int kDeleteNameRoom = 1024;  // message 88: name and group

  MyUdpClient(MyTelephony& handler, IPClogger& log);
  ~MyUdpClient() override;

  int descriptor() override { return getFd(); }
  int onReadable() override;
  // One received core message (payload from its start), as onReadable handles it.
  void handleMessage(QNTudpcommMsg& msg);
  // The handler event of every row that has one, in the table's order.
  static std::vector<int> tableEvents();

 private:
  void sysvarUpdate(QNTudpcommMsg& msg);
  void transportSwitch();

  MyTelephony* handler_;
  IPClogger& log_;
};
