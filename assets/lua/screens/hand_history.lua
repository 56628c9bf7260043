-- The hand histories on screen: a "History" button in the upper row of the table screen's
-- bottom-left corner opens, over the whole window, the list of the last hands (newest first,
-- "Hand #123 - won 40"), and a hand tapped there opens its page: the player's cards, the board,
-- the pots, who won what, the hands shown and the dealer's lines. "Back" leads from a page to
-- the list, "Close" (or the back key) closes the history.

local History = require("lua.hand_history")
local Cover = require("lua.screen_cover")
local stage = require("lua.stage")
local Autoplay = require("lua.autoplay")
local nineSliceButton = require("lua.widgets.nine_slice_button")
local withCommas = require("lua.amounts").text

local FONT = "Arial"
local BACKGROUND = Color4B(18, 40, 30, 255)
local TEXT_COLOUR = Color3B(250, 240, 220)
local DEALER_COLOUR = Color3B(255, 196, 84)
-- The button's place: x 174..324, y 74..128 of the bottom-left zone's upper row.
local BUTTON_SIZE = Size(150, 54)
local BUTTON_CENTRE = Point(249, 101)
local BUTTON_LABEL_SIZE = 24
local BUTTON_Z = 90
local SCREEN_Z = 110
local TITLE_SIZE = 30
-- The page starts below the banners' band, so a banner never lies over its buttons.
local BANNER_BAND = require("lua.table_zones").BANNER_HEIGHT
local TITLE_MARGIN = BANNER_BAND + 40
local CORNER_BUTTON_SIZE = Size(150, 56)
local CORNER_MARGIN = 12
local ROW_SIZE = Size(500, 42)
local ROW_LABEL_SIZE = 22
local ROWS_PER_COLUMN = 10
local ROW_STEP = 46
local LIST_TOP_MARGIN = BANNER_BAND + 110
local PAGE_FONT_SIZE = 20
local LINES_FONT_SIZE = 17
local MIN_LINES_FONT_SIZE = 9
local LINE_SPACING = 1.2  -- a line's height for its type size
local PAGE_MARGIN = 40
local PAGE_TOP_MARGIN = BANNER_BAND + 100
local COLUMN_GAP = 30

local Screen = { button = nil, root = nil, page = nil }

local log = require("lua.log").named("hand_history_screen")

local function label(text, size, colour, dimensions)
    local made
    if dimensions then
        made = LabelTTF:create(text, FONT, size, dimensions, kTextAlignmentLeft)
    else
        made = LabelTTF:create(text, FONT, size)
    end
    made:setColor(colour or TEXT_COLOUR)
    return made
end

local function placedButton(size, text, labelSize, position, onTap)
    local item = nineSliceButton(size, text, labelSize, onTap)
    if item == nil then return nil end
    local menu = Menu:create()
    menu:addChild(item)
    menu:setPosition(position)
    return menu
end

local function cardsText(cards)
    if #cards == 0 then return "-" end
    return table.concat(cards, " ")
end

local function potsText(pots)
    local parts = {}
    for i, pot in ipairs(pots) do parts[i] = withCommas(pot) end
    if #parts == 0 then return "-" end
    return table.concat(parts, ", ")
end

