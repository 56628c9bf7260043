/*
 * Keeps the most recently constructed Application reachable through one shared pointer, and turns
 * the launch callback's answer into an exit status.
 */
#include "engine/platform/Application.h"

#include "engine/core/Director.h"

namespace engine {

namespace {
Application* sharedApplication = nullptr;
}

Application* Application::getInstance() {
    return sharedApplication;
}

Application::Application() {
    sharedApplication = this;
}

Application::~Application() {
    // An older instance going away must not clear the pointer a newer one has set.
    if (sharedApplication == this) sharedApplication = nullptr;
}

void Application::setAnimationInterval(double seconds) {
    Director::getInstance()->setAnimationInterval(seconds);
}

int Application::run() {
    return applicationDidFinishLaunching() ? 0 : 1;
}

}  // namespace engine
