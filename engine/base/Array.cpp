/*
 * Keeps a vector of retained pointers in which each slot owns one reference, so an object added
 * twice is retained twice. Null is never stored. Lookups return borrowed pointers, which the
 * caller must retain to keep beyond the array's own hold.
 */
#include "engine/base/Array.h"

#include <algorithm>

namespace engine {

Array* Array::create() {
    auto* array = new Array();
    array->autorelease();
    return array;
}

Array* Array::createWithCapacity(std::size_t capacity) {
    Array* array = create();
    array->objects_.reserve(capacity);
    return array;
}

Array::~Array() {
    removeAllObjects();
}

Ref* Array::objectAtIndex(std::size_t index) const {
    return index < objects_.size() ? objects_[index] : nullptr;
}

Ref* Array::lastObject() const {
    return objects_.empty() ? nullptr : objects_.back();
}

bool Array::containsObject(const Ref* object) const {
    return indexOfObject(object) != npos;
}

std::size_t Array::indexOfObject(const Ref* object) const {
    auto it = std::find(objects_.begin(), objects_.end(), object);
    return it == objects_.end() ? npos : static_cast<std::size_t>(it - objects_.begin());
}

void Array::addObject(Ref* object) {
    if (!object) return;
    object->retain();
    objects_.push_back(object);
}

void Array::insertObject(Ref* object, std::size_t index) {
    if (!object) return;
    object->retain();
    // An index past the end appends: index 9 with three objects inserts at 3.
    objects_.insert(objects_.begin() + static_cast<std::ptrdiff_t>(std::min(index, objects_.size())), object);
}

void Array::removeObjectAtIndex(std::size_t index) {
    if (index >= objects_.size()) return;
    Ref* object = objects_[index];
    objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(index));
    // Released after the erase, because this may run a destructor that looks at the array again.
    object->release();
}

void Array::removeObject(Ref* object) {
    // An absent object gives npos, which the range check there turns into no change.
    removeObjectAtIndex(indexOfObject(object));
}

void Array::removeAllObjects() {
    std::vector<Ref*> objects;
    objects.swap(objects_);
    for (Ref* object : objects) object->release();
}

}  // namespace engine
