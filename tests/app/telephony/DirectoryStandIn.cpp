#include "DirectoryStandIn.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "app/common/PublicGroup.h"
#include "support/DirectoryArgs.h"
#include "support/UnitDriver.h"

namespace qntest {

namespace {

std::string text(const std::string& s) { return s + std::string(1, '\0'); }

// Copies the bytes as they lie in memory, so the low byte comes first on a little-endian host:
// 24308 (0x5EF4) gives F4 5E.
std::string u16le(uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }

}  // namespace

DirectoryServer::DirectoryServer(UnitNamespace& space, const std::string& address, uint16_t control,
                                 const std::string& servers, const std::vector<std::string>& extra)
    : space_(space) {
  UnitNamespace::Scope inside(space_);
  std::vector<std::string> args =
      directoryArgs(address + ":" + std::to_string(kServerPort),
                    {std::string(kPublicGroupName) + "=" + publicGroupPassword()}, servers);
  args.insert(args.end(), extra.begin(), extra.end());
  // The paths come from root_, which is declared before server_ and therefore outlives the StandIn
  // object on destruction.
  server_ = std::make_unique<StandIn>("directory", root_.real("/directory.jsonl"), control, args,
                                      root_.real("/directory.out"));
}

std::string DirectoryServer::command(const std::string& words) {
  UnitNamespace::Scope inside(space_);
  return server_->command(words);
}

DirectoryServer::Scratch::Scratch() {
  char name[] = "/tmp/qn-directory-XXXXXX";
  path = mkdtemp(name) != nullptr ? name : "/tmp";
}

DirectoryServer::Scratch::~Scratch() { std::filesystem::remove_all(path); }

std::string DirectoryServer::Scratch::readFile(const std::string& file) const {
  std::ifstream in(real(file));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names the unit and sets its listening port (settings 2 and 29, through the hub, which
// passes them on to storage and telephony), then tells its codec the directory server as
// the configuration store does (message 132).
void configure(NetUnit& unit, const std::string& name, const std::string& server) {
  // A failed ASSERT here returns from this function only; the calling test carries on unless it
  // checks for the failure itself.
  std::unique_ptr<UnitDriver> driver = unit.driver();
  ASSERT_TRUE(driver->attached());
  ASSERT_TRUE(
      driver->send(15, u32(2) + u32('s') + text(name) + u32(29) + u32('l') + u32(kListenPort)));
  ASSERT_TRUE(driver->send(132, text(server) + u16le(kServerPort), kCodec));
}

std::string recordText(StandIn& s) {
  std::string all;
  for (const std::string& line : s.lines()) all += line.substr(0, 300) + "\n";
  return all;
}

}  // namespace qntest
