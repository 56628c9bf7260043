#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include <tolua++.h>

// The text conversion of the generated bindings (see ToluaArgumentConversions.lua): the
// argument's text, a number's text form, `def` when the argument is missing, and the empty
// text for anything else, so no binding hands native code a null text.
const char* tamarack_tolua_totext(lua_State* state, int index, const char* def);

// The exception barrier every generated binding passes: runs `function`, and turns a C++
// exception escaping it into a Lua error "C++ exception in function '<name>': <what>", raised
// once the exception is gone, so no exception crosses into Lua.
int tamarack_tolua_guarded(lua_State* state, lua_CFunction function, const char* name);

// The numeric conversion of the generated bindings: the number truncated toward zero and held
// within the range of a signed integer type, and of the narrow unsigned ones (a colour channel
// or an opacity of 300 is 255, of -1 is 0); unsigned int and wider wrap as the C conversion of
// an in-range negative number does (-1 is the type's highest value, so an index or id of -1
// names nothing); NaN is 0. A plain cast of an out-of-range double would be undefined.
template <typename T>
T tamarack_tolua_tonumber(lua_State* state, int index, lua_Number def) {
    const lua_Number number = tolua_tonumber(state, index, def);
    if constexpr (std::is_integral_v<T>) {
        if (std::isnan(number)) return 0;
        constexpr bool heldAtItsEnds = std::is_signed_v<T> || sizeof(T) < sizeof(unsigned int);
        using Wide = std::conditional_t<heldAtItsEnds, T, std::int64_t>;
        const auto lowest = static_cast<lua_Number>(std::numeric_limits<Wide>::min());
        const auto highest = static_cast<lua_Number>(std::numeric_limits<Wide>::max());
        if (number <= lowest) return static_cast<T>(std::numeric_limits<Wide>::min());
        if (number >= highest) return static_cast<T>(std::numeric_limits<Wide>::max());
        return static_cast<T>(static_cast<Wide>(number));
    } else {
        const auto highest = static_cast<lua_Number>(std::numeric_limits<T>::max());
        if (number > highest) return std::numeric_limits<T>::max();
        if (number < -highest) return std::numeric_limits<T>::lowest();
        return static_cast<T>(number);
    }
}
