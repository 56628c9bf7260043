#pragma once

#include <functional>
#include <string>

namespace engine {

// The engine's own diagnostics. The program installs a sink to route them into its log;
// without one they go to standard error.
enum class LogSeverity { Error, Warning, Info };
using LogSink = std::function<void(LogSeverity, const std::string&)>;

void setLogSink(LogSink sink);
void log(LogSeverity severity, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace engine
