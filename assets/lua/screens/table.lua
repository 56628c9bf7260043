-- The table: the felt, nine seats round it (the player's own at the bottom middle), each with
-- avatar, name, stack, bet, state, cards and its last action in the betting round; the
-- speaking seat's turn clock; the board, the pots, the dealer button, the table's name and
-- blinds, the name of the player's best hand, and the winners of the showdown (their five
-- cards raised) until the next hand. It follows the server's messages through
-- lua/table_model.lua, logs one line for each change a player would notice, and moves cards
-- and chips the way a dealer would (lua/table_motion.lua) without ever holding a state back.
--
-- Everything but the backdrop, the avatars and the labels comes from the one table atlas, and
-- each kind sits in a layer of its own, so a full table is drawn in few batches.

local Model = require("lua.table_model")
local Layout = require("lua.table_layout")
local Motion = require("lua.table_motion")
local SeatClock = require("lua.seat_clock")
local FirstScreen = require("lua.first_screen")

local ATLAS_PLIST = "generated/table_atlas.plist"
local ATLAS_IMAGE = "generated/table_atlas.png"
local STORE_DOCUMENT = "flump/avatar_store.json"
local SPLASH = "androidSplash.png"
local BACKDROP_RECT = { 0, 0, 8, 768 }      -- the splash's plain left edge, stretched

local TABLE_Z = 0                           -- the table's place among the scene's layers
local BACKDROP_Z, ATLAS_Z, AVATAR_Z, LABEL_Z = 0, 1, 2, 3
-- Within the atlas layer, back to front.
local GLOW_Z, OUTLINE_Z, PANEL_Z, HIGHLIGHT_Z, CARD_Z, CHIP_Z, TAG_Z, CLOCK_Z, DEALER_Z = 0, 1, 1, 2, 3, 4, 5, 6, 7

local PANEL_WIDTH, PANEL_HEIGHT = Layout.PANEL_WIDTH, Layout.PANEL_HEIGHT
local PANEL_INSET = 14                      -- the nine-slice border of panel.png
local NAME_WIDTH = 94                       -- of the panel's text beside the avatar
local PORTRAIT_SIZE = 64                    -- the avatars' head images
local GLOW_SCALE_X, GLOW_SCALE_Y = 4.2, 2.2
local BOARD_PLACE_WIDTH, BOARD_PLACE_HEIGHT = 56, 78
local CLOCK_TICK_SECONDS = 0.2              -- how often the clock is drawn again

local FONT = "Arial"
local NAME_SIZE, STACK_SIZE, AMOUNT_SIZE, POT_SIZE, TAG_SIZE, TITLE_SIZE, STRENGTH_SIZE = 15, 15, 14, 20, 13, 15, 15
local WHITE = Color3B(240, 240, 232)
local GOLD = Color3B(250, 206, 90)
local DIM_TEXT = Color3B(140, 140, 136)
local SPEAKING_TINT = Color3B(255, 214, 110)
local NORMAL_TINT = Color3B(255, 255, 255)
local WINNER_GLOW = Color3B(255, 200, 60)
local DIMMED, OPAQUE = 110, 255
local PLACE_HOLDER_OPACITY = 70
local EMPTY_SEAT_OPACITY = 60
local ELLIPSIS = "..."

local CHIP_VALUES = { 1000, 500, 100, 25, 5, 1 }
local MAX_POT_CHIPS = 5

local Screen = { shown = false, awaitingJoin = false, seats = {}, model = Model.new(), avatarsLoaded = 0,
    avatarsFailed = 0, now = 0 }

local log = require("lua.log").named("table")
local withCommas = require("lua.amounts").text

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

-- A text cut at a character boundary, with an ellipsis, until the label is no wider than
-- `width`; redrawn only when the text changes.
-- The text each label was last fitted from, for the labels of the drawing built last. Kept here,
-- not on the label: a label made later at a freed one's address could find the old one's note.
local fittedFrom = {}

