-- The histories of the last hands the player was dealt into, built from the server's messages
-- (the hand and table state, the player's pocket cards, the dealer's lines, shown hands and
-- winners) and kept across runs in one JSON file in the data directory. The file is written
-- whole to a temporary file that then takes its name, and read back with every member checked:
-- a damaged one is logged and kept under another name, never read in part.

local Model = require("lua.table_model")
local ChatLog = require("lua.chat_log")
local digits = require("lua.amounts").digits

local History = {}

History.FILE_NAME = "hand_history.json"
History.LIMIT = 20
History.MAX_LINES = 80
History.MAX_FILE_BYTES = 1024 * 1024

local FORMAT_VERSION = 1
local MAX_AMOUNT = 2 ^ 53
local MAX_ID_DIGITS = 20
local MAX_NAME_BYTES = 48
local MAX_POTS = 16

local log = require("lua.log").named("hand_history")

local hands = {}        -- newest first
local current = nil     -- the hand being played: { record, startChips, dirty, saved }
local model = Model.new()
local damagedFile = nil -- the file read at start when it could not be read; kept before a write

-- Checked readers of the stored file ------------------------------------------------------

local integerIn = require("lua.checked").integerIn

local function isAmount(value) return integerIn(value, 0, MAX_AMOUNT) ~= nil end
local function isResult(value) return integerIn(value, -MAX_AMOUNT, MAX_AMOUNT) ~= nil end
local function isName(value) return type(value) == "string" and #value <= MAX_NAME_BYTES end
local function isLine(value) return type(value) == "string" and #value <= ChatLog.MAX_TEXT_BYTES end
local function isCard(value) return type(value) == "string" and value:match("^[2-9TJQKA][cdhs]$") ~= nil end
local function isHandId(value)
    return type(value) == "string" and #value <= MAX_ID_DIGITS and value:match("^[1-9]%d*$") ~= nil
end

-- Whether `value` is a JSON array (an empty one decodes as an empty object) of at most `limit`
-- entries, each passing `check`.
local function isListOf(value, limit, check)
    if type(value) ~= "table" then return false end
    local count = 0
    for key in pairs(value) do
        if integerIn(key, 1, limit) == nil then return false end
        count = count + 1
    end
    if count ~= #value then return false end
    for _, entry in ipairs(value) do
        if not check(entry) then return false end
    end
    return true
end

local function optional(check)
    return function(value) return value == nil or check(value) end
end

local function isCardList(limit)
    return function(value) return isListOf(value, limit, isCard) end
end

local function isShown(value)
    return type(value) == "table" and isName(value.name) and isCardList(2)(value.cards)
end

local function isWinner(value)
    return type(value) == "table" and isName(value.name) and isAmount(value.amount) and optional(isLine)(value.text)
end

-- What a stored hand holds, member by member.
local RECORD_MEMBERS = {
    id = isHandId,
    table = optional(isName),
    small = optional(isAmount),
    big = optional(isAmount),
    cards = isCardList(2),
    board = isCardList(Model.BOARD_SIZE),
    pots = function(value) return isListOf(value, MAX_POTS, isAmount) end,
    lines = function(value) return isListOf(value, History.MAX_LINES, isLine) end,
    shown = function(value) return isListOf(value, Model.SEAT_COUNT, isShown) end,
    winners = function(value) return isListOf(value, Model.SEAT_COUNT, isWinner) end,
    result = optional(isResult),
}

-- Nil when the record is sound, else the member that is not.
local function flawOf(record)
    if type(record) ~= "table" then return "a hand that is not an object" end
    for key in pairs(record) do
        if RECORD_MEMBERS[key] == nil then return "an unknown member " .. tostring(key) end
    end
    for key, check in pairs(RECORD_MEMBERS) do
        if not check(record[key]) then return "member " .. key .. " of hand " .. tostring(record.id) end
    end
    return nil
end

-- The hands of a stored file's text, or nil and what is wrong with it.
function History.decode(text)
    if type(text) ~= "string" then return nil, "no text" end
    if #text > History.MAX_FILE_BYTES then return nil, "larger than " .. History.MAX_FILE_BYTES .. " bytes" end
    local ok, document = pcall(cjson.decode, text)
    if not ok then return nil, "not JSON" end
    if type(document) ~= "table" or document.version ~= FORMAT_VERSION then return nil, "not of format version 1" end
    if not isListOf(document.hands, History.LIMIT, function() return true end) then
        return nil, "no list of at most " .. History.LIMIT .. " hands"
    end
    for _, record in ipairs(document.hands) do
        local flaw = flawOf(record)
        if flaw then return nil, flaw end
    end
    return document.hands
