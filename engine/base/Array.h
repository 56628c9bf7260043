#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// An ordered array of engine objects; it retains what it holds.
class Array : public Ref {
public:
    static Array* create();  // autoreleased
    static Array* createWithCapacity(std::size_t capacity);
    ~Array() override;

    std::size_t count() const { return objects_.size(); }
    Ref* objectAtIndex(std::size_t index) const;  // null when out of range
    Ref* lastObject() const;
    bool containsObject(const Ref* object) const;
    // Index of the first occurrence, or npos.
    std::size_t indexOfObject(const Ref* object) const;

    void addObject(Ref* object);
    void insertObject(Ref* object, std::size_t index);
    void removeObjectAtIndex(std::size_t index);
    // Removes the first occurrence.
    void removeObject(Ref* object);
    void removeAllObjects();

    std::vector<Ref*>::const_iterator begin() const { return objects_.begin(); }
    std::vector<Ref*>::const_iterator end() const { return objects_.end(); }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    std::vector<Ref*> objects_;
};

}  // namespace engine
