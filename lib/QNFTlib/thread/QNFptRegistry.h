// The process-wide thread registry: which QNTpthreadBase stands for the calling
// thread. The main thread joins it with QNFptinit, threads started through
// QNTpthreadBase join it themselves. Not a list of all threads.
#pragma once

class QNTpthreadBase;

// Registers the calling (main) thread as the main task; later calls change nothing.
QNTpthreadBase* QNFptinit(const char* name);
// The main task, null before QNFptinit (with mustExist the process ends instead).
QNTpthreadBase* QNFptmain(bool mustExist);
// The calling thread's object, null for an unknown thread (with mustExist the
// process ends instead).
QNTpthreadBase* QNFptcurrent(bool mustExist);
const char* QNFptcurrentName(const char* fallback);

// For the thread classes: the next name numbers and the per-thread registration.
int QNFptnextThreadNumber();
int QNFptnextMutexNumber();
bool QNFptisInitialised();
void QNFptsetCurrent(QNTpthreadBase* object);
QNTpthreadBase* QNFptmainObject();
