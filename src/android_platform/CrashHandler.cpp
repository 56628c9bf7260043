#include "android_platform/CrashHandler.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

#include "android_platform/JavaCall.h"
#include "mflib/MFLog.h"

namespace {

constexpr int kCrashSignals[] = {SIGILL, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSTKFLT, SIGPIPE};
constexpr useconds_t kJavaSideGraceMicroseconds = 250;

struct sigaction gPreviousActions[NSIG];

void crashSignalEntry(int signal, siginfo_t* info, void* context);
void brokenPipeEntry(int signal, siginfo_t* info, void* context);

bool isOurs(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) &&
           (action.sa_sigaction == crashSignalEntry || action.sa_sigaction == brokenPipeEntry);
}

// Hands the signal to whoever had it before us. A handler function is called with what it
// asked for; with the default action the signal is raised again, so the process still ends
// the way it would have without us (the one-shot flag has restored the default already); an
// ignored signal is ignored again.
void chainToPreviousAction(int signal, siginfo_t* info, void* context) {
    const struct sigaction& previous = gPreviousActions[signal];
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction) previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler == SIG_IGN) {
        ::sigaction(signal, &previous, nullptr);
        return;
    }
    if (previous.sa_handler == SIG_DFL) {
        ::raise(signal);  // blocked until the handler returns, then the default action runs
        return;
    }
    previous.sa_handler(signal);
}

void handleCrashSignal(int signal, siginfo_t* info, void* context) {
    MFLog(kLogWarning, __FILE__, __LINE__, "%s signal=%d pid=%d tid=%d",
          "void android_sigaction(int, siginfo_t*, void*)", signal, static_cast<int>(::getpid()),
          static_cast<int>(::syscall(SYS_gettid)));
    JavaCall::callVoid("com/moorfield/tamarack/tamarack", "nativeCrashHandler", "()V", nullptr);
    ::usleep(kJavaSideGraceMicroseconds);
    chainToPreviousAction(signal, info, context);
}

// Installed with the signal information, so that a previous handler that wants it gets it.
void crashSignalEntry(int signal, siginfo_t* info, void* context) {
    handleCrashSignal(signal, info, context);
}

// A write to a connection the peer has closed or reset: the write itself fails with EPIPE
// and its caller handles that, so this is no crash and the process goes on, as it does under
// the JVM's own handler. Only a handler function from before is called; nothing is logged or
// recorded here, as it can come often and on any thread.
void brokenPipeEntry(int signal, siginfo_t* info, void* context) {
    const struct sigaction& previous = gPreviousActions[signal];
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction) previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
    }
}

struct sigaction actionFor(int signal) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    sigemptyset(&action.sa_mask);
    if (signal == SIGPIPE) {
        action.sa_sigaction = brokenPipeEntry;
        action.sa_flags = SA_SIGINFO;
    } else {
        action.sa_sigaction = crashSignalEntry;
        action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    }
    return action;
}

}  // namespace

void installCrashHandlers() {
    for (int signal : kCrashSignals) {
        struct sigaction current;
        if (::sigaction(signal, nullptr, &current) != 0) continue;
        // Installing twice must not make us our own previous handler.
        if (isOurs(current)) continue;
        const struct sigaction action = actionFor(signal);
        ::sigaction(signal, &action, &gPreviousActions[signal]);
    }
}

void android_sigaction(int signal) {
    if (signal <= 0 || signal >= NSIG) return;
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    info.si_signo = signal;
    info.si_code = SI_USER;
    handleCrashSignal(signal, &info, nullptr);
}

std::string androidGetCrashInformationAndClear() {
    return JavaCall::callString("com/moorfield/tamarack/JNIUtils", "androidGetCrashInformationAndClear",
                                "()Ljava/lang/String;",
                                "Method androidGetCrashInformationAndClear() does not exist in JNI", std::string());
}
