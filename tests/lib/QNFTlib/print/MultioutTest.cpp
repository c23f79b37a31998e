// The fan-out device: forwarding, list order, lock order, and devices that die while
// attached, also on other threads.
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/print/Dbgdev.h"
#include "QNFTlib/print/NullDeviceOut.h"
#include "QNFTlib/print/QNTastrdevext.h"
#include "QNFTlib/print/QNThbufout.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNTmultiout.h"
#include "QNFTlib/print/QNToutHandle.h"
#include "QNFTlib/print/QNToutStreamMem.h"
#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/strings/QNTastr.h"
#include "RecordingDevice.h"

using printtest::RecordingDevice;

TEST(QNTmultiout, WithoutSinksAcceptsEverything) {
  QNTmultiout m;
  EXPECT_TRUE(m.isEmpty());
  EXPECT_EQ(m.putc('x'), 1);
  EXPECT_EQ(m.write("ab", 2), 0);
  EXPECT_EQ(m.puts("ab"), 0);
  EXPECT_EQ(m.flush(true), 0);
  EXPECT_FALSE(m.isFull());
}

TEST(QNTmultiout, LaterDevicesReceiveEarlierAndDuplicatesAreIgnored) {
  std::vector<std::string> log;
  RecordingDevice a("a.", &log), b("b.", &log);
  QNTmultiout m(&a);
  m.add(&b);
  m.add(&a);
  m.add(nullptr);
  m.putc('x');
  m.write("yz", 2);
  m.puts("t");
  m.flush(true);
  EXPECT_EQ(log, (std::vector<std::string>{"b.putc:x", "a.putc:x", "b.write:yz", "a.write:yz",
                                           "b.puts:t", "a.puts:t", "b.flush:1", "a.flush:1"}));
  EXPECT_TRUE(m.contains(&a));
  m.remove(&a);
  EXPECT_FALSE(m.contains(&a));
  EXPECT_TRUE(m.contains(&b));
  m.removeAll();
  EXPECT_TRUE(m.isEmpty());
}

TEST(QNTmultiout, LockAndUnlockGoToEverySinkInListOrder) {
  std::vector<std::string> log;
  RecordingDevice a("a.", &log), b("b.", &log);
  QNTmultiout m(&a);
  m.add(&b);
  QNTprint p(&m);
  p << QNmLock << "hi" << QNmEnd;
  EXPECT_EQ(log, (std::vector<std::string>{"b.lock", "a.lock", "b.puts:hi", "a.puts:hi",
                                           "b.puts:\n", "a.puts:\n", "b.unlock", "a.unlock"}));
}

TEST(QNTmultiout, ListMayChangeInsideAPrintStatement) {
  RecordingDevice a, b;
  QNTmultiout m(&a);
  QNTprint p(&m);
  p << QNmLock << "1";
  m.add(&b);
  p << "2" << QNmUnlock;
  EXPECT_EQ(a.text, "12");
  EXPECT_EQ(b.text, "2");
}

TEST(QNTmultiout, DeviceDestroyedInTwoFanOutsLeavesBoth) {
  RecordingDevice keepA, keepB;
  QNTmultiout m1(&keepA), m2(&keepB);
  {
    auto dying = std::make_unique<RecordingDevice>();
    m1.add(dying.get());
    m2.add(dying.get());
    m1.puts("before");
    EXPECT_EQ(dying->text, "before");
    QNTout* raw = dying.get();
    dying.reset();
    EXPECT_FALSE(m1.contains(raw));
    EXPECT_FALSE(m2.contains(raw));
  }
  m1.puts("x");
  m2.puts("y");
  EXPECT_EQ(keepA.text, "beforex");
  EXPECT_EQ(keepB.text, "y");
  EXPECT_FALSE(m1.isEmpty());
}

TEST(QNTmultiout, FanOutDestroyedWhileASinkOfAnother) {
  RecordingDevice leaf;
  QNTmultiout outer;
  {
    QNTmultiout inner(&leaf);
    outer.add(&inner);
    outer.puts("a");
  }
  EXPECT_TRUE(outer.isEmpty());
  outer.puts("b");
  EXPECT_EQ(leaf.text, "a");
}

