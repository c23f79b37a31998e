/*
 * Admits each sender unless a derived server overrides acceptClient, and gives an admitted one a
 * client carrying the relay setting.
 */
#include "QNFTlib/hub/QNTudpServer2.h"

#include "QNFTlib/hub/QNTudpServerCli2.h"

bool QNTudpServer2::acceptClient(int, const QNTsockAddr&) { return true; }

QNTudpServerCli* QNTudpServer2::createClient(int clientType, const QNTsockAddr& sender) {
  if (!acceptClient(clientType, sender)) return nullptr;
  return new QNTudpServerCli2(*this, relay_);
}
