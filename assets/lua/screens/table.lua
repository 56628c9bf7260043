-- The table: the felt, nine seats round it (the player's own at the bottom middle), each with
-- avatar, name, stack, bet, state and cards; the board, the pots, the dealer button, and the
-- winners of the showdown until the next hand. It follows the server's messages through
-- lua/table_model.lua and logs one line for each change a player would notice.
--
-- Everything but the backdrop, the avatars and the labels comes from the one table atlas, and
-- each kind sits in a layer of its own, so a full table is drawn in few batches.

local Model = require("lua.table_model")
local FirstScreen = require("lua.first_screen")

local ATLAS_PLIST = "generated/table_atlas.plist"
local ATLAS_IMAGE = "generated/table_atlas.png"
local STORE_DOCUMENT = "flump/avatar_store.json"
local SPLASH = "androidSplash.png"
local BACKDROP_RECT = { 0, 0, 8, 768 }      -- the splash's plain left edge, stretched

local TABLE_Z = 0                           -- the table's place among the scene's layers
local BACKDROP_Z, ATLAS_Z, AVATAR_Z, LABEL_Z = 0, 1, 2, 3

local FELT_WIDTH, FELT_HEIGHT = 900, 430
local CENTRE_Y = 355                        -- the felt's centre; x is the window's middle
local SEAT_RADIUS_X, SEAT_RADIUS_Y = 440, 195
local PLACE_STEP = 360 / Model.SEAT_COUNT  -- degrees between places, clockwise from the bottom

local PANEL_WIDTH, PANEL_HEIGHT = 164, 52
local PANEL_INSET = 14                      -- the nine-slice border of panel.png
local AVATAR_SCALE = 0.86
local AVATAR_X = -PANEL_WIDTH / 2 + 26
local TEXT_X = 24                           -- name and stack, centred right of the avatar
local NAME_Y, STACK_Y = 10, -11
local CARDS_GAP = 36                        -- from the panel's edge towards the middle
local BET_GAP = 92
local AMOUNT_GAP = 18                       -- between a bet's chip and its amount
local AMOUNT_SIDEWAYS = 0.3                 -- how far a seat faces sideways for the amount to flip
local CARD_SCALE, OWN_CARD_SCALE = 0.62, 0.9
local CARD_SPREAD = 0.55                    -- of a card's width between a seat's two cards
local CARD_TILT = 6
local OWN_CARDS_FARTHER, OWN_BET_FARTHER = 1.3, 1.25  -- the player's larger cards need more room
local GLOW_SCALE_X, GLOW_SCALE_Y = 4.2, 2.2

local CARD_WIDTH = 60
local BOARD_STEP = 66
local BOARD_Y = 0                           -- from the felt's centre
local BOARD_PLACE_WIDTH, BOARD_PLACE_HEIGHT = 62, 86
local POT_Y = 78
local POT_CHIPS_X, POT_LABEL_X = -56, -34   -- from the felt's middle
local POT_CHIP_STEP = 4                     -- each chip of the stack above the one below

local FONT = "Arial"
local NAME_SIZE, STACK_SIZE, AMOUNT_SIZE, POT_SIZE = 15, 15, 16, 20
local WHITE = Color3B(240, 240, 232)
local GOLD = Color3B(250, 206, 90)
local DIM_TEXT = Color3B(140, 140, 136)
local SPEAKING_TINT = Color3B(255, 214, 110)
local NORMAL_TINT = Color3B(255, 255, 255)
local WINNER_GLOW = Color3B(255, 200, 60)
local DIMMED, OPAQUE = 110, 255
local PLACE_HOLDER_OPACITY = 70

local CHIP_VALUES = { 1000, 500, 100, 25, 5, 1 }
local MAX_POT_CHIPS = 5
local RANK_LETTERS = { [10] = "T", [11] = "J", [12] = "Q", [13] = "K", [14] = "A" }
local SUIT_LETTERS = { [0] = "c", [1] = "d", [2] = "h", [3] = "s" }

local Screen = { shown = false, awaitingJoin = false, seats = {}, model = Model.new(), avatarsLoaded = 0,
    avatarsFailed = 0 }

local log = require("lua.log").named("table")

local function frameCache()
    return SpriteFrameCache:getInstance()
end

local function loadAtlas()
    if frameCache():spriteFrameByName("card_back.png") then return true end
    if not frameCache():addSpriteFramesWithFile(ATLAS_PLIST) then
        log.error(ATLAS_PLIST .. " is missing; the table is drawn without cards and chips")
        return false
    end
    return true
end

local function atlasSprite(name)
    return Sprite:createWithSpriteFrameName(name) or Sprite:create()
end

local function ninePatch(frameName, width, height)
    local frame = frameCache():spriteFrameByName(frameName)
    if frame == nil then return Sprite:create() end
    local rect = frame:getRect()
    local centre = Rect(rect.origin.x + PANEL_INSET, rect.origin.y + PANEL_INSET,
        rect.size.width - 2 * PANEL_INSET, rect.size.height - 2 * PANEL_INSET)
    local patch = MFScale9Sprite:createWithFile(ATLAS_IMAGE, rect, centre)
    if patch == nil then return Sprite:create() end
    patch:setContentSize(Size(width, height))
    return patch
end

local function label(text, size, colour)
    local made = LabelTTF:create(text, FONT, size)
    made:setAnchorPoint(Point(0.5, 0.5))
    made:setColor(colour)
    return made
end

-- Labels are redrawn only when their text changes.
local function setText(shown, text)
    if shown:getString() ~= text then shown:setString(text) end
end

local withCommas = require("lua.amounts").text

local function cardName(card)
    return "card_" .. card.rank .. "_" .. card.suit .. ".png"
end

local function cardText(cards)
    local parts = {}
    for i, card in ipairs(cards) do
        parts[i] = (RANK_LETTERS[card.rank] or tostring(card.rank)) .. SUIT_LETTERS[card.suit]
    end
    return table.concat(parts, " ")
end

local function showFrame(sprite, name)
    local frame = frameCache():spriteFrameByName(name)
    if frame then sprite:setDisplayFrame(frame) end
end

-- The largest chip worth no more than the amount (the smallest one for less).
local function chipFor(amount)
    for _, value in ipairs(CHIP_VALUES) do
        if amount >= value then return "chip_" .. value .. ".png" end
    end
    return "chip_1.png"
end

-- A small stack that reads like the amount: the largest chips first, at most a few.
local function chipsFor(amount)
    local chips, left = {}, amount
    for _, value in ipairs(CHIP_VALUES) do
        while left >= value and #chips < MAX_POT_CHIPS do
            chips[#chips + 1] = "chip_" .. value .. ".png"
            left = left - value
        end
    end
    if #chips == 0 then chips[1] = "chip_1.png" end
    return chips
end

-- Geometry of the places round the felt: place 0 is the bottom middle, the rest clockwise.

local function centre()
    local win = Director:getInstance():getWinSize()
    return win.width / 2, CENTRE_Y
end

local function placePosition(place)
    local angle = math.rad(-90 - place * PLACE_STEP)
    local cx, cy = centre()
    return cx + SEAT_RADIUS_X * math.cos(angle), cy + SEAT_RADIUS_Y * math.sin(angle)
end

-- The unit vector from a place towards the felt's middle, and how far along it the panel ends.
local function inwards(place)
    local x, y = placePosition(place)
    local cx, cy = centre()
    local dx, dy = cx - x, cy - y
    local length = math.sqrt(dx * dx + dy * dy)
    local ux, uy = dx / length, dy / length
    local edge = math.min(PANEL_WIDTH / 2 / math.max(math.abs(ux), 1e-3), PANEL_HEIGHT / 2 / math.max(math.abs(uy), 1e-3))
    return ux, uy, edge
end

local function placeOf(seat)
    local anchor = Screen.model.mySeat or 0
    return (seat - anchor) % Model.SEAT_COUNT
end

-- Building the screen once: layers, felt, board, pot, dealer button and the nine seat views.

local function addBackdrop(parent)
    local win = Director:getInstance():getWinSize()
    local backdrop = Sprite:create(SPLASH, Rect(BACKDROP_RECT[1], BACKDROP_RECT[2], BACKDROP_RECT[3], BACKDROP_RECT[4]))
    if backdrop == nil then
        log.error(SPLASH .. " is missing; the table has no backdrop")
        return
    end
    backdrop:setAnchorPoint(Point(0, 0))
    backdrop:setScaleX(win.width / BACKDROP_RECT[3])
    backdrop:setScaleY(win.height / BACKDROP_RECT[4])
    parent:addChild(backdrop)
end

local function addFelt(atlas)
    local felt = atlasSprite("felt.png")
    local size = felt:getContentSize()
    if size.width > 0 then
        felt:setScaleX(FELT_WIDTH / size.width)
        felt:setScaleY(FELT_HEIGHT / size.height)
    end
    felt:setPosition(centre())
    atlas:addChild(felt, -1)
end

local function addBoard(atlas)
    local cx, cy = centre()
    Screen.board = {}
    for i = 1, Model.BOARD_SIZE do
        local x = cx + (i - (Model.BOARD_SIZE + 1) / 2) * BOARD_STEP
        local place = ninePatch("panel.png", BOARD_PLACE_WIDTH, BOARD_PLACE_HEIGHT)
        place:setPosition(x, cy + BOARD_Y)
        place:setOpacity(PLACE_HOLDER_OPACITY)
        atlas:addChild(place)
        local card = atlasSprite("card_back.png")
        card:setPosition(x, cy + BOARD_Y)
        card:setVisible(false)
        atlas:addChild(card, 1)
        Screen.board[i] = card
    end
end

local function addPot(atlas, labels)
    local cx, cy = centre()
    Screen.potChips = {}
    for i = 1, MAX_POT_CHIPS do
        local chip = atlasSprite("chip_1.png")
        chip:setPosition(cx + POT_CHIPS_X, cy + POT_Y + (i - 1) * POT_CHIP_STEP)
        chip:setVisible(false)
        atlas:addChild(chip, 2)
        Screen.potChips[i] = chip
    end
    Screen.potLabel = label("", POT_SIZE, WHITE)
    Screen.potLabel:setAnchorPoint(Point(0, 0.5))
    Screen.potLabel:setPosition(cx + POT_LABEL_X, cy + POT_Y + POT_CHIP_STEP)
    labels:addChild(Screen.potLabel)
end

local function newSeatView(seat, layers)
    local view = { seat = seat }
    view.glow = atlasSprite("glow.png")
    view.glow:setScaleX(GLOW_SCALE_X)
    view.glow:setScaleY(GLOW_SCALE_Y)
    view.glow:setColor(WINNER_GLOW)
    layers.atlas:addChild(view.glow, 0)
    view.panel = ninePatch("panel.png", PANEL_WIDTH, PANEL_HEIGHT)
    layers.atlas:addChild(view.panel, 1)
    view.cards = { atlasSprite("card_back.png"), atlasSprite("card_back.png") }
    for _, card in ipairs(view.cards) do layers.atlas:addChild(card, 2) end
    view.betChip = atlasSprite("chip_1.png")
    layers.atlas:addChild(view.betChip, 3)
    view.name = label("", NAME_SIZE, WHITE)
    view.stack = label("", STACK_SIZE, GOLD)
    view.amount = label("", AMOUNT_SIZE, WHITE)
    view.amount:setAnchorPoint(Point(0, 0.5))
    for _, text in ipairs({ view.name, view.stack, view.amount }) do layers.labels:addChild(text) end
    view.avatarLayer = layers.avatars
    return view
end

local function build(scene)
    loadAtlas()
    local root = Layer:create()
    scene:addChild(root, TABLE_Z)
    local backdrop, atlas, avatars, labels = Node:create(), Node:create(), Node:create(), Node:create()
    root:addChild(backdrop, BACKDROP_Z)
    root:addChild(atlas, ATLAS_Z)
    root:addChild(avatars, AVATAR_Z)
    root:addChild(labels, LABEL_Z)
    addBackdrop(backdrop)
    addFelt(atlas)
    addBoard(atlas)
    addPot(atlas, labels)
    Screen.dealer = atlasSprite("dealer_button.png")
    atlas:addChild(Screen.dealer, 4)
    local layers = { atlas = atlas, avatars = avatars, labels = labels }
    for seat = 0, Model.SEAT_COUNT - 1 do Screen.seats[seat] = newSeatView(seat, layers) end
    Screen.root = root
end

-- Avatars: a shipped one of the same gender at first, the player's own once downloaded.

local storeGiven = false
local function giveStoreDocument()
    if storeGiven then return end
    storeGiven = true
    local document = LuaBridge:getResourceFileAsString(STORE_DOCUMENT)
    if document == nil or document == "" then
        log.error(STORE_DOCUMENT .. " is missing; fallbacks ignore gender")
        return
    end
    AvatarManager:sharedManager():updateStoreData(document)
end

local function onAvatarResult(avatarId)
    return function(text)
        local ok, answer = pcall(cjson.decode, text)
        if ok and type(answer) == "table" and answer.result == "success" then
            Screen.avatarsLoaded = Screen.avatarsLoaded + 1
            log.info("avatar " .. avatarId .. " shown")
        else
            Screen.avatarsFailed = Screen.avatarsFailed + 1
            log.error("avatar " .. avatarId .. " could not be downloaded; its fallback stays")
        end
    end
end

local function removeAvatar(view)
    if view.avatar then view.avatar:removeFromParentAndCleanup(true) end
    view.avatar, view.avatarId = nil, nil
end

local function showAvatar(view, avatarId)
    if view.avatarId == avatarId then return end
    removeAvatar(view)
    if avatarId == nil then return end
    giveStoreDocument()
    local sprite = AvatarManager:sharedManager():loadAvatar(avatarId, "Avatar" .. avatarId .. "_head", true, false,
        onAvatarResult(avatarId))
    if sprite == nil then
        log.error("no sprite for avatar " .. avatarId)
        return
    end
    sprite:setScale(AVATAR_SCALE)
    view.avatarLayer:addChild(sprite)
    view.avatar, view.avatarId = sprite, avatarId
    log.info("seat " .. view.seat .. ": avatar " .. avatarId ..
        (AvatarManager:sharedManager():avatarReady(avatarId) and "" or " (downloading)"))
end

-- Positions of one seat's pieces for the place it has round the felt.
local function placeSeat(view, place)
    local x, y = placePosition(place)
    local ux, uy, edge = inwards(place)
    view.panel:setPosition(x, y)
    view.glow:setPosition(x, y)
    if view.avatar then view.avatar:setPosition(x + AVATAR_X, y) end
    view.name:setPosition(x + TEXT_X, y + NAME_Y)
    view.stack:setPosition(x + TEXT_X, y + STACK_Y)
    local own = place == 0
    local scale = own and OWN_CARD_SCALE or CARD_SCALE
    local cardsAt = edge + CARDS_GAP * (own and OWN_CARDS_FARTHER or 1)
    local spread = CARD_WIDTH * scale * CARD_SPREAD
    for i, card in ipairs(view.cards) do
        local side = i == 1 and -1 or 1
        card:setScale(scale)
        card:setRotation(side * CARD_TILT)
        card:setPosition(x + ux * cardsAt + side * spread, y + uy * cardsAt)
    end
    local betAt = edge + BET_GAP * (own and OWN_BET_FARTHER or 1)
    view.betChip:setPosition(x + ux * betAt, y + uy * betAt)
    -- The amount reads away from the seat's cards: to the left of the chip on the right half.
    local leftward = ux < -AMOUNT_SIDEWAYS
    view.amount:setAnchorPoint(Point(leftward and 1 or 0, 0.5))
    view.amount:setPosition(x + ux * betAt + (leftward and -AMOUNT_GAP or AMOUNT_GAP), y + uy * betAt)
    -- The button sits on the panel's corner away from the cards: the outer end, the edge
    -- that faces the felt's middle line.
    local _, cy = centre()
    local outward = ux < -AMOUNT_SIDEWAYS and 1 or -1
    view.dealerAt = { x + outward * PANEL_WIDTH / 2, y + (y < cy and 1 or -1) * PANEL_HEIGHT / 2 }
    view.place = place
end

-- Drawing the model.

local function showSeatState(view, player)
    local folded = player.state == Model.FOLDED
    local opacity = folded and DIMMED or OPAQUE
    view.panel:setOpacity(opacity)
    view.panel:setColor((player.speaking or player.won) and SPEAKING_TINT or NORMAL_TINT)
    if view.avatar then view.avatar:setOpacity(opacity) end
    view.name:setColor(folded and DIM_TEXT or WHITE)
    setText(view.name, player.name)
    if player.state == Model.ALL_IN then
        setText(view.stack, "All in")
    elseif player.state == Model.SITTING_OUT then
        setText(view.stack, "Sitting out")
    else
        setText(view.stack, withCommas(player.stack))
    end
end

local function showSeatCards(view, player)
    local faceUp = player.cards
    for i, card in ipairs(view.cards) do
        local visible = player.hasCards or (faceUp ~= nil and faceUp[i] ~= nil)
        card:setVisible(visible)
        if visible then showFrame(card, faceUp and faceUp[i] and cardName(faceUp[i]) or "card_back.png") end
    end
end

-- In front of the seat: the bet, or at the showdown what the seat won.
local function showSeatAmount(view, player)
    view.glow:setVisible(player.won ~= nil)
    local amount, text = player.bet, nil
    if player.won then
        amount, text = player.won, "wins " .. withCommas(player.won)
    elseif player.bet > 0 then
        text = withCommas(player.bet)
    end
    view.betChip:setVisible(text ~= nil)
    view.amount:setVisible(text ~= nil)
    if text then
        showFrame(view.betChip, chipFor(amount))
        view.amount:setColor(player.won and GOLD or WHITE)
        setText(view.amount, text)
    end
end

local function setSeatVisible(view, visible)
    for _, node in ipairs({ view.panel, view.name, view.stack }) do node:setVisible(visible) end
    if not visible then
        view.glow:setVisible(false)
        view.betChip:setVisible(false)
        view.amount:setVisible(false)
        for _, card in ipairs(view.cards) do card:setVisible(false) end
        removeAvatar(view)
    end
end

local function showSeat(view, player)
    setSeatVisible(view, player ~= nil)
    if player == nil then return end
    local hadAvatar = view.avatarId
    showAvatar(view, player.avatar)
    if view.avatarId ~= hadAvatar or view.place ~= placeOf(view.seat) then placeSeat(view, placeOf(view.seat)) end
    showSeatState(view, player)
    showSeatCards(view, player)
    showSeatAmount(view, player)
end

local function showBoard(model)
    for i, sprite in ipairs(Screen.board) do
        local card = model.board[i]
        sprite:setVisible(card ~= nil)
        if card then showFrame(sprite, cardName(card)) end
    end
end

local function potText(pots)
    local parts = {}
    for i, total in ipairs(pots) do parts[i] = withCommas(total) end
    return "Pot " .. table.concat(parts, " + ")
end

local function showPot(model)
    local chips = model.potTotal > 0 and chipsFor(model.potTotal) or {}
    for i, sprite in ipairs(Screen.potChips) do
        sprite:setVisible(chips[i] ~= nil)
        if chips[i] then showFrame(sprite, chips[i]) end
    end
    Screen.potLabel:setVisible(model.potTotal > 0)
    if model.potTotal > 0 then setText(Screen.potLabel, potText(model.pots)) end
end

local function showDealer(model)
    local view = model.button and Screen.seats[model.button]
    Screen.dealer:setVisible(view ~= nil and model.seats[model.button] ~= nil)
    if view and view.dealerAt then Screen.dealer:setPosition(view.dealerAt[1], view.dealerAt[2]) end
end

-- One log line for each change a player would see.

local function logChanges(model)
    local seen = Screen.seen
    local players = #Model.occupiedSeats(model)
    local seating = players .. " players, me at seat " .. tostring(model.mySeat)
    if seating ~= seen.seating then
        seen.seating = seating
        log.info(seating)
    end
    local summary = "hand " .. string.format("%.0f", model.handId or 0) .. " board " .. #model.board ..
        " cards pot " .. string.format("%.0f", model.potTotal)
    if summary ~= seen.summary then
        seen.summary = summary
        log.info(summary)
    end
    local board = cardText(model.board)
    if board ~= seen.board then
        seen.board = board
        if board ~= "" then log.info("board " .. board) end
    end
    for seat, player in pairs(model.seats) do
        local cards = player.cards and cardText(player.cards)
        local key = tostring(model.handId) .. ":" .. seat
        if cards and seen.cards[key] ~= cards then
            seen.cards[key] = cards
            log.info(player.isMe and ("my cards " .. cards) or ("seat " .. seat .. " shows " .. cards))
        end
    end
    for _, winner in ipairs(model.winners) do
        local key = tostring(model.handId) .. ":" .. winner.seat .. ":" .. winner.amount
        if not seen.winners[key] then
            seen.winners[key] = true
            log.info("seat " .. winner.seat .. " wins " .. string.format("%.0f", winner.amount) ..
                (winner.text ~= "" and (" (" .. winner.text .. ")") or ""))
        end
    end
end

local function redraw()
    local model = Screen.model
    for seat = 0, Model.SEAT_COUNT - 1 do showSeat(Screen.seats[seat], model.seats[seat]) end
    showBoard(model)
    showPot(model)
    showDealer(model)
    if Screen.shown then logChanges(model) end
end

local function forgetTable()
    Screen.model = Model.new()
    Screen.seen = { cards = {}, winners = {} }
end
forgetTable()

function Screen.show()
    if Screen.root == nil then
        local scene = FirstScreen.scene
        if scene == nil then
            log.error("there is no scene to draw the table in")
            return false
        end
        build(scene)
    end
    if not Screen.shown then
        Screen.shown = true
        Screen.root:setVisible(true)
        log.info("shown")
    end
    return true
end

-- After leaving, states of the table left may still be on their way; the table comes back
-- with the next join, which the server opens with the table's description.
function Screen.hide(reason)
    Screen.awaitingJoin = true
    if Screen.shown then
        Screen.shown = false
        Screen.root:setVisible(false)
        log.info("hidden (" .. reason .. ")")
    end
    forgetTable()
    if Screen.root then redraw() end
end

-- The id of the signed-in player, whose seat is drawn at the bottom middle.
function Screen.localPlayerId()
    return tonumber(LuaBridge:getPlayerID())
end

-- Folds a server message into the model and draws what changed.
function Screen.onServerMessage(name, message)
    if name == "pb_table_desc" then Screen.awaitingJoin = false end
    if Screen.awaitingJoin then return end
    Model.setLocalPlayer(Screen.model, Screen.localPlayerId())
    if not Model.apply(Screen.model, name, message) then return end
    if name == "pb_table_state" and not Screen.show() then return end
    if Screen.root then redraw() end
end

-- Loaded again while the app runs (lua/init.lua): the new version keeps the running one's
-- model and log, and draws the table afresh in place of the old drawing.
function Screen.reload(old)
    Screen.model, Screen.seen, Screen.awaitingJoin = old.model, old.seen, old.awaitingJoin
    if old.root == nil then return end
    local wasShown = old.shown
    old.root:removeFromParentAndCleanup(true)
    build(FirstScreen.scene)
    Screen.shown = wasShown
    Screen.root:setVisible(wasShown == true)
    redraw()
end

local HIDING_COMMANDS = { table_left = true, GO_LANDING = true, LANDING_NEED_LOGIN = true }

App.addListener(function(command, data)
    if command == "POKER_MESSAGE" and type(data) == "table" and type(data.name) == "string" then
        Screen.onServerMessage(data.name, data.message)
    elseif command == "GO_COLD_RECONNECT" or command == "GO_TABLE" then
        Screen.awaitingJoin = false
        if command == "GO_COLD_RECONNECT" then Screen.show() end
    elseif HIDING_COMMANDS[command] then
        Screen.hide(command)
    end
end)

return Screen
