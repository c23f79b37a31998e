// The factory network file that the run command lays out on a fresh root
// (scripts/factory-interfaces) is the one storage writes from its own defaults when it
// finds none. (That storage reads it back without a notice, the panel scenario of a
// fresh run shows.)
#include <chrono>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "StorageUnit.h"

namespace {

using namespace std::chrono_literals;
using storetest::StorageUnit;

std::string factoryFile() {
  std::ifstream in(std::string(QN_SOURCE_DIR) + "/scripts/factory-interfaces");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(FactoryNetworkUnit, TheRunCommandsFileIsWhatStorageWritesFromItsDefaults) {
  QN_IN_PRIVATE_NETWORK();
  const std::string factory = factoryFile();
  ASSERT_NE(factory.find("iface eth0 inet dhcp"), std::string::npos) << factory;
  StorageUnit unit;
  ASSERT_NE(unit.out().find("Cannot read ethernet config from /flash/conf/interfaces"),
            std::string::npos)
      << unit.out();
  ASSERT_TRUE(unit.storage().signal(SIGTERM));
  ASSERT_EQ(unit.storage().wait(10s), 0) << unit.out();
  EXPECT_EQ(unit.root().readFile("/flash/conf/interfaces"), factory);
}

}  // namespace
