// The string pool's order, its backward walk and fall-backs, and the numbered text list.
#include <gtest/gtest.h>

#include "widgets/QNTstringPool.h"

namespace {

// The pointers matter, not the letters: EXPECT_EQ on a const char* compares addresses, so a check
// passes only when the pool hands back the very pointer its table held. An equal text at another
// address would fail.
const char kAlpha[] = "alpha";
const char kBeta[] = "beta";
const char kGamma[] = "gamma";
const char kZero[] = "zero";

// The table is given as 5, 3, 5 and must come out as 3 beta, 5 alpha, 5 gamma: sorted by id, with
// equal ids in table order. The entry with a null text ends the table and is not counted.
TEST(StringPool, EqualIdsKeepTheirOrderAndTheLaterOneAnswers) {
  const QNTstringPool::IdText table[] = {{5, kAlpha}, {3, kBeta}, {5, kGamma}, {0, nullptr}};
  const QNTstringPool pool(table);
  ASSERT_EQ(3, pool.count());
  EXPECT_EQ(3, pool.at(0)->id);
  EXPECT_EQ(kBeta, pool.at(0)->text);
  EXPECT_EQ(kAlpha, pool.at(1)->text);
  EXPECT_EQ(kGamma, pool.at(2)->text);
  EXPECT_EQ(0, pool.at(2)->subId);
  EXPECT_EQ(kGamma, pool.lookup(5, 0));
  EXPECT_EQ(kBeta, pool.lookup(3, pool.defaultSubId));
}

TEST(StringPool, TheDefaultIdIsTheFallBack) {
  const QNTstringPool::IdText withZero[] = {{0, kZero}, {4, kAlpha}, {0, nullptr}};
  const QNTstringPool::IdText withoutZero[] = {{4, kAlpha}, {9, kBeta}, {0, nullptr}};
  const QNTstringPool a(withZero);
  const QNTstringPool b(withoutZero);
  EXPECT_EQ(kZero, a.lookup(7, 0));
  EXPECT_EQ(kZero, a.lookup(-3, 0));
  EXPECT_EQ(nullptr, b.lookup(7, 0));
  EXPECT_EQ(nullptr, b.lookup(0, 0));
  // Same table as b, but now the missing id 7 is answered by id 9. An id that is present, such as
  // 4, still answers for itself.
  QNTstringPool c(withoutZero);
  c.defaultId = 9;
  EXPECT_EQ(kBeta, c.lookup(7, 0));
  EXPECT_EQ(kAlpha, c.lookup(4, 0));
}

TEST(StringPool, SubIdsFallBackToTheLowestBelow) {
  // Out of order on purpose; sorted it reads (2,0), (4,1), (4,3). A sub id without an exact match
  // gets the lowest one below it, not the nearest: 9 gives sub id 1, although 3 is closer.
  const QNTstringPool::SD table[] = {{4, 3, kBeta}, {2, 0, kZero}, {4, 1, kAlpha}, {0, 0, nullptr}};
  QNTstringPool pool(table);
  pool.defaultId = 2;
  EXPECT_EQ(kAlpha, pool.lookup(4, 2));
  EXPECT_EQ(kBeta, pool.lookup(4, 3));
  EXPECT_EQ(kAlpha, pool.lookup(4, 9));  // the walk passes beta and ends at the lowest
  EXPECT_EQ(kZero, pool.lookup(4, 0));   // nothing of id 4 at or below 0: the default id
  EXPECT_EQ(kZero, pool.lookup(2, 5));
}

TEST(StringPool, TheSubIdFallBackAtTheStartOfThePool) {
  // Id 0 sorts to the front, so the backward walk over its sub ids has to stop at the pool's first
  // entry. Id 5 is missing and goes to id 0 with the same sub id 2, which falls back to sub id 1.
  const QNTstringPool::SD table[] = {
      {0, 1, kAlpha}, {0, 3, kBeta}, {1, 0, kGamma}, {0, 0, nullptr}};
  const QNTstringPool pool(table);
  EXPECT_EQ(kAlpha, pool.lookup(0, 2));
  EXPECT_EQ(kBeta, pool.lookup(0, 3));
  EXPECT_EQ(nullptr, pool.lookup(0, 0));  // the default id itself has nothing: no loop
  EXPECT_EQ(kAlpha, pool.lookup(5, 2));
}

TEST(StringPool, AnEmptyPoolAnswersNull) {
  const QNTstringPool none(static_cast<const QNTstringPool::IdText*>(nullptr));
  // The null text alone ends a table, even when the ids beside it are not zero.
  const QNTstringPool::SD endOnly[] = {{1, 1, nullptr}};
  const QNTstringPool empty(endOnly);
  for (const QNTstringPool* pool : {&none, &empty}) {
    EXPECT_EQ(0, pool->count());
    EXPECT_EQ(nullptr, pool->lookup(0, 0));
    EXPECT_EQ(nullptr, pool->lookup(3, 1));
    EXPECT_EQ(0, pool->defaultId);
    EXPECT_EQ(0, pool->defaultSubId);
  }
}

TEST(StringPool, ACopySharesUntilItChanges) {
  const QNTstringPool::IdText table[] = {{1, kAlpha}, {0, nullptr}};
  const QNTstringPool pool(table);
  QNTstringPool copy = pool;
  copy.insertSorted({0, 0, kZero}, QNTstringPool::CompSDrec());
  EXPECT_EQ(2, copy.count());
  EXPECT_EQ(1, pool.count());
  EXPECT_EQ(kZero, copy.lookup(7, 0));
  EXPECT_EQ(nullptr, pool.lookup(7, 0));
}

TEST(NumberedTexts, ItemsFindAndTheDefaultText) {
  const char* const names[] = {"Idle", "Calling", "connected", nullptr};
  QNTtextList list;
  EXPECT_EQ(0, list.count());
  EXPECT_STREQ("?", list.item(0, "?"));
  list.set(names);
  EXPECT_EQ(3, list.count());
  EXPECT_STREQ("Calling", list.item(1, "?"));
  EXPECT_STREQ("?", list.item(3, "?"));
  EXPECT_STREQ("?", list.item(-1, "?"));
  EXPECT_EQ(nullptr, list.item(3, nullptr));
  EXPECT_TRUE(list.isValid(2));
  EXPECT_FALSE(list.isValid(3));
  EXPECT_FALSE(list.isValid(-1));
  EXPECT_EQ(2, list.find("connected", false));
  EXPECT_EQ(-1, list.find("Connected", false));
  EXPECT_EQ(2, list.find("CONNECTED", true));
  EXPECT_EQ(-1, list.find("Connect", true));
  EXPECT_EQ(-1, list.find(nullptr, true));
  // A null in first place ends the list at once; the "x" behind it is never reached.
  const char* const firstNull[] = {nullptr, "x"};
  list.set(firstNull);
  EXPECT_EQ(0, list.count());
  list.set(nullptr);
  EXPECT_EQ(0, list.count());
  EXPECT_EQ(-1, list.find("x", false));
}

}  // namespace