local function setFittedText(shown, text, width)
    if fittedFrom[shown] == text then return end
    fittedFrom[shown] = text
    shown:setString(text)
    local cut = #text
    while shown:getContentSize().width > width and cut > 0 do
        repeat cut = cut - 1 until cut == 0 or text:byte(cut + 1) < 0x80 or text:byte(cut + 1) >= 0xC0
        shown:setString(text:sub(1, cut) .. ELLIPSIS)
    end
end

local function setPosition(node, point)
    node:setPosition(point[1], point[2])
end

local function cardName(card)
    return "card_" .. card.rank .. "_" .. card.suit .. ".png"
end

local function cardText(cards)
    return table.concat(Model.cardTexts(cards), " ")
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

-- The name of the player's best hand comes from lua/hand_strength.lua; without it the screen
-- still plays, and says once why the name is missing.
local handStrength
local function strengthModule()
    if handStrength == nil then
        local ok, loaded = pcall(require, "lua.hand_strength")
        handStrength = ok and type(loaded) == "table" and type(loaded.best) == "function" and loaded or false
        if not handStrength then log.error("lua/hand_strength.lua could not be loaded: " .. tostring(loaded)) end
    end
    return handStrength or nil
end

local function placeOf(seat)
    local anchor = Screen.model.mySeat or 0
    return (seat - anchor) % Model.SEAT_COUNT
end

-- Building the screen once: layers, felt, board, pot, dealer button, clock and the seat views.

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
        felt:setScaleX(Layout.FELT_WIDTH / size.width)
        felt:setScaleY(Layout.FELT_HEIGHT / size.height)
    end
    felt:setPosition(Layout.centre())
    atlas:addChild(felt, -1)
end

local function highlight(atlas, scale)
    local made = atlasSprite("card_highlight.png")
    made:setScale(scale)
    made:setVisible(false)
    atlas:addChild(made, HIGHLIGHT_Z)
    return made
end

local function addBoard(atlas)
    Screen.board, Screen.boardHighlights = {}, {}
    for i = 1, Model.BOARD_SIZE do
        local x, y = Layout.boardPosition(i, Model.BOARD_SIZE)
        local place = ninePatch("panel.png", BOARD_PLACE_WIDTH, BOARD_PLACE_HEIGHT)
        place:setPosition(x, y)
        place:setOpacity(PLACE_HOLDER_OPACITY)
        atlas:addChild(place, OUTLINE_Z)
        local card = atlasSprite("card_back.png")
        card:setScale(Layout.BOARD_CARD_SCALE)
        card:setVisible(false)
        atlas:addChild(card, CARD_Z)
        Screen.board[i] = card
        Screen.boardHighlights[i] = highlight(atlas, Layout.BOARD_CARD_SCALE)
    end
end

local function addPot(atlas, labels)
    Screen.potChips = {}
    for i = 1, MAX_POT_CHIPS do
        local chip = atlasSprite("chip_1.png")
        chip:setVisible(false)
        atlas:addChild(chip, CHIP_Z)
        Screen.potChips[i] = chip
    end
    Screen.potLabel = label("", POT_SIZE, WHITE)
    Screen.potLabel:setAnchorPoint(Point(0, 0.5))
    setPosition(Screen.potLabel, { Layout.potLabelPosition() })
    labels:addChild(Screen.potLabel)
end

local function addTitle(labels)
    Screen.title = label("", TITLE_SIZE, WHITE)
    Screen.title:setAnchorPoint(Point(0, 0.5))
    setPosition(Screen.title, { Layout.titlePosition() })
    labels:addChild(Screen.title)
    Screen.strength = label("", STRENGTH_SIZE, GOLD)
    Screen.strength:setVisible(false)
    labels:addChild(Screen.strength)
end

