/*
 * Stores retained objects in two separate maps, one per key type, so integer 5 and string "5" are
 * different keys. The setters and removers go through shared templates that keep one rule: each
 * entry owns exactly one reference, taken on insertion and given up on replacement or removal.
 */
#include "engine/base/Dictionary.h"

#include "engine/base/String.h"

namespace engine {

namespace {

template <typename Map, typename Key>
void replaceValue(Map& map, const Key& key, Ref* object) {
    // A null object is ignored and leaves an existing value in place; it does not remove the key.
    if (!object) return;
    // Retained before the old value is released, because both may be the same object: a count of 1
    // goes to 2 and back to 1, never to 0.
    object->retain();
    auto [it, inserted] = map.emplace(key, object);
    if (!inserted) {
        Ref* old = it->second;
        it->second = object;
        old->release();
    }
}

template <typename Map, typename Key>
void eraseValue(Map& map, const Key& key) {
    auto it = map.find(key);
    if (it == map.end()) return;
    Ref* old = it->second;
    // The entry goes before the release, which may run a destructor that looks into this
    // dictionary again.
    map.erase(it);
    old->release();
}

template <typename Map, typename Key>
Ref* findValue(const Map& map, const Key& key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

}  // namespace

Dictionary* Dictionary::create() {
    auto* dictionary = new Dictionary();
    dictionary->autorelease();
    return dictionary;
}

Dictionary::~Dictionary() {
    removeAllObjects();
}

Ref* Dictionary::objectForKey(std::string_view key) const {
    return findValue(stringKeyed_, key);
}
Ref* Dictionary::objectForKey(std::int64_t key) const {
    return findValue(intKeyed_, key);
}
void Dictionary::setObject(Ref* object, const std::string& key) {
    replaceValue(stringKeyed_, key, object);
}
void Dictionary::setObject(Ref* object, std::int64_t key) {
    replaceValue(intKeyed_, key, object);
}
void Dictionary::removeObjectForKey(const std::string& key) {
    eraseValue(stringKeyed_, key);
}
void Dictionary::removeObjectForKey(std::int64_t key) {
    eraseValue(intKeyed_, key);
}

void Dictionary::removeAllObjects() {
    std::map<std::string, Ref*, std::less<>> strings;
    std::map<std::int64_t, Ref*> ints;
    // Swapped out first, so destructors run by the releases below find an empty dictionary, not
    // dangling values.
    strings.swap(stringKeyed_);
    ints.swap(intKeyed_);
    for (auto& entry : strings) entry.second->release();
    for (auto& entry : ints) entry.second->release();
}

std::vector<std::string> Dictionary::allStringKeys() const {
    std::vector<std::string> keys;
    keys.reserve(stringKeyed_.size());
    for (const auto& entry : stringKeyed_) keys.push_back(entry.first);
    return keys;
}

std::vector<std::int64_t> Dictionary::allIntKeys() const {
    std::vector<std::int64_t> keys;
    keys.reserve(intKeyed_.size());
    for (const auto& entry : intKeyed_) keys.push_back(entry.first);
    return keys;
}

std::string Dictionary::stringForKey(const std::string& key) const {
    // The cast gives null both for an absent key and for a value of another type.
    const auto* string = dynamic_cast<const String*>(objectForKey(key));
    return string ? string->str() : std::string();
}

}  // namespace engine
