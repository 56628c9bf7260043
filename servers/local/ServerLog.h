#pragma once

namespace localserver {

// One line on standard error, stamped with the time; standard output carries only the READY line.
// Never pass an auth token in the arguments.
void serverLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace localserver