TEST(QNTmultiout, RemoveEverywhereReachesEveryFanOut) {
  RecordingDevice d;
  QNTmultiout m1(&d), m2(&d), m3;
  QNTmultiout::removeEverywhere(&d);
  EXPECT_TRUE(m1.isEmpty());
  EXPECT_TRUE(m2.isEmpty());
  QNTmultiout::removeEverywhere(nullptr);
}

// Many threads build and drop fan-outs and devices at once, each with a device shared by
// all fan-outs of the test; under the sanitizer build this shows any unguarded walk.
TEST(QNTmultiout, DevicesAndFanOutsComeAndGoOnManyThreads) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 300;
  QNTmultiout common;
  std::atomic<int> printed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&common, &printed] {
      for (int i = 0; i < kRounds; ++i) {
        QNTmultiout mine;
        QNTastr collected;
        QNTastrdevext text(&collected);
        auto sink = std::make_unique<RecordingDevice>();
        mine.add(sink.get());
        mine.add(&text);
        common.add(sink.get());
        QNTprint p(&mine);
        p << QNmLock << "n=" << i << QNmEnd;
        if (collected.length() > 0) printed.fetch_add(1);
        sink.reset();  // leaves both fan-outs while the other threads work on theirs
        EXPECT_TRUE(mine.contains(&text));
        EXPECT_EQ(mine.contains(nullptr), false);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(printed.load(), kThreads * kRounds);
  EXPECT_TRUE(common.isEmpty());
}

// A thread that holds a fan-out's list (as for a whole statement) does not stop another thread
// from dropping a device that sits in no list of that fan-out, nor one that does once the
// statement ends.
TEST(QNTmultiout, DeviceDroppedWhileAnotherThreadHoldsAStatement) {
  RecordingDevice keep;
  QNTmultiout busy(&keep);
  auto shared = std::make_unique<RecordingDevice>();
  busy.add(shared.get());
  busy.lockList();
  std::atomic<bool> unattachedDone{false}, attachedDone{false};
  std::thread other([&] {
    { RecordingDevice never; }
    unattachedDone = true;
    shared.reset();
    attachedDone = true;
  });
  while (!unattachedDone) std::this_thread::yield();
  EXPECT_FALSE(attachedDone.load());
  busy.unlockList();
  other.join();
  EXPECT_TRUE(attachedDone.load());
  EXPECT_FALSE(busy.isEmpty());
  busy.puts("z");
  EXPECT_EQ(keep.text, "z");
}

// One thread prints through a fan-out without pause while the owner of a sink destroys
// it: the sink leaves the fan-out before its own part is gone, so no print reaches a
// half-destroyed device (which ended the process with "pure virtual method called").
TEST(QNTmultiout, SinkDestroyedByItsOwnerWhileAnotherThreadPrintsThroughTheFanOut) {
  FILE* devNull = std::fopen("/dev/null", "w");
  ASSERT_NE(devNull, nullptr);
  QNTastr collected;
  struct Kind {
    const char* name;
    std::function<QNTout*()> make;
  };
  const Kind kinds[] = {
      {"string appender", [&] { return new QNTastrdevext(&collected); }},
      {"heap buffer", [] { return new QNThbufout(64, nullptr, true); }},
      {"memory stream", [] { return new QNToutStreamMem(16); }},
      {"handle", [&] { return new QNToutHandle(devNull); }},
      {"debug handle", [&] { return new Dbgdev(devNull, false); }},
      {"discarding device", [] { return new NullDeviceOut(); }},
      {"fan-out", [] { return new QNTmultiout(); }},
      {"test device", [] { return new RecordingDevice(); }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    QNTmultiout shared;
    std::atomic<bool> stop{false};
    std::atomic<long> prints{0};
    std::thread printer([&] {
      QNTprint p(&shared);
      while (!stop.load()) {
        p << QNmLock << "line " << prints.load() << QNmEnd;
        prints.fetch_add(1);
      }
    });
    for (int round = 0; round < 400; ++round) {
      QNTout* device = kind.make();
      shared.add(device);
      const long seen = prints.load();
      while (prints.load() < seen + 2) std::this_thread::yield();
      delete device;
    }
    stop = true;
    printer.join();
    EXPECT_TRUE(shared.isEmpty());
    collected.clear();
  }
  std::fclose(devNull);
}
