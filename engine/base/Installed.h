#pragma once

namespace engine {

// The one instance of an interface that an upper layer installs at start, so that a lower layer
// reaches it without including the layer that implements it. Null until installed; engine
// thread only. An interface derives from it: `class Sink : public engine::Installed<Sink>`.
template <typename Interface>
class Installed {
public:
    static Interface* installed() { return current_; }
    static void install(Interface* instance) { current_ = instance; }

protected:
    ~Installed() = default;

private:
    static inline Interface* current_ = nullptr;
};

}  // namespace engine
