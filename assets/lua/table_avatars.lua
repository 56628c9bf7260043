-- The players' avatars around the demo table: one portrait per occupied seat, with the
-- player's name below it. Avatars come from the avatar manager, which shows a shipped avatar of
-- the same gender (or nothing) until the player's own has been downloaded.

local LOG_INFO = 6
local LOG_ERROR = 3

local STORE_DOCUMENT = "flump/avatar_store.json"
local SEAT_COUNT = 9
local TABLE_CENTRE_X, TABLE_CENTRE_Y = 0.5, 0.42  -- fractions of the window, as the table itself
local SEAT_RADIUS_X, SEAT_RADIUS_Y = 0.42, 0.33
local BUTTON_GAP = math.rad(30)                   -- no seat in front of the button below the table
local AVATAR_SCALE = 1.25
local NAME_FONT, NAME_SIZE = "Arial", 16
local NAME_COLOUR = Color3B(236, 236, 228)
local AVATAR_Z = 5

local Avatars = { seats = {}, loaded = 0, failed = 0 }
TableAvatars = Avatars

local function log(level, text)
    LuaBridge:log(level, "table_avatars: " .. text)
end

local function manager()
    return AvatarManager:sharedManager()
end

local storeGiven = false
local function giveStoreDocument()
    if storeGiven then return end
    storeGiven = true
    local document = LuaBridge:getResourceFileAsString(STORE_DOCUMENT)
    if document == nil or document == "" then
        log(LOG_ERROR, STORE_DOCUMENT .. " is missing; fallbacks ignore gender")
        return
    end
    manager():updateStoreData(document)
end

local function seatPosition(seat, win)
    -- Seat 0 just left of the button, the others clockwise round the table.
    local step = (2 * math.pi - 2 * BUTTON_GAP) / (SEAT_COUNT - 1)
    local angle = -math.pi / 2 - BUTTON_GAP - seat * step
    return win.width * (TABLE_CENTRE_X + SEAT_RADIUS_X * math.cos(angle)),
        win.height * (TABLE_CENTRE_Y + SEAT_RADIUS_Y * math.sin(angle))
end

local function layer()
    local screen = FirstScreen
    if screen == nil or screen.scene == nil then return nil end
    if Avatars.layer == nil then
        Avatars.layer = Layer:create()
        screen.scene:addChild(Avatars.layer, AVATAR_Z)
    end
    return Avatars.layer
end

local function removeSeat(seat)
    local shown = Avatars.seats[seat]
    if shown == nil then return end
    shown.node:removeFromParentAndCleanup(true)
    Avatars.seats[seat] = nil
end

local function onAvatarResult(avatarId)
    return function(text)
        local ok, answer = pcall(cjson.decode, text)
        if ok and type(answer) == "table" and answer.result == "success" then
            Avatars.loaded = Avatars.loaded + 1
            log(LOG_INFO, "avatar " .. avatarId .. " shown")
        else
            Avatars.failed = Avatars.failed + 1
            log(LOG_ERROR, "avatar " .. avatarId .. " could not be downloaded; its fallback stays")
        end
    end
end

local function showSeat(seat, player, win)
    local avatarId = tonumber(player.avatar)
    if avatarId == nil then return end
    local shown = Avatars.seats[seat]
    if shown and shown.avatarId == avatarId then return end
    removeSeat(seat)
    local parent = layer()
    if parent == nil then return end
    local sprite = manager():loadAvatar(avatarId, "Avatar" .. avatarId .. "_head", true, false,
        onAvatarResult(avatarId))
    if sprite == nil then
        log(LOG_ERROR, "no sprite for avatar " .. avatarId)
        return
    end
    local node = Node:create()
    local x, y = seatPosition(seat, win)
    node:setPosition(x, y)
    sprite:setScale(AVATAR_SCALE)
    node:addChild(sprite)
    local name = LabelTTF:create(tostring(player.name or ""), NAME_FONT, NAME_SIZE)
    name:setColor(NAME_COLOUR)
    name:setPosition(0, -48)
    node:addChild(name)
    parent:addChild(node)
    Avatars.seats[seat] = { avatarId = avatarId, node = node, sprite = sprite }
    log(LOG_INFO, "seat " .. seat .. ": avatar " .. avatarId .. (manager():avatarReady(avatarId) and "" or " (downloading)"))
end

local function onTableState(state)
    giveStoreDocument()
    local win = Director:getInstance():getWinSize()
    local occupied = {}
    for _, player in ipairs(state.players or {}) do
        local seat = tonumber(player.seat)
        if seat and seat >= 0 and seat < SEAT_COUNT then
            occupied[seat] = true
            showSeat(seat, player, win)
        end
    end
    for seat in pairs(Avatars.seats) do
        if not occupied[seat] then removeSeat(seat) end
    end
end

App.addListener(function(command, data)
    if command == "POKER_MESSAGE" and type(data) == "table" and data.name == "pb_table_state" then
        onTableState(data.message or {})
    elseif command == "GO_LOBBY" or command == "LANDING_NEED_LOGIN" then
        for seat in pairs(Avatars.seats) do removeSeat(seat) end
    end
end)

log(LOG_INFO, "loaded")
return Avatars