-- What a hand's page says besides the dealer's lines, one line each.
function Screen.factsOf(record)
    local facts = {}
    local function add(text) facts[#facts + 1] = text end
    if record.table then add("Table: " .. record.table) end
    if record.small and record.big then add("Blinds: " .. withCommas(record.small) .. "/" .. withCommas(record.big)) end
    add("Your cards: " .. cardsText(record.cards))
    add("Board: " .. cardsText(record.board))
    add("Pots: " .. potsText(record.pots))
    for _, shown in ipairs(record.shown) do add(shown.name .. " showed " .. cardsText(shown.cards)) end
    for _, winner in ipairs(record.winners) do
        add(winner.name .. " won " .. withCommas(winner.amount) .. (winner.text and (" (" .. winner.text .. ")") or ""))
    end
    return facts
end

local function clearPage()
    if Screen.page then Screen.page:removeFromParentAndCleanup(true) end
    Screen.page = Node:create()
    Screen.root:addChild(Screen.page, 1)
    return Screen.page
end

local function addTitle(page, win, text)
    local title = label(text, TITLE_SIZE)
    title:setAnchorPoint(Point(0.5, 0.5))
    title:setPosition(win.width / 2, win.height - TITLE_MARGIN)
    page:addChild(title)
end

local showList

local function showHand(record)
    local win = Director:getInstance():getWinSize()
    local page = clearPage()
    addTitle(page, win, History.summary(record))
    local back = placedButton(CORNER_BUTTON_SIZE, "Back", BUTTON_LABEL_SIZE,
        Point(CORNER_MARGIN + CORNER_BUTTON_SIZE.width / 2, win.height - TITLE_MARGIN), showList)
    if back then page:addChild(back, 1) end
    local columnWidth = (win.width - 2 * PAGE_MARGIN - COLUMN_GAP) / 2
    local facts = label(table.concat(Screen.factsOf(record), "\n"), PAGE_FONT_SIZE, TEXT_COLOUR, Size(columnWidth, 0))
    facts:setAnchorPoint(Point(0, 1))
    facts:setPosition(PAGE_MARGIN, win.height - PAGE_TOP_MARGIN)
    page:addChild(facts)
    -- A long hand's lines get a smaller type, so the last of them (the showdown) still shows.
    local linesHeight = win.height - PAGE_TOP_MARGIN - PAGE_MARGIN / 2
    local fontSize = math.max(MIN_LINES_FONT_SIZE,
        math.min(LINES_FONT_SIZE, math.floor(linesHeight / (math.max(#record.lines, 1) * LINE_SPACING))))
    local lines = label(#record.lines > 0 and table.concat(record.lines, "\n") or "No dealer lines", fontSize,
        DEALER_COLOUR, Size(columnWidth, linesHeight))
    lines:setAnchorPoint(Point(0, 1))
    lines:setPosition(PAGE_MARGIN + columnWidth + COLUMN_GAP, win.height - PAGE_TOP_MARGIN)
    page:addChild(lines)
    Screen.shownHand = record
    log.info("hand " .. record.id .. " shown")
end

showList = function()
    local win = Director:getInstance():getWinSize()
    local page = clearPage()
    Screen.shownHand = nil
    local records = History.hands()
    addTitle(page, win, #records > 0 and "Your last hands" or "No hands played yet")
    local menu = Menu:create()
    menu:setPosition(0, 0)
    page:addChild(menu)
    local columnStep = win.width / 2
    for i, record in ipairs(records) do
        local item = nineSliceButton(ROW_SIZE, History.summary(record), ROW_LABEL_SIZE, function() showHand(record) end)
        if item then
            local column, row = math.floor((i - 1) / ROWS_PER_COLUMN), (i - 1) % ROWS_PER_COLUMN
            item:setPosition(columnStep * (column + 0.5), win.height - LIST_TOP_MARGIN - row * ROW_STEP)
            menu:addChild(item)
        end
    end
    log.info("list shown with " .. #records .. " hands")
end

function Screen.isShown()
    return Screen.root ~= nil
end

function Screen.close()
    if Screen.root == nil then return end
    Screen.root:removeFromParentAndCleanup(true)
    Screen.root, Screen.page, Screen.shownHand = nil, nil, nil
    Cover.set("hand_history", false)
    log.info("closed")
end

function Screen.open()
    local parent = stage()
    if parent == nil or Screen.root ~= nil then return end
    local win = Director:getInstance():getWinSize()
    local root = LayerColor:create(BACKGROUND)
    local close = placedButton(CORNER_BUTTON_SIZE, "Close", BUTTON_LABEL_SIZE,
        Point(win.width - CORNER_MARGIN - CORNER_BUTTON_SIZE.width / 2, win.height - TITLE_MARGIN), Screen.close)
    if close then root:addChild(close, 2) end
    parent:addChild(root, SCREEN_Z)
    Screen.root = root
    Cover.set("hand_history", true)
    showList()
end

Screen.showHand = showHand
Screen.showList = function() if Screen.root then showList() end end

local function addButton()
    local parent = stage()
    if parent == nil then return end
    if Screen.button ~= nil and Screen.button:isRunning() then return end
    local menu = placedButton(BUTTON_SIZE, "History", BUTTON_LABEL_SIZE, BUTTON_CENTRE, Screen.open)
    if menu == nil then return end
    menu:setVisible(not Cover.isCovered())
    parent:addChild(menu, BUTTON_Z)
    Screen.button = menu
end

App.addListener(function(command, data)
    if command == "POKER_MESSAGE" and type(data) == "table" and data.name == "pb_table_state" then
        addButton()
    elseif command == "cover_changed" and Screen.button and type(data) == "table" then
        Screen.button:setVisible(not data.covered)
    elseif command == "table_left" then
        Screen.close()
    elseif command == "turn_started" and Screen.root ~= nil and not Autoplay.isOn() then
        -- The history covers the action bar: the player's own turn comes first (a turn the
        -- auto-player plays needs no taps).
        log.info("closed for the player's turn")
        Screen.close()
    end
end)

-- Loaded again while the app runs: the new version draws its own button (and list) in place
-- of the old one's.
function Screen.reload(old)
    local wasOpen = type(old.isShown) == "function" and old.isShown()
    if wasOpen then old.close() end
    if old.button ~= nil then
        old.button:removeFromParentAndCleanup(true)
        addButton()
    end
    if wasOpen then Screen.open() end
end

return Screen
