// The panel scenarios' ground: a unit the run command started, whose ui polls the panel
// these hands drive, with the boot picture before it.
#include <gtest/gtest.h>

#include "PanelScenario.h"
#include "support/CoreUnit.h"

namespace qntest::panel {
namespace {

TEST(PanelUnit, StartsTheWholeUnitAndItsPanelAnswersTheKeys) {
  QN_IN_PRIVATE_NETWORK();
  PanelUnit u("unit");
  ASSERT_TRUE(u.start()) << u.report();
  for (const std::string& program : RunUnit::programs())
    EXPECT_GT(u.unit.pidOf(program), 0) << program;
  EXPECT_TRUE(u.shows("main-menu", uitest::mainMenuShown)) << u.report();
}

}  // namespace
}  // namespace qntest::panel
