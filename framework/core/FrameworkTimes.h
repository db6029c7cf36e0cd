// FrameworkTimes: every fixed time-out and pause of the framework core in one table, so that tests
// run them in milliseconds. The defaults are the client's own; a test sets a faster table before
// the threads that read it start. Any thread reads a copy.
#pragma once

#include "platform/WinTypes.h"

struct FrameworkTimes {
    // A request waits its design time (CGameConnection::GetRequestTimeout, in seconds) times this.
    int requestMsPerSecond = 1000;
    // A request the player waits on says so in the wait dialog when its answer has not come within
    // this: the window stands still meanwhile.
    int answerNoticeMs = 1000;
    // The connect time-outs of the network library, in whole seconds as it takes them: the direct
    // connect and the proxy's, and the one it keeps after taking over a proxy's tunnel.
    int connectSeconds = 10;
    int attachSeconds = 5;
    DWORD greetingWaitMs = 10000;
    // Pauses before the client leaves: a failed connect, a refused version, a failed enter, the
    // server's closing text.
    int connectFailPauseMs = 2000;
    int versionFailPauseMs = 3000;
    int enterFailPauseMs = 2000;
    int closeTextPauseMs = 5000;
    // The pause after the lobby's start-up data could not be taken, before the window closes.
    int startupFailPauseMs = 2000;
    // The wait for the lobby's signature, the communication thread's stop, the status text of an
    // opened page.
    int signWaitMs = 6000;
    // How long a record sent to the lobby waits for the lobby to take it.
    int lobbySendMs = 5000;
    int commThreadStopMs = 1000;
    int webStatusMs = 15000;
    // How long the program that opens a page or a folder is watched: one that finds nothing to show
    // it with ends with a failure well within it.
    int openerWaitMs = 3000;

    // The table in force.
    static FrameworkTimes Current();
    static void Set(const FrameworkTimes& times);
};
