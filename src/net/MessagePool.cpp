/*
 * Recycles parsed protobuf messages by type: take hands out a spare or a new one, and giveBack
 * keeps it or deletes it. Both find their list through sparesOf, and spareBytes_ must rise and
 * fall with the recorded body sizes, since that total decides what is kept.
 */
#include "net/MessagePool.h"

MessagePool::~MessagePool() {
    for (TypeSpares& type : types_) {
        for (const Spare& spare : type.spares) delete spare.message;
    }
}

MessagePool::TypeSpares& MessagePool::sparesOf(const google::protobuf::Descriptor* type) {
    // A stream mostly repeats the type before, and few types ever arrive: a scan suffices.
    if (lastType_ < types_.size() && types_[lastType_].type == type) return types_[lastType_];
    // The loop counter is the cached index itself: on a miss it stops at the old size, the index
    // of the entry pushed next.
    for (lastType_ = 0; lastType_ < types_.size(); ++lastType_) {
        if (types_[lastType_].type == type) return types_[lastType_];
    }
    types_.push_back(TypeSpares{type, {}});
    return types_.back();
}

google::protobuf::Message* MessagePool::take(const google::protobuf::Message& prototype,
                                             const google::protobuf::Descriptor* type) {
    TypeSpares& spares = sparesOf(type);
    if (spares.spares.empty()) return prototype.New();
    const Spare spare = spares.spares.back();
    spares.spares.pop_back();
    spareBytes_ -= spare.bodySize;
    return spare.message;
}

void MessagePool::giveBack(google::protobuf::Message* message, const google::protobuf::Descriptor* type,
                           std::size_t bodySize) {
    if (!message) return;
    // A body of 9000 bytes is over the 8192 limit and is deleted.
    if (bodySize > kMaxPooledBodySize || spareBytes_ + bodySize > kMaxSpareBytes) {
        delete message;
        return;
    }
    TypeSpares& spares = sparesOf(type);
    if (spares.spares.size() >= kMaxSparePerType) {
        delete message;
        return;
    }
    spares.spares.push_back(Spare{message, bodySize});
    spareBytes_ += bodySize;
}

std::size_t MessagePool::spareCount() const {
    std::size_t count = 0;
    for (const TypeSpares& type : types_) count += type.spares.size();
    return count;
}
