// The shell's settings commands: system-variable updates (message 15) for the core or
// the audio engine, built with the lean variable classes; "eth" and "ntp" also read the
// variables back from the core. "renewer" sets the modes of the next software update,
// "routing" the network configurator's router mode.
#pragma once

class QNTcommand;
class QNTcmdArgs;

namespace ShellSettings {
using Handler = int(QNTcommand& shell, QNTcmdArgs& args);
Handler passwd, cloop, autoans, port, streamifc, aessr, tl, droprate, bufminmax, sipsrv, routing,
    eth, ntp, renewer;
}  // namespace ShellSettings
