/*
 * Runs the update as one straight line of steps. Each step enters a row in the list ui, works, and
 * closes the row with a status; the web thread builds its pages from the same list meanwhile. The
 * checks of product, type, size and partitions come before the first step that writes to the
 * flash, and a thrown error skips the steps that remain. runUpdateSequence catches it, shows its
 * text and still goes through the common end: refresh, final wait and stop of the web thread.
 */
#include "renewer/update/UpdateSequence.h"

#include <cstring>
#include <memory>

#include "QNFTlib/files/QNTfileSystem.h"
#include "QNFTlib/net/QNTnetErrors.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/thread/QNFptClock.h"
#include "QNFTlib/thread/QNFptRegistry.h"
#include "QNFTlib/update/QNFstopLogCollectors.h"
#include "QNFTlib/update/QNTupdateErrors.h"
#include "QNFTlib/update/QNTvknFlashLayout.h"
#include "platform/command/CommandRunner.h"
#include "platform/system/SystemControl.h"
#include "renewer/update/ORVANErenewerUI.h"
#include "renewer/update/QNTqkErrora.h"
#include "renewer/update/QNTssThrowa.h"
#include "renewer/update/QNTvknSwWebthread.h"

namespace {

using namespace renewer;

constexpr const char* kInProgress = "In Progress...";
constexpr const char* kDone = "Done.";
constexpr const char* kInhibited = "Inhibited!";
constexpr uint32_t kLoopback = 0x7F000001;
constexpr int32_t kPartitions[QNTvknFlashLayout::kPartitionCount] = {1, 2, 5, 6};

// The parts of one run that the hooks may replace.
class Run {
 public:
  // Keeps a reference to the hooks, not a copy, so they must outlive the Run.
  explicit Run(const RenewerHooks& hooks)
      : hooks_(hooks),
        commands_(hooks.commands != nullptr ? *hooks.commands : platform::commands()),
        system_(hooks.system != nullptr ? *hooks.system : platform::systemControl()) {}

  void wait(int64_t us) const {
    if (hooks_.wait) {
      hooks_.wait(us);
    } else {
      QNFptsleepUs(us);
    }
  }

  // Syncs, then asks the system to restart; the platform's own restart when that
  // fails. 0, or the last failure's code.
  int restart() const {
    (void)system_.syncDisks();  // a failed sync does not keep the unit from restarting
    // Status 0 means the restart is under way, and reboot() is then not called.
    const platform::CommandResult shutdown = commands_.run({"shutdown", "-r", "now"}, {});
    if (shutdown.status == 0) return 0;
    return system_.reboot();
  }

  const RenewerHooks& hooks() const { return hooks_; }

  // The hook runs before the row is added, so an error thrown by it leaves the list without this
  // step.
  void step(QNTvknSwState& steps, const char* name) const {
    if (hooks_.beforeStep) hooks_.beforeStep(name);
    steps.addStep(name, kInProgress);
  }