local function newSeatView(seat, layers)
    local view = { seat = seat }
    view.glow = atlasSprite("glow.png")
    view.glow:setScaleX(GLOW_SCALE_X)
    view.glow:setScaleY(GLOW_SCALE_Y)
    view.glow:setColor(WINNER_GLOW)
    layers.atlas:addChild(view.glow, GLOW_Z)
    view.outline = ninePatch("panel.png", PANEL_WIDTH, PANEL_HEIGHT)
    view.outline:setOpacity(EMPTY_SEAT_OPACITY)
    layers.atlas:addChild(view.outline, OUTLINE_Z)
    view.panel = ninePatch("panel.png", PANEL_WIDTH, PANEL_HEIGHT)
    layers.atlas:addChild(view.panel, PANEL_Z)
    view.cards = { atlasSprite("card_back.png"), atlasSprite("card_back.png") }
    view.highlights = {}
    for i, card in ipairs(view.cards) do
        layers.atlas:addChild(card, CARD_Z)
        view.highlights[i] = highlight(layers.atlas, Layout.CARD_SCALE)
    end
    view.betChip = atlasSprite("chip_1.png")
    layers.atlas:addChild(view.betChip, CHIP_Z)
    view.tag = ninePatch("panel.png", Layout.TAG_WIDTH, Layout.TAG_HEIGHT)
    layers.atlas:addChild(view.tag, TAG_Z)
    view.name = label("", NAME_SIZE, WHITE)
    view.stack = label("", STACK_SIZE, GOLD)
    view.amount = label("", AMOUNT_SIZE, WHITE)
    view.action = label("", TAG_SIZE, WHITE)
    for _, text in ipairs({ view.name, view.stack, view.amount, view.action }) do layers.labels:addChild(text) end
    view.avatarLayer = layers.avatars
    return view
end

-- The scheduler's time, which a replay drives frame for frame; the clock is drawn again a few
-- times a second.
local sinceClockDrawn = 0
local function tick(dt)
    if type(dt) ~= "number" or dt <= 0 then return end
    Screen.now = Screen.now + dt
    sinceClockDrawn = sinceClockDrawn + dt
    if sinceClockDrawn >= CLOCK_TICK_SECONDS then
        sinceClockDrawn = 0
        Screen.showClock()
    end
end

local function build(scene)
    fittedFrom = setmetatable({}, { __mode = "k" })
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
    addTitle(labels)
    Screen.dealer = atlasSprite("dealer_button.png")
    atlas:addChild(Screen.dealer, DEALER_Z)
    Screen.clock = SeatClock.new(atlas, Layout.seat(0).clock[3], CLOCK_Z)
    local layers = { atlas = atlas, avatars = avatars, labels = labels }
    for seat = 0, Model.SEAT_COUNT - 1 do Screen.seats[seat] = newSeatView(seat, layers) end
    Screen.root = root
    -- Tied to the root, so the ticks end with the drawing they update.
    root:scheduleUpdateWithPriorityLua(tick, 0)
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
    sprite:setScale(Layout.AVATAR_SIZE / PORTRAIT_SIZE)
    view.avatarLayer:addChild(sprite)
    view.avatar, view.avatarId = sprite, avatarId
    log.info("seat " .. view.seat .. ": avatar " .. avatarId ..
        (AvatarManager:sharedManager():avatarReady(avatarId) and "" or " (downloading)"))
end

-- Positions of one seat's pieces for the place it has round the felt.
local function placeSeat(view, place)
    local at = Layout.seat(place)
    for _, node in ipairs({ view.panel, view.outline, view.glow }) do setPosition(node, at.panel) end
    if view.avatar then setPosition(view.avatar, at.avatar) end
    setPosition(view.name, at.name)
    setPosition(view.stack, at.stack)
    for i, card in ipairs(view.cards) do
        local side = i == 1 and -1 or 1
        card:setScale(at.cardScale)
        card:setRotation(side * at.tilt)
        setPosition(card, at.cards[i])
        view.highlights[i]:setScale(at.cardScale)
        view.highlights[i]:setRotation(side * at.tilt)
    end
    setPosition(view.betChip, at.bet)
    setPosition(view.amount, at.amount)
    setPosition(view.tag, at.tag)
    setPosition(view.action, at.tag)
    view.layout = at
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
    setFittedText(view.name, player.name, NAME_WIDTH)
    if player.state == Model.ALL_IN then
        setText(view.stack, "All in")
    elseif player.state == Model.SITTING_OUT then
        setText(view.stack, "Sitting out")
    else
        setText(view.stack, withCommas(player.stack))
    end
