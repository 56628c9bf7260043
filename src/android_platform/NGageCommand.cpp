/*
 * Turns each command into a heap object that waits in the scheduler, then passes its text to Java
 * and autoreleases itself.
 */
#include "android_platform/NGageCommand.h"

#include "android_platform/DelayedCall.h"
#include "android_platform/JavaCall.h"

void NGageCommand::schedule(const std::string& command) {
    auto* ngage = new NGageCommand();
    // Copied, because the caller's string may be gone when execute runs.
    ngage->command_ = command;
    scheduleAfterDelay(schedule_selector(NGageCommand::execute), ngage, kDelaySeconds);
}

void NGageCommand::execute(float) {
    JavaCall::callVoid("com/moorfield/tamarack/JNIUtils", "androidNGageCommand", "(Ljava/lang/String;)V",
                       "Method androidNGageCommand() does not exist in JNI", command_);
    autorelease();
}

void androidNGageCommand(const std::string& command) {
    NGageCommand::schedule(command);
}
