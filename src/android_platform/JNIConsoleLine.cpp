#include "android_platform/JNIConsoleLine.h"

#include <utility>

#include "android_platform/JavaCall.h"
#include "engine/lua/LuaConsole.h"
#include "engine/lua/LuaEngine.h"

namespace {

// One console for the process: a chunk typed over several lines is kept between commands.
engine::LuaConsole& console() {
    static engine::LuaConsole instance;
    return instance;
}

void show(const std::string& text) {
    JavaCall::callVoid("com/moorfield/tamarack/ScriptConsole", "show", "(Ljava/lang/String;)V",
                       "Method ScriptConsole.show() does not exist in JNI", text);
}

}  // namespace

JNIConsoleLine::JNIConsoleLine(std::string line) : line_(std::move(line)) {}

void JNIConsoleLine::execute(float) {
    // Handed to the frame's pool before the work: work that throws still lets the command go.
    autorelease();
    engine::LuaEngine* engine = engine::LuaEngine::existingDefaultEngine();
    if (!engine) {
        show("error: the scripts have not started yet; try again in a moment");
        return;
    }
    const engine::LuaConsole::Answer answer = console().feedLine(*engine->getLuaStack(), line_);
    if (!answer.text.empty()) show(answer.text);
}
