#pragma once

#include <exception>
#include <utility>

namespace engine {

// Writes the one line that reports an exception stopped at a boundary; `where` names it.
void logEscapedException(const char* where, const char* what) noexcept;

// The last guard where control leaves the engine or enters it from outside (entry points from
// Java, hand-off commands, scheduler callbacks): an exception that got this far is logged and
// the app goes on, with `fallback` as the result.
template <typename Result, typename Body>
Result guardBoundary(const char* where, Result fallback, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& e) {
        logEscapedException(where, e.what());
    } catch (...) {
        logEscapedException(where, "an exception of unknown type");
    }
    return fallback;
}

template <typename Body>
void guardBoundary(const char* where, Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (const std::exception& e) {
        logEscapedException(where, e.what());
    } catch (...) {
        logEscapedException(where, "an exception of unknown type");
    }
}

}  // namespace engine
