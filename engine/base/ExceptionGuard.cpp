#include "engine/base/ExceptionGuard.h"

#include "engine/base/Log.h"

namespace engine {

void logEscapedException(const char* where, const char* what) noexcept {
    try {
        log(LogSeverity::Error, "Exception stopped at %s: %s", where ? where : "", what ? what : "");
    } catch (...) {
        // Reporting must not throw from inside the guard itself.
    }
}

}  // namespace engine
