-- The lobby: pages of tables the player swipes through, one dot per page, and a strip of
-- stakes along the top that scrolls with momentum, the stake chosen marked. Each table is a
-- nine-slice button with its name, stakes and seats, the one the player sits at marked "You sit
-- here"; tapping one hands the table to onTableChosen. A drag that turns into a swipe never
-- presses a table: the pages take the touch away from the buttons. Until the tables arrive the
-- lobby says so; when they cannot be had it says why and offers a retry.

local Cover = require("lua.screen_cover")

local Lobby = {}

local FONT = "Arial"
local LABEL_COLOUR = Color3B(60, 36, 8)
local BACKGROUND = Color4B(18, 64, 40, 255)

local TABLES_PER_PAGE = 12
local COLUMNS = 4
local TABLE_SIZE = Size(240, 100)
local COLUMN_STEP = 262
local ROW_STEP = 118
local FIRST_ROW_Y = 420
local TABLE_LABEL_SIZE = 24
local SEATS_LABEL_SIZE = 20
local NAME_LINE_Y = 70
local SEATS_LINE_Y = 42
local SEATED_LINE_Y = 16
local SEATED_LABEL_SIZE = 18
local SEATED_TINT = Color3B(255, 236, 170)
local CHOSEN_STAKE_TINT = Color3B(255, 200, 90)
local PLAIN_TINT = Color3B(255, 255, 255)

local STAKE_SIZE = Size(170, 60)
local STAKE_PADDING = 12
local STAKE_MARGIN = 16
local STAKES_Y = 505
local STAKE_LABEL_SIZE = 22
-- Before the pages (-129), so sliding the strip never turns the page.
local STAKES_PRIORITY = -140

local TITLE_Y_FROM_TOP = 40
local STATUS_Y = 340
local STATUS_SIZE = 28
local RETRY_Y = 250
local SMALL_BUTTON_SIZE = Size(150, 56)
local SMALL_BUTTON_LABEL_SIZE = 24
-- Where the table screen's "Lobby" button is, so the same place leads back.
local CLOSE_POSITION = Point(12 + 75, 12 + 28)
local LOBBY_Z = 100

local log = require("lua.log").named("lobby")

-- A menu item drawn as a nine-slice button, with a label on its middle (none for no text).
local button = require("lua.widgets.nine_slice_button")

local function lineLabel(text, size, y)
    local label = LabelTTF:create(text, FONT, size)
    label:setColor(LABEL_COLOUR)
    label:setAnchorPoint(Point(0.5, 0.5))
    label:setPosition(TABLE_SIZE.width / 2, y)
    return label
end

-- A table's button: name and stakes on the first line, "seated/max" below, and "You sit here"
-- under them on the player's own table.
local function tableButton(entry, onTableChosen, seatedId)
    local item = button(TABLE_SIZE, nil, TABLE_LABEL_SIZE, function()
        log.info("table " .. entry.id .. " chosen")
        onTableChosen(entry)
    end)
    if item == nil then return nil end
    item:setTag(entry.id)
    item:addChild(lineLabel(entry.name .. "  " .. entry.stakes, TABLE_LABEL_SIZE, NAME_LINE_Y), 1)
    item:addChild(lineLabel(entry.seated .. "/" .. entry.seats .. " seated", SEATS_LABEL_SIZE, SEATS_LINE_Y), 1)
    if entry.id == seatedId then
        item:setColor(SEATED_TINT)
        item:addChild(lineLabel("You sit here", SEATED_LABEL_SIZE, SEATED_LINE_Y), 1)
        log.info("table " .. entry.id .. " marked: you sit here")
    end
    return item
end

-- Where the n-th table of a page (from 0) sits: four columns, rows downward.
local function gridPosition(win, n)
    local column = n % COLUMNS
    local row = math.floor(n / COLUMNS)
    return win.width / 2 + (column - (COLUMNS - 1) / 2) * COLUMN_STEP, FIRST_ROW_Y - row * ROW_STEP
