#pragma once

#include <string>

// Handlers for the fatal signals: each logs one line, lets the Java side record the crash and
// passes the signal on to the handler that was installed before.
void installCrashHandlers();
void android_sigaction(int signal);
// The crash text the Java side recorded (empty when none); the Java side clears it.
std::string androidGetCrashInformationAndClear();
