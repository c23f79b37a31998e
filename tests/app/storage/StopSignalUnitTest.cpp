// The built core and storage, storage ended by a signal of its own: SIGTERM and SIGINT
// write the pending record and the phonebook still in its pause before storage ends
// with status 0, as the hub's shutdown does; a second signal during the end changes
// nothing.
#include <chrono>
#include <signal.h>
#include <string>

#include <gtest/gtest.h>

#include "StorageUnit.h"
#include "StoreFixture.h"
#include "app/common/BuddyList.h"

namespace {

using namespace std::chrono_literals;
using storetest::StorageUnit;
using storetest::unsignedItem;

constexpr int kUI = 3;

TEST(StopSignalUnit, PendingChangesAreWrittenBeforeStorageEnds) {
  QN_IN_PRIVATE_NETWORK();
  struct Case {
    int signal;
    const char* name;
    uint32_t timeout;
  };
  for (const Case c : {Case{SIGTERM, "SIGTERM", 71}, Case{SIGINT, "SIGINT", 72}}) {
    SCOPED_TRACE(c.name);
    StorageUnit unit;
    auto ui = unit.unit().attach(kUI);
    ASSERT_TRUE(ui);
    unit.update(unsignedItem(15, c.timeout));
    BuddyList list;
    Buddy buddy;
    buddy.setRvcp(c.name, "grp");
    buddy.setGroupPassword("pw");
    buddy.nickname = "Stopped";
    list.add(buddy);
    QNTudpClient::TxMsg& book = ui->newMsg();
    book.putU32(25);
    list.encode(book);
    ASSERT_EQ(book.send(0), 0);
    // The dump answers after storage took both: the record waits for its 10-s window,
    // the phonebook for its pause.
    ASSERT_EQ(unit.dumped("Screen timeout, secs"), std::to_string(c.timeout));
    ASSERT_EQ(unit.root().readFile("/flash/conf/dovuvez.conf").size(), 0u);

    ASSERT_TRUE(unit.storage().signal(c.signal));
    ASSERT_TRUE(unit.outHas(std::string("Got ") + c.name + ": writing pending changes", 5s))
        << unit.out();
    unit.storage().signal(c.signal);
    EXPECT_EQ(unit.storage().wait(10s), 0);
    const std::string out = unit.out();
    EXPECT_NE(out.find("Exiting."), std::string::npos) << out;
    EXPECT_EQ(out.find("Select error"), std::string::npos) << out;
    const std::string record = unit.root().readFile("/flash/conf/dovuvez.conf");
    ASSERT_EQ(record.size(), 920u);
    EXPECT_EQ(qntest::readU32(record, 130), c.timeout);
    EXPECT_NE(unit.root().readFile("/flash/conf/buddies2.conf").find(c.name), std::string::npos);
    EXPECT_NE(out.find("Buddy list saved to /flash/conf/buddies2.conf, 1 entries"),
              std::string::npos);
  }
}

}  // namespace
