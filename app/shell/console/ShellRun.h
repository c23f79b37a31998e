// The run of the shell: banner, core link, console, then one -cmd line or the
// interactive loop until "exit", the end of input or the core's close.
#pragma once

class MyApplication;

// The exit status (0).
int runShell(const MyApplication& app);
