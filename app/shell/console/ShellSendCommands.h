// The handlers of the shell's commands that only send: each builds one message in the
// link's transmit message and sends it to the core or, through it, to one process
// type, then prints its confirmation line. The shell never checks that the receiver
// acts on it, and a shell without a core sends nothing and says nothing about it.
// Wrong word counts and values out of range answer "Bad parameter" (2) and send nothing.
#pragma once

class QNTcommand;
class QNTcmdArgs;

namespace ShellSend {
using Handler = int(QNTcommand& shell, QNTcmdArgs& args);

// To the call engine.
Handler connect, call, disc, at, getcli, registerName, registerSteal, setstat, reggrp, grppwd,
    grpnm, delname, grplst, bgrp, buddy, getreg, cclog, regdef;
// To the core itself.
Handler c, d, popup, kill;
// To the audio engine.
Handler br, drop, codec, server, audio, chplay, decset, pldt, aec, boost, fileplay, ancsend, ppsend;
// To the front panel.
Handler clip, pic, buddyadd, led, simusb;
// To the hardware process.
Handler play, ppin, mw;
// To storage, the web process, the SIP agent and the external-control process.
Handler makedefs, reboot, sipreg, sipenable, rs232;
// In the shell itself.
Handler logmsg, sympush;
}  // namespace ShellSend
