/*
 * Records posted from any thread pile up in one vector under a mutex, and list copies them out as
 * JSON from a given index on, so a reader can poll for what is new.
 */
#include "EventCollector.h"

namespace localserver {

void EventCollector::add(Record record) {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.push_back(std::move(record));
}

size_t EventCollector::count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_.size();
}

Json::Value EventCollector::list(size_t from) const {
    std::lock_guard<std::mutex> lock(mutex_);
    Json::Value result(Json::arrayValue);
    // An index at or past the end gives an empty array.
    for (size_t i = from; i < records_.size(); ++i) {
        Json::Value entry(Json::objectValue);
        for (const auto& [key, value] : records_[i]) {
            entry[key] = value;
        }
        result.append(entry);
    }
    return result;
}

}  // namespace localserver