end

-- The file ---------------------------------------------------------------------------------

function History.path()
    return FileUtils:getInstance():getWritablePath() .. History.FILE_NAME
end

local function readFile(path)
    local file = io.open(path, "rb")
    if file == nil then return nil end
    local text = file:read(History.MAX_FILE_BYTES + 1)
    file:close()
    return text or ""
end

-- Reads the stored hands; a missing file is an empty history, a damaged one is logged, left
-- where it is and the history starts empty.
function History.load()
    hands, current, model, damagedFile = {}, nil, Model.new(), nil
    local path = History.path()
    local text = readFile(path)
    if text == nil then
        log.info("no hands stored yet")
        return
    end
    local stored, why = History.decode(text)
    if stored == nil then
        damagedFile = path
        log.error(path .. " cannot be read (" .. why .. "); it is left as it is and the history starts empty")
        return
    end
    hands = stored
    log.info(#hands .. " hands read")
end

local function writeAtomically(path, text)
    local temporary = path .. ".tmp"
    local file, err = io.open(temporary, "wb")
    if file == nil then return false, tostring(err) end
    local written, writeErr = file:write(text)
    local closed = file:close()
    if not written or not closed then
        os.remove(temporary)
        return false, tostring(writeErr or "the file could not be closed")
    end
    local renamed, renameErr = os.rename(temporary, path)
    if not renamed then
        os.remove(temporary)
        return false, tostring(renameErr)
    end
    return true
end

-- A damaged file is never overwritten: it moves aside, once, before the first new write.
local function keepDamagedFile(path)
    if damagedFile == nil then return end
    local aside = path .. ".damaged"
    if os.rename(path, aside) then log.info("the unreadable history was kept as " .. aside) end
    damagedFile = nil
end

local function save()
    local path = History.path()
    local ok, text = pcall(cjson.encode, { version = FORMAT_VERSION, hands = hands })
    if not ok then
        log.error("the history could not be written: " .. tostring(text))
        return false
    end
    keepDamagedFile(path)
    local written, why = writeAtomically(path, text)
    if not written then
        log.error(path .. " could not be written: " .. why)
        return false
    end
    return true
end

-- Following the hands ----------------------------------------------------------------------

local cardTexts = Model.cardTexts

local function nameOfSeat(seat)
    local player = model.seats[seat]
    if player and player.name ~= "" then return player.name end
    return "Seat " .. (seat + 1)
end

local function store(record)
    for i = #hands, 1, -1 do
        if hands[i].id == record.id then table.remove(hands, i) end
    end
    table.insert(hands, 1, record)
    while #hands > History.LIMIT do table.remove(hands) end
    if save() then log.info("hand " .. record.id .. " saved (" .. #hands .. " hands kept)") end
end

-- A hand the player was dealt into is kept once it ends (again if lines came after).
local function saveCurrent()
    if current == nil or not current.dirty or #current.record.cards == 0 then return end
    current.dirty = false
    store(current.record)
end

local function startHand(handId)
    saveCurrent()
    local info = model.table or {}
    current = {
        dirty = false,
        record = {
            id = digits(handId), table = info.name, small = info.small, big = info.big,
            cards = {}, board = {}, pots = {}, lines = {}, shown = {}, winners = {},
        },
    }
end

local function followHand(handId)
    if handId ~= nil and (current == nil or current.record.id ~= digits(handId)) then startHand(handId) end
end

-- The chips the player had when the hand began: their stack, their bet in this round and what
-- they put into the pots before it.
local function chipsInHand(message, seat)
    local total = 0
    if type(message.pots) ~= "table" then return total end
    for i = 1, math.min(#message.pots, MAX_POTS) do
        local pot = message.pots[i]
        if type(pot) == "table" and type(pot.contributions) == "table" then
            for _, share in ipairs(pot.contributions) do
                if type(share) == "table" and share.seat == seat then
                    total = total + (integerIn(share.amount, 0, MAX_AMOUNT) or 0)
                end
            end
        end
    end
    return total
end

local function takeShowdown(record, me)
    record.winners, record.shown = {}, {}
    for _, winner in ipairs(model.winners) do
        record.winners[#record.winners + 1] = {
            name = nameOfSeat(winner.seat), amount = winner.amount, text = winner.text ~= "" and winner.text or nil,
        }
    end
    for seat, shown in pairs(model.shown) do
        if shown.handId == model.handId then
            record.shown[#record.shown + 1] = { name = nameOfSeat(seat), cards = cardTexts(shown.cards) }
        end
    end
    if current.startChips and me then record.result = me.stack - current.startChips end
end

-- The pots as the showdown gave them out, one per group of winners: the last street's bets
-- are in them, which the pots of the states before it do not yet hold.
local function potsAwarded(message)
    local pots = {}
    if type(message.winners) ~= "table" then return pots end
    for i = 1, math.min(#message.winners, MAX_POTS) do
        local group, total = message.winners[i], 0
        if type(group) == "table" and type(group.winners) == "table" then
            for _, share in ipairs(group.winners) do
                if type(share) == "table" then total = total + (integerIn(share.amount, 0, MAX_AMOUNT) or 0) end
            end
        end
        if total > 0 then pots[#pots + 1] = total end
    end
    return pots
end

local function onTableState(message)
    followHand(model.handId)
    if current == nil then return end
    local record, me = current.record, model.mySeat and model.seats[model.mySeat]
    if #model.board > 0 then record.board = cardTexts(model.board) end
    if #model.pots > 0 then record.pots = model.pots end
    local awarded = potsAwarded(message)
    if #awarded > 0 then record.pots = awarded end
    local own = model.ownCards
    if own and digits(own.handId) == record.id then record.cards = cardTexts(own.cards) end
    -- States after the showdown repeat it; what they add is kept when the next hand begins.
    if current.ended then return end
    local ended = #model.winners > 0
    if me and current.startChips == nil and not ended then
        current.startChips = me.stack + me.bet + chipsInHand(message, me.seat)
    end
    if me and current.startChips then record.result = me.stack - current.startChips end
    current.dirty = true
    if ended then
        current.ended = true
        takeShowdown(record, me)
        saveCurrent()
    end
end

local function onDealerLine(message)
    local text = ChatLog.cleanText(message.text, ChatLog.MAX_TEXT_BYTES)
    if text == nil then return end
    local begins = text:match("^Hand #(%d+) begins")
    if begins and #begins <= 15 then followHand(tonumber(begins)) end
    if current == nil then return end
    local lines = current.record.lines
    if #lines < History.MAX_LINES then lines[#lines + 1] = text end
    current.dirty = true
end

function History.onServerMessage(name, message)
    if type(message) ~= "table" then return end
    Model.apply(model, name, message)
    if name == "pb_table_state" then
        onTableState(message)
    elseif name == "pb_pocket_cards" and current and model.ownCards then
        if digits(model.ownCards.handId) == current.record.id then
            current.record.cards = cardTexts(model.ownCards.cards)
            current.dirty = true
        end
    elseif name == "pb_sc_dealer_chat" then
        onDealerLine(message)
    end
end

function History.setLocalPlayer(id)
    Model.setLocalPlayer(model, id)
end

-- The player left the table: the hand in play is kept as it stands.
function History.leaveTable()
    saveCurrent()
    current = nil
    model = Model.new()
end

-- The stored hands, newest first.
function History.hands()
    return hands
end

-- What a hand's row of the list says: "Hand #123 - won 40", "lost 12" or "even".
function History.summary(record)
    local result = record.result or 0
    local outcome = "even"
    if result > 0 then outcome = "won " .. digits(result) end
    if result < 0 then outcome = "lost " .. digits(-result) end
    return "Hand #" .. record.id .. " - " .. outcome
end

App.addListener(function(command, data)
    if command == "POKER_MESSAGE" and type(data) == "table" and type(data.name) == "string" then
        if data.name == "pb_table_state" then History.setLocalPlayer(tonumber(LuaBridge:getPlayerID())) end
        History.onServerMessage(data.name, data.message)
    elseif command == "table_left" then
        History.leaveTable()
    end
end)

-- Loaded again while the app runs: the hands and the hand in play stay.
function History.reload(old)
    if type(old.state) ~= "function" then return end
    hands, current, model, damagedFile = old.state()
end

function History.state()
    return hands, current, model, damagedFile
end

History.load()

return History
