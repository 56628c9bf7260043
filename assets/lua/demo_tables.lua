-- The tables the demo lobby offers: the local game server opens a table for any of these ids
-- when a player asks for a seat at it.

local TABLE_COUNT = 36
local STAKES = { "1/2", "2/4", "5/10", "10/20", "25/50", "50/100", "100/200", "200/400", "500/1K", "1K/2K" }
local SEATS = 9

local tables = {}
for id = 1, TABLE_COUNT do
    tables[id] = {
        id = id,
        name = "Table " .. id,
        stakes = STAKES[(id - 1) % #STAKES + 1],
        seats = SEATS,
    }
end

return { tables = tables, stakes = STAKES }
