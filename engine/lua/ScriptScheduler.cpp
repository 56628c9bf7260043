#include "engine/lua/ScriptScheduler.h"

#include "engine/core/Director.h"
#include "engine/lua/EngineBindings.h"
#include "engine/lua/ScriptFunction.h"

namespace engine {

// The scheduler's target for one script timer.
class ScriptScheduler::Entry : public Ref {
public:
    explicit Entry(int handler) : handler_(handler) {}
    void tick(float dt) { EngineBindings::callUpdateHandler(handler_.handler(), dt); }

private:
    ScriptFunction handler_;
};

std::map<unsigned int, RefPtr<ScriptScheduler::Entry>>& ScriptScheduler::entries() {
    static auto* live = new std::map<unsigned int, RefPtr<Entry>>();
    return *live;
}

unsigned int ScriptScheduler::scheduleScriptFunc(int handler, float interval, bool paused) {
    static unsigned int nextId = 0;
    if (handler <= 0) return 0;
    auto entry = RefPtr<Entry>::adopt(new Entry(handler));
    const unsigned int id = ++nextId;
    entries()[id] = entry;
    Director::getInstance()->getScheduler()->schedule(schedule_selector(Entry::tick), entry.get(), interval, paused);
    return id;
}

void ScriptScheduler::unscheduleScriptEntry(unsigned int entryId) {
    const auto it = entries().find(entryId);
    if (it == entries().end()) return;
    // Unscheduling from inside the entry's own call is allowed: the map's reference keeps it
    // alive until the scheduler has let go of it.
    RefPtr<Entry> entry = it->second;
    entries().erase(it);
    Director::getInstance()->getScheduler()->unschedule(schedule_selector(Entry::tick), entry.get());
}

std::size_t ScriptScheduler::entryCount() {
    return entries().size();
}

}  // namespace engine