end

-- A card of the winners' five rises a little over its highlight; a seat's cards rise towards the
-- felt's middle line (down from the top seats).
local function raiseCard(card, glow, raised, x, y, towards)
    glow:setVisible(raised)
    if raised then y = y + (towards or 1) * Layout.RAISE end
    card:setPosition(x, y)
    glow:setPosition(x, y)
end

local function showSeatCards(view, player, model)
    local faceUp = player.cards
    for i, card in ipairs(view.cards) do
        local shown = faceUp and faceUp[i]
        local visible = player.hasCards or shown ~= nil
        card:setVisible(visible)
        if visible then showFrame(card, shown and cardName(shown) or "card_back.png") end
        local home = view.layout.cards[i]
        raiseCard(card, view.highlights[i], visible and player.won ~= nil and Model.isWinningCard(model, shown),
            home[1], home[2], view.layout.facing)
    end
end

-- In front of the seat: the bet. At the showdown the bets are in the pot, and what a seat won
-- shows on its tag.
local function showSeatAmount(view, player, model)
    view.glow:setVisible(player.won ~= nil)
    local shown = #model.winners == 0 and player.bet > 0
    view.betChip:setVisible(shown)
    view.amount:setVisible(shown)
    if shown then
        showFrame(view.betChip, chipFor(player.bet))
        setFittedText(view.amount, withCommas(player.bet), Layout.AMOUNT_WIDTH)
    end
end

local function showLastAction(view, player)
    local text = player.won and ("wins " .. withCommas(player.won)) or (player.lastAction and player.lastAction.text)
    view.tag:setVisible(text ~= nil)
    view.action:setVisible(text ~= nil)
    if text then
        view.action:setColor(player.won and GOLD or WHITE)
        setFittedText(view.action, text, Layout.TAG_WIDTH - 8)
    end
end

local function hideSeat(view, isPlace)
    for _, node in ipairs({ view.panel, view.name, view.stack, view.glow, view.betChip, view.amount, view.tag,
        view.action, view.cards[1], view.cards[2], view.highlights[1], view.highlights[2] }) do
        node:setVisible(false)
    end
    view.outline:setVisible(isPlace)
    removeAvatar(view)
end

local function showSeat(view, player, model)
    placeSeat(view, placeOf(view.seat))
    local maxPlayers = model.table.maxPlayers or Model.SEAT_COUNT
    if player == nil then return hideSeat(view, view.seat < maxPlayers) end
    view.outline:setVisible(false)
    for _, node in ipairs({ view.panel, view.name, view.stack }) do node:setVisible(true) end
    local hadAvatar = view.avatarId
    showAvatar(view, player.avatar)
    if view.avatarId ~= hadAvatar and view.avatar then setPosition(view.avatar, view.layout.avatar) end
    showSeatState(view, player)
    showSeatCards(view, player, model)
    showSeatAmount(view, player, model)
    showLastAction(view, player)
end