 private:
  const RenewerHooks& hooks_;
  platform::CommandRunner& commands_;
  platform::SystemControl& system_;
};

// Names no step, so it belongs right after the work of the last step().
void done(QNTvknSwState& steps, const char* status = kDone) { steps.setStatus(status); }

// Takes any non-zero result as a failure; a call whose positive results are good, such as
// saveConfig, needs its own test.
void check(QNTssThrowa& thrower, int result) {
  if (result != 0) thrower.throwCode(result);
}

// Only kTcpCannotListen is tried again; another code returns at once. With one first try and 50
// retries, 200 ms before each, the step gives up after about 10 s of waiting.
int startWebServer(QNTvknSwWebthread& web, const Run& run) {
  int result = web.start(kWebPort, kWebBacklog, 0);
  for (int retry = 0; result == QNNnetError::kTcpCannotListen && retry < kListenRetries; ++retry) {
    run.wait(kListenRetryUs);
    result = web.start(kWebPort, kWebBacklog, 0);
  }
  return result;
}

void runSteps(ORVANErenewerUI& ui, QNTvknSwWebthread& web, QNTssThrowa& thrower,
              const char* archivePath, uint32_t mode, const Run& run) {
  run.step(ui, "Initialize Webserver:");
  if (const int r = startWebServer(web, run); r != 0) thrower.throwText("Cannot run web server", r);
  (void)web.run();  // without its thread the update still runs; the page is a courtesy
  done(ui);

  run.step(ui, "Kill loggers:");
  QNFstopLogCollectors();
  done(ui);

  run.step(ui, "Examine flash configuration:");
  auto layout = std::make_unique<QNTvknFlashLayout>();
  check(thrower, layout->examine("", kPartitions, -1));
  done(ui);

  run.step(ui, "Determine update version:");
  auto engine = std::make_unique<FProg2>(&ui, run.hooks().enginePause);
  check(thrower, engine->openArchive(archivePath));
  done(ui, engine->record().toText("(none)").text());

  run.step(ui, "Determine update type:");
  // The product is compared before the kind, so an archive for another product is reported as such
  // whatever its type.
  if (std::strcmp(engine->record().product.text(), kProduct) != 0) {
    thrower.setCode(-1);
    thrower << "Incorrect product: " << engine->record().product.text() << QNmFlush;
  }
  if (engine->record().kind != QNTvknSwVersion::kFullImage) {
    thrower.setCode(-1);
    thrower << "Incorrect type: " << engine->record().kind << QNmFlush;
  }
  // What the image would do to the device is known before anything of it is written.
  const QNTastr target = layout->deviceNode();
  const int64_t deviceSize = QNTvknSwUpdate::deviceSize(target.text());
  if (deviceSize < 0) thrower.throwText("Cannot determine device name", -1);
  // An image of exactly the device's size is accepted.
  if (engine->imageSize() > deviceSize) {
    thrower.setCode(QNNupdateError::kImageSize);
    thrower << "Image of " << engine->imageSize() << " bytes larger than flash device of "
            << deviceSize << " bytes" << QNmFlush;
  }
  if (!layout->imageHoldsPartitions(*engine))
    thrower.throwText("Partitions 1-4 are not present in the image", -1);
  done(ui, "Full flash image");
  QNTssThrowa later;

  // The files are saved before the unmount and the programming, since a full image overwrites the
  // device; "Restore configuration data:" brings them back.
  run.step(ui, "Save config files:");
  if (const int r = engine->saveConfig(QNTvknSwUpdate::kConfigFiles); r < 0) later.throwCode(r);
  done(ui);

  run.step(ui, "Unmount flash memory:");
  check(later, layout->unmountAll());
  done(ui);

  const bool program = (mode & kProgram) != 0;
  run.step(ui, program ? "Program flash memory:" : "Simulate flash programming:");
  // The simulation takes the same programFullImage call; this time, set beforehand, is what makes
  // it one.
  if (!program) engine->setSimulatedTime(kSimulatedMs);
  // Asked again after the unmount instead of reusing target, and an empty name must stop the step
  // before programFullImage gets it.
  const QNTastr device = layout->deviceNode();
  if (device.isEmpty()) later.throwText("Cannot determine device name", -1);
  ui.setPercent(0);
  check(later, engine->programFullImage(device.text()));
  ui.setPercent(-1);
  done(ui);

  run.step(ui, "Analyze partitions:");
  // Left only by the break or the error. Passes 0 to 50 each wait 100 ms before looking, so the
  // failure comes after about 5.1 s.
  for (int pass = 0;; ++pass) {
    run.wait(kPartitionPassUs);
    if (layout->allPartitionsPresent(nullptr)) break;
    if (pass >= kPartitionPasses) later.throwText("Partitions 1-4 are not present", -1);
  }
  done(ui);

  run.step(ui, "Activate new configuration:");
  check(later, layout->reexamine(QNTvknFlashLayout::kBankA));
  done(ui);

  run.step(ui, "Restore configuration data:");
  // Depends on its own bit and not on kProgram: mode 2 restores the files after a simulated
  // programming too.
  if ((mode & kRestore) != 0) {
    check(later, engine->restoreConfig());
    done(ui);
  } else {
    done(ui, kInhibited);
  }

  run.step(ui, "Write version info file:");
  if (program) {
    // The bank is mounted read-only: the layout remounts it writable around the file.
    check(later, layout->writeAltVersion(*engine));
    done(ui);
  } else {
    done(ui, kInhibited);
  }
}

// Code -1 marks the sequence's own text errors and is left out; "Cannot run web server" with code
// -5697 becomes "Cannot run web server (-5697)".
QNTastr failureText(const QNTqkErrora& error) {
  QNTastrs text;
  text << error.text().text();
  if (error.code() != -1) text << " (" << error.code() << ")";
  return text;
}

}  // namespace

int runUpdateSequence(const char* archivePath, const char* unitName, uint32_t mode,
                      const RenewerHooks& hooks) {
  const Run run(hooks);
  ORVANErenewerUI ui(hooks.console);
  (void)ui.open();  // without a working display the update still runs
  // Declared after ui, so it is destroyed first: its thread has ended before the list it reads
  // goes away.
  QNTvknSwWebthread web(unitName, kProduct, &ui);
  ui.setRefresh(kRunRefresh);
  QNFptinit("PT-Main");
  int result = 0;
  {
    QNTssThrowa thrower;
    try {
      runSteps(ui, web, thrower, archivePath, mode, run);
      if ((mode & kReboot) != 0) run.step(ui, "Update ok - Rebooting!");
    } catch (const QNTqkErrora& error) {
      // A failed run neither restarts the unit nor deletes the archive: mode 15 becomes 6, and the
      // tests below see the cleared bits.
      mode &= ~(kReboot | kRemoveArchive);
      ui.setStatus(failureText(error));
      result = error.code();
    }
  }
  if ((mode & kRemoveArchive) != 0 && QNTfileSystem().type(archivePath) == 1)
    (void)QNTfileSystem().remove(archivePath);  // a stale archive only takes room
  // Set before the final wait: an open page reloads every 2 s, so within these 4 s it can fetch
  // the last table together with the new interval.
  ui.setRefresh((mode & kReboot) != 0 ? kRebootRefresh : 0);
  run.wait(kEndWaitUs);
  // Joined only when the token went out, as otherwise the loop might never end; the destructor of
  // web then cancels the thread.
  if (web.terminator().sendToken(kLoopback) == 0) web.join();
  if ((mode & kReboot) != 0) {
    // The reboot bit is still set only after a run without error, so this code replaces a 0 and
    // hides no earlier failure.
    if (const int r = run.restart(); r != 0) {
      QNTastrs text;
      text << "Restart failed (" << r << ")";
      ui.setStatus(text);
      result = r;
    }
  }
  // Added to the caller's counter, so several runs can share one.
  if (hooks.displayUpdates != nullptr) *hooks.displayUpdates += ui.updates();
  return result;
}
