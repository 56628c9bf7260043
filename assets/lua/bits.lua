-- Bit tests on the protocol's flag words (allowed_actions and the like), which arrive as JSON
-- numbers: Lua 5.1 has no bit operators.

local Bits = {}

-- Whether the flag word has the single bit `bit` set; false for anything but a number.
function Bits.has(value, bit)
    return type(value) == "number" and math.floor(value / bit) % 2 == 1
end

-- Whether the flag word has any of the given single bits set.
function Bits.hasAny(value, ...)
    for i = 1, select("#", ...) do
        if Bits.has(value, select(i, ...)) then return true end
    end
    return false
end

return Bits
