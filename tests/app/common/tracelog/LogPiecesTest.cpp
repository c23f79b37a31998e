// The pieces of the call-control log link: the log store's ring, the recursive lock
// and the log datagram's classifier and builder.
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/common/tracelog/CSemaphore.h"
#include "app/common/tracelog/TelephonyLogLink.h"
#include "app/common/tracelog/TelephonyLogStore.h"

namespace {

TEST(LogStore, KeepsTheNewest262143BytesAndReadsThemOutUnchanged) {
  TelephonyLogStore store;
  // A store that has not been reset yet has nothing to read out: no pieces, and not one empty
  // piece.
  EXPECT_EQ(0, store.readOut([](const uint8_t*, int, bool) {}));
  store.reset();
  std::string sent;
  for (int i = 0; sent.size() < 300000; ++i) {
    // The chunks are of the largest payload a datagram can bring, 8181 bytes. 36 of them make
    // 294516, and the last is cut to 5484 to reach 300000, so the ring has to wrap.
    std::string chunk(std::min<size_t>(8181, 300000 - sent.size()),
                      static_cast<char>('a' + i % 26));
    // The letters repeat after 26 chunks, so chunks 0 and 26 would look the same. The number in
    // the first byte tells them apart and makes a shift by whole chunks visible.
    chunk[0] = static_cast<char>(i);
    store.append(reinterpret_cast<const uint8_t*>(chunk.data()), static_cast<int>(chunk.size()));
    sent += chunk;
  }
  EXPECT_EQ(TelephonyLogStore::kMaxFill, store.fill());
  // The second round must give the same result, as reading out leaves the content in place.
  for (int round = 0; round < 2; ++round) {
    std::string got;
    std::vector<int> sizes;
    int lasts = 0;
    const int pieces = store.readOut([&](const uint8_t* p, int n, bool last) {
      got.append(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
      sizes.push_back(n);
      lasts += last;
    });
    // 262143 bytes are 187 pieces of 1400, which is 261800, and a rest of 343; the flag for the
    // last piece is set on that one alone.
    EXPECT_EQ(188, pieces);
    EXPECT_EQ(343, sizes.back());
    EXPECT_EQ(1, lasts);
    EXPECT_EQ(sent.substr(sent.size() - 262143), got);
  }
  store.reset();
  EXPECT_EQ(0, store.fill());
}

TEST(LogStore, AppendsLargerThanTheRingKeepItsTail) {
  TelephonyLogStore store;
  store.reset();
  // Ten bytes more than the ring holds arrive in one append. The z at the very end shows that the
  // tail is kept and the front is dropped.
  std::string big(TelephonyLogStore::kSize + 10, 'x');
  big.back() = 'z';
  store.append(reinterpret_cast<const uint8_t*>(big.data()), static_cast<int>(big.size()));
  std::string got;
  store.readOut(
      [&](const uint8_t* p, int n, bool) { got.append(reinterpret_cast<const char*>(p), n); });
  EXPECT_EQ(big.substr(big.size() - TelephonyLogStore::kMaxFill), got);
}

// Here tryLock() returns true when the lock is busy, the reverse of the standard mutexes. It is
// tried from another thread because the owner, the lock being recursive, would get it again.
TEST(Semaphore, IsRecursiveAndBusyForOtherThreads) {
  CSemaphore lock;
  EXPECT_STREQ("Semaphore", lock.name());
  lock.lock();
  lock.lock();
  bool busy = false;
  std::thread([&] { busy = lock.tryLock(); }).join();
  EXPECT_TRUE(busy);
  lock.unlock();
  // Two locks need two unlocks; after the first one the lock still belongs to this thread.
  lock.unlock();
  std::thread([&] {
    // The thread gives back what it took before it ends, since a recursive lock has to be released
    // by its owner.
    busy = lock.tryLock();
    lock.unlock();
  }).join();
  EXPECT_FALSE(busy);
  lock.lock();
  lock.destroy();  // held: released and destroyed
  // A longer name is cut to 255 characters and not refused.
  CSemaphore named(std::string(400, 'n').c_str());
  EXPECT_EQ(255u, std::string(named.name()).size());
}

// The value after the last index means "no match": 7 for requests and 6 for replies. A word counts
// as soon as the datagram begins with it after the 8 header bytes, so MSGtext and LOGx match,
// while the shorter MS, the lower-case client and a datagram shorter than the header do not. FILE
// and WRFILE are in both tables, with different indexes.
TEST(LogDatagram, ClassifiesByKeyWordPrefixInTableOrder) {
  struct Case {
    std::string bytes;
    int request;
    int reply;
  };
  const std::string h(8, '\0');
  const std::vector<Case> cases = {
      {h + "CLIENT", 0, 6},   {h + "REQUEST", 1, 6},
      {h + "DISC", 2, 6},     {h + "MSGtext", 3, 6},
      {h + "ALL", 4, 6},      {h + "FILE", 5, 3},
      {h + "WRFILE/x", 6, 5}, {h + "OK", 7, 0},
      {h + "REJECT", 7, 1},   {h + "LOGx", 7, 2},
      {h + "EFILE", 7, 4},    {h + "FIN", 7, 6},
      {h + "MS", 7, 6},       {h, 7, 6},
      {"CLIENT", 7, 6},       {h + "client", 7, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size() > 8 ? c.bytes.substr(8) : c.bytes);
    const auto* p = reinterpret_cast<const uint8_t*>(c.bytes.data());
    const int n = static_cast<int>(c.bytes.size());
    EXPECT_EQ(c.request, TelephonyLogLink::classify(p, n, TelephonyLogLink::kRequestCount,
                                                    TelephonyLogLink::kRequestWords));
    EXPECT_EQ(c.reply, TelephonyLogLink::classify(p, n, TelephonyLogLink::kReplyCount,
                                                  TelephonyLogLink::kReplyWords));
  }
}

TEST(LogDatagram, BuildsLittleEndianFieldsAndCutsDataToTheRoom) {
  class Link : public TelephonyLogLink {};
  Link link;
  link.buildRequestWithData(TelephonyLogLink::kMsg, 0x11223344, "abc", 3);
  // The length is given explicitly because the sequence is four zero bytes, at which a plain
  // literal would end. The 14 bytes are id 4, sequence 4, word 3 and data 3.
  EXPECT_EQ(std::string("\x44\x33\x22\x11\0\0\0\0MSGabc", 14),
            std::string(reinterpret_cast<const char*>(link.datagram()),
                        static_cast<size_t>(link.length())));
  const std::string big(9000, 'b');
  int taken = 0;
  // Of the 9000 bytes only 8192 - 8 - 3 = 8181 fit, and taken tells the caller how many went in,
  // so that it can continue from there.
  link.buildReply(TelephonyLogLink::kLog, 1, big.data(), static_cast<int>(big.size()), &taken);
  EXPECT_EQ(8181, taken);
  EXPECT_EQ(8192, link.length());
  EXPECT_EQ(1, static_cast<int>(link.datagram()[4]));  // the sequence counts up
  // The payload of a parsed datagram starts the zero-filled buffer.
  const std::string got = std::string("\x05\0\0\0\x09\0\0\0", 8) + "LOGhello";
  // 16 bytes go in, 8 of header, 3 of LOG and 5 of payload, so the length afterwards is 5. The
  // buffer still held the 8192 bytes of the previous reply, so hello ends properly as a string
  // only because the rest is zeroed.
  EXPECT_EQ(TelephonyLogLink::kLog,
            link.parseReply(reinterpret_cast<const uint8_t*>(got.data()), 16));
  EXPECT_EQ(5u, link.receivedId());
  EXPECT_EQ(9u, link.receivedSequence());
  EXPECT_EQ(5, link.length());
  EXPECT_STREQ("hello", reinterpret_cast<const char*>(link.datagram()));
}

}  // namespace
