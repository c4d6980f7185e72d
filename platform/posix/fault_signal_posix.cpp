// SIGFPE through POSIX's sigaction: the system names the kind of fault in si_code.
#include "fault_signal_posix.h"

#include <csignal>
#include <signal.h>

#include "../internal/fault_report.h"
#include "stop_signal_posix.h"

namespace {

const char* fault_kind(int code)
{
    switch (code) {
    case FPE_FLTINV: return platform_fault_kind(true, false, false);
    case FPE_FLTDIV: return platform_fault_kind(false, true, false);
    case FPE_FLTOVF: return platform_fault_kind(false, false, true);
    case FPE_FLTUND: return "underflow";
    case FPE_FLTRES: return "inexact result";
    case FPE_INTDIV: return "integer division by zero";
    case FPE_INTOVF: return "integer overflow";
    default: return "unidentified";
    }
}

// The kernel hands a handler a freshly initialised FPU, with the faulting state saved in
// the signal frame, so the report's own code cannot trap again.
void on_fault(int signal_number, siginfo_t* info, void*)
{
    // No arithmetic raised a SIGFPE whose code is SI_USER, SI_QUEUE, SI_TKILL or another
    // of the codes at or below zero: kill, sigqueue or raise sent it. It says nothing of
    // this machine's arithmetic, so it is a request to stop like SIGTERM.
    if (info->si_code <= 0) {
        stop_signal_request(signal_number);
        return;
    }
    platform_fault_report(fault_kind(info->si_code));
}

}  // namespace

void install_fault_signal_posix()
{
    struct sigaction action = {};
    action.sa_sigaction = on_fault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, nullptr);
    // A fault raised while SIGFPE is blocked (a parent can hand its blocked mask down)
    // is not held back: the kernel puts the default action in place and kills the
    // process, with no report and the buffered output lost.
    sigset_t fault;
    sigemptyset(&fault);
    sigaddset(&fault, SIGFPE);
    sigprocmask(SIG_UNBLOCK, &fault, nullptr);
}