end

local function tablePage(win, tables, first, onTableChosen, seatedId)
    local page = Layer:create()
    local menu = Menu:create()
    menu:setPosition(0, 0)
    for n = 0, TABLES_PER_PAGE - 1 do
        local entry = tables[first + n]
        if entry == nil then break end
        local item = tableButton(entry, onTableChosen, seatedId)
        if item then
            item:setPosition(gridPosition(win, n))
            menu:addChild(item)
        end
    end
    page:addChild(menu)
    return page
end

local function tablePages(win, tables, onTableChosen, seatedId)
    local pages = Array:create()
    for first = 1, #tables, TABLES_PER_PAGE do
        pages:addObject(tablePage(win, tables, first, onTableChosen, seatedId))
    end
    return MFScrollLayer:nodeWithLayers(pages, 0)
end

local function stakesStrip(win, stakes, onStakesChosen)
    local strip = MFMenuAdvanced:create()
    Lobby.stakeItems = {}
    for i, stake in ipairs(stakes) do
        local item = button(STAKE_SIZE, stake, STAKE_LABEL_SIZE, function()
            log.info("stakes " .. stake .. " chosen")
            onStakesChosen(stake)
        end)
        if item then
            strip:addChild(item, 0, i)
            Lobby.stakeItems[stake] = item
        end
    end
    strip:alignItemsHorizontallyWithPadding(STAKE_PADDING, true, STAKE_MARGIN)
    strip:setAnchorPoint(Point(0, 0))
    strip:setPosition(0, STAKES_Y)
    strip:setBoundaryRect(Rect(0, STAKES_Y, win.width, STAKE_SIZE.height))
    strip:fixPosition()
    strip:setPriority(STAKES_PRIORITY)
    strip:setUseMomentum(true)
    return strip
end

local function title(win, text)
    local label = LabelTTF:create(text, FONT, 36)
    label:setAnchorPoint(Point(0.5, 0.5))
    label:setPosition(win.width / 2, win.height - TITLE_Y_FROM_TOP)
    return label
end

local function statusLabel(win)
    local label = LabelTTF:create("", FONT, STATUS_SIZE)
    label:setAnchorPoint(Point(0.5, 0.5))
    label:setPosition(win.width / 2, STATUS_Y)
    return label
end

-- One button in a menu of its own, at a point of the lobby.
local function placedButton(text, position, onTap)
    local item = button(SMALL_BUTTON_SIZE, text, SMALL_BUTTON_LABEL_SIZE, onTap)
    if item == nil then return nil end
    local menu = Menu:create()
    menu:addChild(item)
    menu:setPosition(position.x, position.y)
    return menu
end

local function setStatus(text)
    Lobby.status:setString(text)
    Lobby.status:setVisible(text ~= "")
    if text ~= "" then log.info("status: " .. text) end
end

-- Takes the pages and the strip away, so the lobby can show another list or a message.
local function removeTables()
    for _, key in ipairs({ "pages", "strip" }) do
        if Lobby[key] then Lobby[key]:removeFromParentAndCleanup(true) end
        Lobby[key] = nil
    end
    Lobby.stakeItems = nil
end

-- options: onTableChosen(entry), onRetry(), onClose(), onStakesChosen(stake). Shown over the
-- running scene, saying "Loading tables..." until showTables or showFailure.
function Lobby.show(options)
    local director = Director:getInstance()
    local scene = director:getRunningScene()
    if scene == nil then return nil end
    local win = director:getWinSize()
    local root = LayerColor:create(BACKGROUND)
    root:addChild(title(win, "Choose a table"))
    Lobby.root, Lobby.options = root, options
    Lobby.status = statusLabel(win)
    root:addChild(Lobby.status, 2)
    Lobby.retry = placedButton("Retry", Point(win.width / 2, RETRY_Y), function()
        log.info("retry tapped")
        Lobby.showLoading()
        options.onRetry()
    end)
    if Lobby.retry then root:addChild(Lobby.retry, 2) end
    Lobby.close = placedButton("Table", CLOSE_POSITION, function()
        log.info("closed by the player")
        options.onClose()
    end)
    if Lobby.close then root:addChild(Lobby.close, 2) end
    scene:addChild(root, LOBBY_Z)
    Cover.set("lobby", true)
    Lobby.showLoading()
    return root
