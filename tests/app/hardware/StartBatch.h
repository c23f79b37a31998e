// What the hardware process sends the routing daemon right after it connected: the
// start batch, as the tests of the routing client expect it byte for byte.
#pragma once

namespace hwtest {

inline constexpr const char* kStartBatch =
    "BEGIN\n"
    "SRC 1 PSNM:\"\" RTPE:0 RTPA:\"0.0.0.0\" NCHN:2 INGN:0 SHAB:0 RTPP:240\n"
    "DST 1 NAME:\"\" INGN:0 ADDR:\"0.0.0.0\" NCHN:2\n"
    "VER\n"
    "ADD GPI\n"
    "ADD GPO\n"
    "CFG GPO\n"
    "CFG GPO 1 SRCA:\"0.0.0.0/0\"\n"
    "CFG GPO 2 SRCA:\"0.0.0.0/0\"\n"
    "SAVE\n"
    "SRC\n"
    "DST\n"
    "EXE\n";

}  // namespace hwtest
