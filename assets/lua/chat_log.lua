-- The lines of the table's chat, players' and the dealer's, as the server sends them: each read
-- with its members checked and its text bounded, the newest last, at most LIMIT kept. Nothing
-- here draws; the chat panel shows what it keeps.

local ChatLog = {}

ChatLog.LIMIT = 100
ChatLog.MAX_TEXT_BYTES = 200
ChatLog.MAX_NAME_BYTES = 32
ChatLog.PLAYER = "player"
ChatLog.DEALER = "dealer"

-- Which lines each filter of the panel shows.
ChatLog.FILTERS = { all = true, chat = ChatLog.PLAYER, dealer = ChatLog.DEALER }

local MAX_ID = 2 ^ 53
local MAX_SEAT = 8

local Checked = require("lua.checked")
local integerIn = Checked.integerIn

-- One line of text: control characters (line feeds among them) become spaces, the ends are
-- trimmed and the rest cut to `limit` bytes without splitting a UTF-8 sequence. Nil when
-- nothing is left.
function ChatLog.cleanText(value, limit)
    if type(value) ~= "string" then return nil end
    local text = Checked.cutUtf8(value:gsub("[%z\1-\31\127]", " "):match("^%s*(.-)%s*$"), limit)
    if text == "" then return nil end
    return text
end

function ChatLog.new()
    return { lines = {}, tableId = nil }
end

-- The name a player's line goes under: the name the server gave, else the name seated under
-- that player id, else the seat (counted from 1, as the player counts them).
local function speakerOf(message, namesById)
    local name = ChatLog.cleanText(message.player_name, ChatLog.MAX_NAME_BYTES)
    if name then return name end
    local id = integerIn(message.player_id, 1, MAX_ID)
    if id and namesById and type(namesById[id]) == "string" and namesById[id] ~= "" then
        return ChatLog.cleanText(namesById[id], ChatLog.MAX_NAME_BYTES)
    end
    local seat = integerIn(message.seat, 0, MAX_SEAT)
    if seat then return "Seat " .. (seat + 1) end
    return "Someone"
end

-- A pb_sc_chat as a line ({kind, name, text}), or nil when it carries no text.
function ChatLog.playerLine(message, namesById)
    if type(message) ~= "table" then return nil end
    local text = ChatLog.cleanText(message.text, ChatLog.MAX_TEXT_BYTES)
    if text == nil then return nil end
    return { kind = ChatLog.PLAYER, name = speakerOf(message, namesById), text = text }
end

-- A pb_sc_dealer_chat as a line, or nil when it carries no text.
function ChatLog.dealerLine(message)
    if type(message) ~= "table" then return nil end
    local text = ChatLog.cleanText(message.text, ChatLog.MAX_TEXT_BYTES)
    if text == nil then return nil end
    return { kind = ChatLog.DEALER, name = "Dealer", text = text }
end

-- Whether a message of another table than the one followed should be left out.
function ChatLog.isOtherTable(log, message)
    local id = integerIn(message.table_id, 0, MAX_ID)
    return log.tableId ~= nil and id ~= nil and id ~= log.tableId
end

-- The lines of one table: those of the table before go when another one's state comes.
function ChatLog.followTable(log, tableId)
    local id = integerIn(tableId, 0, MAX_ID)
    if id == nil or id == log.tableId then return end
    if log.tableId ~= nil then log.lines = {} end
    log.tableId = id
end

function ChatLog.add(log, line)
    local lines = log.lines
    lines[#lines + 1] = line
    while #lines > ChatLog.LIMIT do table.remove(lines, 1) end
end

function ChatLog.clear(log)
    log.lines = {}
    log.tableId = nil
end

-- The kept lines a filter ("all", "chat" or "dealer") shows, oldest first.
function ChatLog.linesFor(log, filter)
    local kind = ChatLog.FILTERS[filter] or true
    if kind == true then return log.lines end
    local out = {}
    for _, line in ipairs(log.lines) do
        if line.kind == kind then out[#out + 1] = line end
    end
    return out
end

-- How a line reads on the panel and in the log.
function ChatLog.textOf(line)
    return line.name .. ": " .. line.text
end

return ChatLog