end

function Lobby.showLoading()
    if Lobby.root == nil then return end
    removeTables()
    if Lobby.retry then Lobby.retry:setVisible(false) end
    setStatus("Loading tables...")
end

-- A failure the player reads, with the retry button under it.
function Lobby.showFailure(message)
    if Lobby.root == nil then return end
    removeTables()
    setStatus(message)
    if Lobby.retry then Lobby.retry:setVisible(true) end
end

-- The "Table" button leads back to a table, so it is there only while the player has one.
function Lobby.setCloseShown(shown)
    if Lobby.close == nil or Lobby.close:isVisible() == shown then return end
    Lobby.close:setVisible(shown)
    log.info(shown and "the way back to the table is shown" or "no table to go back to")
end

-- Marks the stake chosen in the strip (nil: none).
function Lobby.markStake(chosen)
    for stake, item in pairs(Lobby.stakeItems or {}) do
        item:setColor(stake == chosen and CHOSEN_STAKE_TINT or PLAIN_TINT)
    end
    if chosen then log.info("stakes " .. chosen .. " marked") end
end

-- The pages of the tables given, in place of the pages shown (the strip stays as it is);
-- seatedId: the table the player sits at, or nil.
function Lobby.showPages(tables, seatedId)
    if Lobby.root == nil then return end
    if Lobby.pages then Lobby.pages:removeFromParentAndCleanup(true) end
    Lobby.pages = nil
    if Lobby.retry then Lobby.retry:setVisible(false) end
    if #tables == 0 then
        setStatus("No tables are open right now.")
        if Lobby.retry then Lobby.retry:setVisible(true) end
        return
    end
    setStatus("")
    local win = Director:getInstance():getWinSize()
    Lobby.seatedId = seatedId
    Lobby.pages = tablePages(win, tables, Lobby.options.onTableChosen, seatedId)
    if Lobby.pages then Lobby.root:addChild(Lobby.pages) end
    log.info("shown with " .. #tables .. " tables on " .. (Lobby.pages and Lobby.pages:numPages() or 0) .. " pages")
end

-- tables: the list of { id, name, stakes, seated, seats }; stakes: texts for the strip;
-- seatedId: the table the player sits at, or nil.
function Lobby.showTables(tables, stakes, seatedId)
    if Lobby.root == nil then return end
    removeTables()
    Lobby.showPages(tables, seatedId)
    if Lobby.pages == nil then return end
    -- Above the pages, so its buttons are drawn over the sliding tables.
    local win = Director:getInstance():getWinSize()
    Lobby.strip = stakesStrip(win, stakes, Lobby.options.onStakesChosen or function() end)
    Lobby.root:addChild(Lobby.strip, 1)
end

-- The lobby's nine-slice button, for other screens that lead to it.
Lobby.button = button

function Lobby.isShown()
    return Lobby.root ~= nil
end

-- Takes the lobby off the screen, with its touch handlers.
function Lobby.hide()
    if Lobby.root == nil then return end
    Lobby.root:removeFromParentAndCleanup(true)
    Lobby.root, Lobby.pages, Lobby.strip, Lobby.status, Lobby.retry, Lobby.options = nil, nil, nil, nil, nil, nil
    Lobby.close, Lobby.stakeItems, Lobby.seatedId = nil, nil, nil
    Cover.set("lobby", false)
    log.info("hidden")
end

return Lobby
