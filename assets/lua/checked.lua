-- Checked readers of outside input (the server's messages, stored files): each answers the value,
-- or nil when it is of the wrong kind or range, so no module converts an unchecked member.

local Checked = {}

-- A whole number within [low, high]; NaN, infinities and fractions are nil.
function Checked.integerIn(value, low, high)
    if type(value) ~= "number" or value ~= value or value % 1 ~= 0 then return nil end
    if value < low or value > high then return nil end
    return value
end

-- The text cut to at most `limit` bytes without splitting a UTF-8 sequence.
function Checked.cutUtf8(text, limit)
    if #text <= limit then return text end
    local cut = limit
    while cut > 0 and text:byte(cut + 1) >= 0x80 and text:byte(cut + 1) < 0xC0 do cut = cut - 1 end
    return text:sub(1, cut)
end

return Checked
