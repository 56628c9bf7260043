#pragma once

#include <cstddef>
#include <vector>

#include <google/protobuf/message.h>

#include "engine/base/Ref.h"

// Spare received messages, by type, for the receiver to parse the next frames into. A busy
// stream then reuses the memory of the messages it has already delivered (their strings and
// repeated fields keep their allocations) instead of allocating and freeing every message
// anew. Held by the receiver and by each session message that holds a message taken from it,
// so a pool outlives its last message. Engine thread only.
class MessagePool : public engine::Ref {
public:
    // Spare messages of one type at most; a read of the stream rarely holds more.
    static constexpr std::size_t kMaxSparePerType = 2048;
    // Bodies larger than this are not kept: a rare big message would pin its memory.
    static constexpr std::size_t kMaxPooledBodySize = 8 * 1024;
    // Wire bytes of all spare messages together, a bound on the memory the pool keeps.
    static constexpr std::size_t kMaxSpareBytes = 2 * 1024 * 1024;

    MessagePool() = default;
    ~MessagePool() override;

    // A message of the prototype's type (passed along, since asking a message for it costs a
    // lock-free but not free look-up), owned by the caller until it is given back. A reused
    // one still holds its old content: parsing clears it.
    google::protobuf::Message* take(const google::protobuf::Message& prototype,
                                    const google::protobuf::Descriptor* type);
    // Takes the message of that type back, with the size of the body last parsed into it; a
    // message the pool does not keep is deleted.
    void giveBack(google::protobuf::Message* message, const google::protobuf::Descriptor* type, std::size_t bodySize);

    std::size_t spareCount() const;

private:
    struct Spare {
        google::protobuf::Message* message;
        std::size_t bodySize;
    };
    struct TypeSpares {
        const google::protobuf::Descriptor* type;
        std::vector<Spare> spares;
    };

    TypeSpares& sparesOf(const google::protobuf::Descriptor* type);

    std::vector<TypeSpares> types_;
    std::size_t lastType_ = 0;
    std::size_t spareBytes_ = 0;
};