local function showBoard(model)
    for i, sprite in ipairs(Screen.board) do
        local card = model.board[i]
        sprite:setVisible(card ~= nil)
        sprite:setScale(Layout.BOARD_CARD_SCALE)
        if card then showFrame(sprite, cardName(card)) end
        local x, y = Layout.boardPosition(i, Model.BOARD_SIZE)
        raiseCard(sprite, Screen.boardHighlights[i], #model.winners > 0 and Model.isWinningCard(model, card), x, y)
    end
end

local function potText(pots)
    local parts = {}
    for i, total in ipairs(pots) do parts[i] = withCommas(total) end
    return "Pot " .. table.concat(parts, " + ")
end

-- Once the winners are known the pot is theirs: it shows in front of them, not in the middle.
local function showPot(model)
    local awarded = #model.winners > 0
    local chips = (model.potTotal > 0 and not awarded) and chipsFor(model.potTotal) or {}
    for i, sprite in ipairs(Screen.potChips) do
        setPosition(sprite, { Layout.potChipPosition(i) })
        sprite:setVisible(chips[i] ~= nil)
        if chips[i] then showFrame(sprite, chips[i]) end
    end
    Screen.potLabel:setVisible(model.potTotal > 0 and not awarded)
    if model.potTotal > 0 then setFittedText(Screen.potLabel, potText(model.pots), Layout.POT_LABEL_WIDTH) end
end

local function showDealer(model)
    local view = model.button and Screen.seats[model.button]
    Screen.dealer:setVisible(view ~= nil and model.seats[model.button] ~= nil)
    if view and view.layout then setPosition(Screen.dealer, view.layout.dealer) end
end

local function showTitle(model)
    local desc = model.table
    local text = desc.name or ""
    if desc.small and desc.big then
        text = text .. (text ~= "" and " - " or "") .. withCommas(desc.small) .. "/" .. withCommas(desc.big)
    end
    setText(Screen.title, text)
end

-- The player's best hand so far, under their own cards.
local function showStrength(model)
    local mine = model.mySeat and model.seats[model.mySeat]
    local best = nil
    if mine and mine.cards and mine.state ~= Model.FOLDED and strengthModule() then
        local cards = {}
        for _, card in ipairs(mine.cards) do cards[#cards + 1] = card end
        for _, card in ipairs(model.board) do cards[#cards + 1] = card end
        best = handStrength.best(cards)
    end
    local name = type(best) == "table" and type(best.name) == "string" and best.name or nil
    Screen.strength:setVisible(name ~= nil)
    if name then
        setFittedText(Screen.strength, name, Layout.STRENGTH_WIDTH)
        setPosition(Screen.strength, Screen.seats[model.mySeat].layout.strength)
    end
end

function Screen.showClock()
    if Screen.clock == nil then return end
    local clock = Model.turnClock(Screen.model, Screen.now)
    local view = clock and Screen.seats[clock.seat]
    if view == nil or Screen.model.seats[clock.seat] == nil or view.layout == nil then
        SeatClock.show(Screen.clock, nil)
        return
    end
    local at = view.layout.clock
    SeatClock.place(Screen.clock, at[1], at[2])
    SeatClock.show(Screen.clock, clock.fraction, clock.secondsLeft)
end

-- Motions: what the screen showed before a message, and what moves from there to the new state.

local function snapshot(model)
    local before = { handId = model.handId, board = #model.board, winners = #model.winners, bets = {}, cards = 0 }
    for seat, player in pairs(model.seats) do
        if player.bet > 0 and Screen.seats[seat].layout then
            before.bets[seat] = { at = Screen.seats[seat].layout.bet, chip = chipFor(player.bet) }
        end
        if player.hasCards then before.cards = before.cards + 1 end
    end
    return before
end

local function motionNodes()
    local nodes = {}
    for _, list in ipairs({ Screen.board, Screen.potChips }) do
        for _, node in ipairs(list) do nodes[#nodes + 1] = node end
    end
    for seat = 0, Model.SEAT_COUNT - 1 do
        local view = Screen.seats[seat]
        for _, node in ipairs({ view.cards[1], view.cards[2], view.betChip }) do nodes[#nodes + 1] = node end
    end
    return nodes
end

-- A state that comes during a motion puts every piece where that state says.
local function stopMotions()
    for _, node in ipairs(motionNodes()) do Motion.stop(node) end
end

local function dealFrom()
    if Screen.dealer:isVisible() then return Screen.dealer:getPositionX(), Screen.dealer:getPositionY() end
    return Layout.centre()
end

-- Round the table from the seat after the button, one card at a time, twice.
local function dealCards(model)
    local fromX, fromY = dealFrom()
    local order = 0
    for round = 1, 2 do
        for step = 1, Model.SEAT_COUNT do
            local seat = ((model.button or 0) + step) % Model.SEAT_COUNT
            local card = model.seats[seat] and Screen.seats[seat].cards[round]
            if card and card:isVisible() then
                Motion.deal(card, fromX, fromY, order * Motion.DEAL_STAGGER)
                order = order + 1
            end
        end
    end
end

local function flipBoard(model, from)
    local back = frameCache():spriteFrameByName("card_back.png")
    for i = from + 1, #model.board do
        local face = frameCache():spriteFrameByName(cardName(model.board[i]))
        if back and face then Motion.flip(Screen.board[i], back, face) end
    end
end

-- The bets of the round just ended slide into the pot.
local function collectBets(before)
    local potX, potY = Layout.potChipPosition(1)
    for seat, bet in pairs(before.bets) do
        local chip = Screen.seats[seat].betChip
        if not chip:isVisible() then
            showFrame(chip, bet.chip)
            Motion.slideAway(chip, bet.at[1], bet.at[2], potX, potY)
        end
    end
end

local function payWinners(model)
    local chips = chipsFor(model.potTotal > 0 and model.potTotal or 1)
    for i, sprite in ipairs(Screen.potChips) do
        local winner = model.winners[(i - 1) % #model.winners + 1]
        local view = Screen.seats[winner.seat]
        if chips[i] and view.layout then
            showFrame(sprite, chips[i])
            local x, y = Layout.potChipPosition(i)
            Motion.slideAway(sprite, x, y, view.layout.tag[1], view.layout.tag[2])
        end
    end
end

local function startMotions(model, before)
    if before == nil or not Screen.shown then return end
    local cards = 0
    for _, player in pairs(model.seats) do cards = cards + (player.hasCards and 1 or 0) end
    local sameHand = before.handId ~= nil and before.handId == model.handId
    if cards > 0 and before.handId ~= nil and (not sameHand or before.cards == 0) then dealCards(model) end
    if not sameHand then return end
    if #model.board > before.board then flipBoard(model, before.board) end
    local roundEnded = #model.board > before.board or (before.winners == 0 and #model.winners > 0)
    if roundEnded then collectBets(before) end
    if before.winners == 0 and #model.winners > 0 then payWinners(model) end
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
    for seat, player in pairs(model.seats) do
        local action = player.lastAction
        local key = action and (tostring(model.handId) .. ":" .. tostring(model.roundId) .. ":" .. seat)
        if action and seen.actions[key] ~= action.text then
            seen.actions[key] = action.text
            log.info("seat " .. seat .. " acts: " .. action.text)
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

local function redraw(before)
    local model = Screen.model
    stopMotions()
    for seat = 0, Model.SEAT_COUNT - 1 do showSeat(Screen.seats[seat], model.seats[seat], model) end
    showBoard(model)
    showPot(model)
    showDealer(model)
    showTitle(model)
    showStrength(model)
    Screen.showClock()
    startMotions(model, before)
    if Screen.shown then logChanges(model) end
end

local function forgetTable()
    Screen.model = Model.new()
    Screen.seen = { cards = {}, winners = {}, actions = {} }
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
    local model = Screen.model
    Model.setLocalPlayer(model, Screen.localPlayerId())
    local before = snapshot(model)
    if not Model.apply(model, name, message, Screen.now) then return end
    if model.handId ~= nil and model.handId ~= before.handId then
        App.post("hand_started", { hand_id = model.handId })
    end
    if name == "pb_table_state" and not Screen.show() then return end
    if Screen.root then redraw(before) end
end

-- Loaded again while the app runs (lua/init.lua): the new version keeps the running one's
-- model and log, and draws the table afresh in place of the old drawing.
function Screen.reload(old)
    Screen.model, Screen.seen, Screen.awaitingJoin = old.model, old.seen, old.awaitingJoin
    Screen.now = type(old.now) == "number" and old.now or 0
    Screen.seen.actions = Screen.seen.actions or {}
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
