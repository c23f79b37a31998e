// The simulated panel's shared board: programs of one unit share it, and the core's
// watchdog reaches into it all the time.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/portio/sim/SimPanel.h"
#include "platform/portio/sim/SimPortIO.h"
#include "support/UnitRoot.h"

namespace {

// A board written while another program takes its first look at the fresh area stays,
// whichever of the two comes first.
TEST(SimPanel, AWrittenBoardSurvivesAnotherProgramsFirstLook) {
  for (int round = 0; round < 60; ++round) {
    qntest::UnitRoot root;
    platform::simPortIO().reset();
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      platform::simPortIO().reset();
      char start = 0;
      (void)read(go[0], &start, 1);
      for (int i = 0; i < 2000; ++i) (void)platform::SimPanel::inputs();
      _exit(0);
    }
    platform::SimPanelConfig board;
    board.typeAtD000 = 1;
    board.versionAtD000 = 9;
    (void)write(go[1], "g", 1);
    platform::SimPanel::configure(board);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(go[0]);
    close(go[1]);
    const platform::SimPanelConfig seen = platform::SimPanel::config();
    ASSERT_EQ(seen.typeAtD000, 1) << "round " << round;
    ASSERT_EQ(seen.versionAtD000, 9) << "round " << round;
  }
  platform::simPortIO().reset();
}

}  // namespace
