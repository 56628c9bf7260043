#pragma once

#include <map>

#include "engine/base/RefPtr.h"

namespace engine {

// Timers for script functions on the director's scheduler: handler(dt) every `interval`
// seconds (every frame for 0), until the entry id it was given is unscheduled.
class ScriptScheduler {
public:
    // The entry's id (from 1, never reused); 0 for handler 0.
    static unsigned int scheduleScriptFunc(int handler, float interval, bool paused);
    static void unscheduleScriptEntry(unsigned int entryId);
    static std::size_t entryCount();

private:
    class Entry;
    static std::map<unsigned int, RefPtr<Entry>>& entries();
};

}  // namespace engine
