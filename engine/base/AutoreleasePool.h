#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

// Holds one reference of every autoreleased object until the end of the frame.
class AutoreleasePool {
public:
    static AutoreleasePool& shared();

    void addObject(Ref* object);
    // Releases every held reference; objects autoreleased meanwhile are released too.
    void drain();
    bool contains(const Ref* object) const;
    std::size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
    std::vector<Ref*> draining_;
};

}  // namespace engine
