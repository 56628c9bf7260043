-- The lobby: pages of tables the player swipes through, one dot per page, and a strip of
-- stakes along the top that scrolls with momentum. Each table is a nine-slice button with a
-- label; tapping one hands the table to onTableChosen. A drag that turns into a swipe never
-- presses a table: the pages take the touch away from the buttons.

local Lobby = {}

local FONT = "Arial"
local BUTTON_IMAGE = "images/button.png"
local BUTTON_RECT = Rect(0, 0, 240, 72)
local BUTTON_CENTRE = Rect(28, 28, 184, 16)
local PRESSED_TINT = Color3B(190, 160, 110)
local LABEL_COLOUR = Color3B(60, 36, 8)
local BACKGROUND = Color4B(18, 64, 40, 255)

local TABLES_PER_PAGE = 12
local COLUMNS = 4
local TABLE_SIZE = Size(240, 100)
local COLUMN_STEP = 262
local ROW_STEP = 118
local FIRST_ROW_Y = 420
local TABLE_LABEL_SIZE = 26

local STAKE_SIZE = Size(170, 60)
local STAKE_PADDING = 12
local STAKE_MARGIN = 16
local STAKES_Y = 505
local STAKE_LABEL_SIZE = 22
-- Before the pages (-129), so sliding the strip never turns the page.
local STAKES_PRIORITY = -140

local TITLE_Y_FROM_TOP = 40
local LOBBY_Z = 100

local function log(text)
    LuaBridge:log(6, "lobby: " .. text)
end

local function nineSlice(size, tint)
    local sprite = MFScale9Sprite:createWithFile(BUTTON_IMAGE, BUTTON_RECT, BUTTON_CENTRE)
    if sprite == nil then return nil end
    sprite:setContentSize(size)
    if tint then sprite:setColor(tint) end
    return sprite
end

-- A menu item drawn as a nine-slice button, with a label on its middle.
local function button(size, text, labelSize, onTap)
    local normal, pressed = nineSlice(size), nineSlice(size, PRESSED_TINT)
    if normal == nil or pressed == nil then return nil end
    local item = MenuItemSprite:create(normal, pressed)
    local label = LabelTTF:create(text, FONT, labelSize)
    label:setColor(LABEL_COLOUR)
    label:setAnchorPoint(Point(0.5, 0.5))
    label:setPosition(size.width / 2, size.height / 2)
    item:addChild(label, 1)
    item:registerScriptTapHandler(onTap)
    return item
end

local function tableButton(entry, onTableChosen)
    local item = button(TABLE_SIZE, entry.name .. "  " .. entry.stakes, TABLE_LABEL_SIZE, function()
        log("table " .. entry.id .. " chosen")
        onTableChosen(entry)
    end)
    if item then item:setTag(entry.id) end
    return item
end

-- Where the n-th table of a page (from 0) sits: four columns, rows downward.
local function gridPosition(win, n)
    local column = n % COLUMNS
    local row = math.floor(n / COLUMNS)
    return win.width / 2 + (column - (COLUMNS - 1) / 2) * COLUMN_STEP, FIRST_ROW_Y - row * ROW_STEP
end

local function tablePage(win, tables, first, onTableChosen)
    local page = Layer:create()
    local menu = Menu:create()
    menu:setPosition(0, 0)
    for n = 0, TABLES_PER_PAGE - 1 do
        local entry = tables[first + n]
        if entry == nil then break end
        local item = tableButton(entry, onTableChosen)
        if item then
            item:setPosition(gridPosition(win, n))
            menu:addChild(item)
        end
    end
    page:addChild(menu)
    return page
end

local function tablePages(win, tables, onTableChosen)
    local pages = Array:create()
    for first = 1, #tables, TABLES_PER_PAGE do
        pages:addObject(tablePage(win, tables, first, onTableChosen))
    end
    return MFScrollLayer:nodeWithLayers(pages, 0)
end

local function stakesStrip(win, stakes, onStakesChosen)
    local strip = MFMenuAdvanced:create()
    for i, stake in ipairs(stakes) do
        local item = button(STAKE_SIZE, stake, STAKE_LABEL_SIZE, function()
            log("stakes " .. stake .. " chosen")
            onStakesChosen(stake)
        end)
        if item then strip:addChild(item, 0, i) end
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

-- options: tables (the list of { id, name, stakes }), stakes (texts for the strip),
-- onTableChosen(entry), onStakesChosen(stake). Shown over the running scene.
function Lobby.show(options)
    local director = Director:getInstance()
    local scene = director:getRunningScene()
    if scene == nil then return nil end
    local win = director:getWinSize()
    local root = LayerColor:create(BACKGROUND)
    root:addChild(title(win, "Choose a table"))
    local pages = tablePages(win, options.tables, options.onTableChosen)
    if pages then root:addChild(pages) end
    -- Above the pages, so its buttons are drawn over the sliding tables.
    root:addChild(stakesStrip(win, options.stakes or {}, options.onStakesChosen or function() end), 1)
    scene:addChild(root, LOBBY_Z)
    Lobby.root = root
    Lobby.pages = pages
    log("shown with " .. #options.tables .. " tables on " .. (pages and pages:numPages() or 0) .. " pages")
    return root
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
    Lobby.root, Lobby.pages = nil, nil
    log("hidden")
end

return Lobby
