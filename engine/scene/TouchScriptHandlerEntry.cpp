/*
 * Ties the life of a script touch handler to a reference-counted entry: create() returns it
 * autoreleased and the destructor releases the handler id, so each id should belong to one entry.
 */
#include "engine/scene/TouchScriptHandlerEntry.h"

#include "engine/lua/EngineBindings.h"

namespace engine {

TouchScriptHandlerEntry* TouchScriptHandlerEntry::create(int handler, bool isMultiTouches, int priority,
                                                         bool swallowsTouches) {
    auto* entry = new TouchScriptHandlerEntry(handler, isMultiTouches, priority, swallowsTouches);
    return static_cast<TouchScriptHandlerEntry*>(entry->autorelease());
}

TouchScriptHandlerEntry::~TouchScriptHandlerEntry() {
    EngineBindings::releaseHandler(handler_);
}

}  // namespace engine
