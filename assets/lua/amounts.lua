-- Chip amounts as the player reads them on every screen: whole numbers with thousands
-- separators ("12,500"). Amounts arrive as JSON numbers (doubles), so they are written without
-- an exponent; anything that is not a number reads as 0.

local Amounts = {}

function Amounts.text(value)
    if type(value) ~= "number" or value ~= value then value = 0 end
    local digits = string.format("%.0f", math.abs(value))
    local grouped = digits:reverse():gsub("(%d%d%d)", "%1,"):reverse():gsub("^,", "")
    if value <= -1 then return "-" .. grouped end
    return grouped
end

-- The same amount for the wire and the log: plain digits, no separators.
function Amounts.digits(value)
    if type(value) ~= "number" or value ~= value then value = 0 end
    return string.format("%.0f", value)
end

return Amounts
