/*
 * Carries the shell from the start of its log to its exit status. runShell creates the core link
 * and then the console, keeps ownership of both and lends them to the command handlers through
 * shellClient and shellConsole. It then either dispatches one line supplied by the application or
 * waits on a set of event sources, where passEnds is asked whether to stop. Both ways tear down in
 * reverse order, the console before the link.
 */
#include "app/shell/console/ShellRun.h"

#include <cerrno>
#include <memory>

#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNToutDev.h"
#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/select/QNTselectableSet.h"
#include "app/common/IPClogger.h"
#include "app/common/MyApplication.h"
#include "app/common/MyStopSignals.h"
#include "app/shell/console/MyClientShell.h"
#include "app/shell/console/MyConsoleShell.h"
#include "app/shell/console/ShellReports.h"
#include "app/shell/console/ShellState.h"
#include "platform/board/Board.h"

namespace {
constexpr long long kIdleWaitUs = 10'000'000;
constexpr uint32_t kShellEditOptions = QNTcommand::kEscapes | QNTcommand::kDelBackspace;

// After each pass: whether the console or the core ended the shell; prints the report
// that came in meanwhile.
bool passEnds(MyConsoleShell& console, MyClientShell* client) {
  // A negative command result ends the shell; "exit" returns -1 for this. keyProcessed is asked
  // first, so a pass without a key does not act on the result of an earlier one.
  if (console.keyProcessed() && console.lastKeyResult() < 0) return true;
  if (client == nullptr || !client->dataReady()) return false;
  // The message is taken even while shellVerbose is off and is then dropped. The close is tested
  // after this call, which is the one that reads from the link.
  QNTudpcommMsg* msg = client->receive(0);
  if (client->serverClosed()) return true;
  if (msg != nullptr && shellVerbose) {
    QNTprint& out = shellPrinter();
    (void)ShellReports::print(out, *msg);  // other codes print nothing
    (void)out.flush(false);                // a report shows with the next output otherwise
  }
  return false;
}
}  // namespace

int runShell(const MyApplication& app) {
  QNTprint& out = shellPrinter();
  shellLog().start(app, &out);
  auto client = std::make_unique<MyClientShell>();
  shellClient = client.get();
  // A failed connection is only reported. The client object stays, so shellClient points to a
  // valid object for the handlers in either case.
  const bool connected = client->connectToHub(app.coreHostStr().cstr()) == 0;
  out << (connected ? "Shell connected to server." : "WARNING: Cannot connect to server!") << QNmNl;
  (void)out.flush(false);  // as below
  auto console = std::make_unique<MyConsoleShell>(&shellStdout());
  console->keyMode = false;
  shellConsole = console.get();
  console->init(&shellCommands, ">>", true, shellResultTexts, 0xFFFFFFFF, 16, "console", true,
                nullptr);
  shellStdout().setCrLf(true);
  console->setEditOptions(kShellEditOptions);

  const QNTstr oneShot = app.alsaDeviceStr();
  if (oneShot.isNotEmpty()) {
    // The result is printed only; the exit status is 0 whatever the command returned.
    const int result = console->dispatchLine(oneShot);
    const std::string shown = platform::escapeLine(
        std::string_view(oneShot.cstr(), static_cast<size_t>(oneShot.length())));
    out << "Command '" << shown.c_str() << "' executed with result " << result << QNmNl;
    (void)out.flush(false);  // nothing more to do about a console that cannot take it
    // Cleared before the object goes, so code that runs during its destruction does not find a
    // dying console through the shared pointer. The client follows the same order.
    shellConsole = nullptr;
    console.reset();
    shellClient = nullptr;
    client.reset();
    return 0;
  }

  console->printPrompt();
  // Reports from the core start switched off here and appear once "verbose" turns them on.
  shellVerbose = false;
  {
    QNTselectableSet set;
    set.add(console.get());
    // Null without a connection. The set then has no link to wait on, and passEnds skips its link
    // checks for the same reason.
    MyClientShell* watched = connected ? client.get() : nullptr;
    if (watched != nullptr) set.add(watched);
    MyStopWatch stopWatch;
    set.add(&stopWatch);
    // The wait is limited to 10 seconds per pass. A signal that interrupts it sets EINTR, which
    // the last function does not count as an error, so the end test can act on a stop request.
    const QNTselectableSet::RunRule rule{
        [] { return kIdleWaitUs; }, [] {},
        [&] { return MyStopSignals::requested() || passEnds(*console, watched); },
        [] { return errno != EINTR; }};
    (void)set.runUntil(rule);  // a console that cannot be read ends the shell as "exit" does
    set.remove(&stopWatch);
    out << QNmNl;
    (void)out.flush(false);  // as above
    shellConsole = nullptr;
    console.reset();
    shellClient = nullptr;
    client.reset();
  }
  return 0;
}
