#pragma once

#include <cstdint>

#include "poker.pb.h"

namespace localserver {

// The action bits are the schema's own (action_type); this adds what the server makes of them.
namespace WireAction {
// The pre-action bits together: a player waiting for their turn may choose one of them.
constexpr uint32_t kPreActions = PRECHECK | PREFOLD | PRECHECKFOLD | PRECALL;
}  // namespace WireAction

}  // namespace localserver
