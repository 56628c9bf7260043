/*
 * Builds entries that tie a script function to its touch options and hands them out autoreleased,
 * so a caller that keeps one must retain it.
 */
#include "engine/scene/TouchScriptHandlerEntry.h"

namespace engine {

TouchScriptHandlerEntry* TouchScriptHandlerEntry::create(int handler, bool isMultiTouches, int priority,
                                                         bool swallowsTouches) {
    auto* entry = new TouchScriptHandlerEntry(handler, isMultiTouches, priority, swallowsTouches);
    return static_cast<TouchScriptHandlerEntry*>(entry->autorelease());
}

TouchScriptHandlerEntry::~TouchScriptHandlerEntry() = default;

}  // namespace engine
