// The step list, its lock, and the sequence's thrower and exception.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/thread/QNFptRegistry.h"
#include "renewer/update/QNTqkErrora.h"
#include "renewer/update/QNTssThrowa.h"
#include "renewer/update/QNTvknSwState.h"
#include "renewer/update/QNTvknSwStatePT.h"

namespace {

// Records every call of the two virtual operations.
class Watched : public QNTvknSwState {
 public:
  // Both overrides append to one vector, so comparing it checks the order of the calls as well as
  // their number.
  void lock(bool on) override { calls.push_back(on ? "lock" : "unlock"); }
  // count() is read at the moment of the notification, so "changed 1" shows that the step is
  // already in the list when changed() runs.
  void changed() override { calls.push_back("changed " + std::to_string(count())); }
  std::vector<std::string> calls;
};

TEST(StepList, ChangesNotifyInsideTheLockAndAnEmptyListIgnoresAStatus) {
  Watched steps;
  EXPECT_EQ(steps.percent(), -1);
  EXPECT_EQ(steps.refresh(), 0);
  steps.setStatus("nobody's");
  // The single pair covers all three calls above: setStatus takes the lock, finds no step to set
  // and releases it without a changed().
  EXPECT_EQ(steps.calls, (std::vector<std::string>{"lock", "unlock"}));
  EXPECT_EQ(steps.count(), 0);
  steps.calls.clear();
  steps.addStep("Kill loggers:", "In Progress...");
  steps.setStatus("Done.");
  EXPECT_EQ(steps.calls, (std::vector<std::string>{"lock", "changed 1", "unlock", "lock",
                                                   "changed 1", "unlock"}));
  steps.addStep("Analyze partitions:", "In Progress...");
  // setStatus reaches only the last step, so the first keeps "Done." while the newly added one has
  // its own status.
  EXPECT_STREQ(steps.step(0)->status.text(), "Done.");
  EXPECT_STREQ(steps.lastStep()->name.text(), "Analyze partitions:");
  EXPECT_STREQ(steps.lastStep()->status.text(), "In Progress...");
  steps.calls.clear();
  steps.setPercent(42);  // no lock: one word of the main thread
  EXPECT_EQ(steps.calls, (std::vector<std::string>{"changed 2"}));
  EXPECT_EQ(steps.percent(), 42);
  // Indexes start at 0, so with two steps 2 is the first one past the end and gives null.
  EXPECT_EQ(steps.step(2), nullptr);
}

TEST(StepList, TheSharedListsLockIsRecursive) {
  QNFptinit("PT-Main");
  QNTvknSwStatePT steps;
  steps.lock(true);
  // A lock that its holder could not take again would hang the test here.
  steps.addStep("a", "b");  // takes the held lock once more
  steps.lock(false);
  EXPECT_EQ(steps.count(), 1);
}

TEST(Thrower, FlushThrowsWhatWasPrintedWithTheCode) {
  QNTssThrowa thrower;
  EXPECT_EQ(thrower.code(), 0);
  thrower.setCode(-1);
  try {
    // The pieces, text and number alike, collect in the thrower; QNmFlush turns them and the code
    // set before into the exception, so FAIL is reached only when nothing was thrown.
    thrower << "Incorrect type: " << 1 << QNmFlush;
    FAIL() << "no throw";
  } catch (const QNTqkErrora& error) {
    EXPECT_STREQ(error.text().text(), "Incorrect type: 1");
    EXPECT_EQ(error.code(), -1);
  }
  QNTssThrowa engine;
  try {
    engine.throwCode(-5844);
  } catch (const QNTqkErrora& error) {
    EXPECT_STREQ(error.text().text(), "");
    EXPECT_EQ(error.code(), -5844);
  }
  try {
    // The same thrower is used again after its first throw: the new code -5697 must replace -5844.
    engine.throwText("Cannot run web server", -5697);
  } catch (const QNTqkErrora& error) {
    const QNTqkErrora copy(error);
    EXPECT_STREQ(copy.text().text(), "Cannot run web server");
    EXPECT_EQ(copy.code(), -5697);
  }
  // Building a thrower with text and code throws nothing; an exception can be made from it later
  // and takes over both.
  const QNTssThrowa made("Partitions 1-4 are not present", -1);
  const QNTqkErrora fromIt(made);
  EXPECT_STREQ(fromIt.text().text(), "Partitions 1-4 are not present");
  EXPECT_EQ(fromIt.code(), -1);
}

}  // namespace
