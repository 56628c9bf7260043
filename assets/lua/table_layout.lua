-- Where the table screen's pieces go: nine places evenly round the felt inside the table's zone
-- (lua/table_zones.lua), place 0 at the bottom middle (the player's own seat) and the rest
-- clockwise, and for each place where its panel, cards, bet, last action, clock and the dealer
-- button sit. Plain numbers only; the screen puts its nodes there.

local Zones = require("lua.table_zones")

local Layout = {}

Layout.PLACES = 9
Layout.PANEL_WIDTH, Layout.PANEL_HEIGHT = 164, 52
Layout.FELT_WIDTH, Layout.FELT_HEIGHT = 900, 430
Layout.CARD_WIDTH, Layout.CARD_HEIGHT = 60, 84
Layout.CARD_SCALE, Layout.OWN_CARD_SCALE, Layout.BOARD_CARD_SCALE = 0.62, 0.9, 0.9
Layout.TAG_WIDTH, Layout.TAG_HEIGHT = 96, 20
Layout.RAISE = 10                         -- how far a winning card rises

local PLACE_STEP = 360 / Layout.PLACES    -- degrees between places
local MAX_RADIUS_X = 440
local EDGE_MARGIN = 4                     -- between a panel and its zone's edge
local OWN_PANEL_LIFT = 48                 -- the own panel's centre above the zone's bottom
local AVATAR_X = -Layout.PANEL_WIDTH / 2 + 26
local TEXT_X = 24                         -- name and stack, centred right of the avatar
local NAME_Y, STACK_Y = 10, -11
local CARDS_GAP = 40                      -- from the panel's edge towards the middle
local BET_GAP = 92
local AMOUNT_GAP = 18                     -- between a bet's chip and its amount
local SIDEWAYS = 0.3                      -- how far a place faces sideways to count as a side
local CARD_SPREAD = 0.55                  -- of a card's width between a seat's two cards
local CARD_TILT = 6
local OWN_CARDS_GAP = 10                  -- between the own panel and the own cards on its right
local OWN_CARDS_STEP = 40
local OWN_CARDS_LIFT = 12
local STRENGTH_GAP = 12                   -- below the own cards
local DEALER_INSET = 12                   -- from the panel's outer end
local DEALER_GAP = 20                     -- from the panel's edge to the button's centre
local CLOCK_INSET = 10

Layout.BOARD_STEP = 60
Layout.POT_Y = 72                         -- above the felt's centre
Layout.POT_CHIPS_X, Layout.POT_LABEL_X = -56, -34
Layout.POT_CHIP_STEP = 4
Layout.TITLE_X, Layout.TITLE_INSET = 12, 14

function Layout.centre()
    local zone = Zones.table()
    return zone[1] + zone[3] / 2, zone[2] + zone[4] / 2
end

local function radii()
    local zone = Zones.table()
    local rx = math.min(MAX_RADIUS_X, zone[3] / 2 - Layout.PANEL_WIDTH / 2 - EDGE_MARGIN)
    local ry = zone[4] / 2 - Layout.PANEL_HEIGHT / 2 - EDGE_MARGIN
    return rx, ry
end

-- The centre of a place's panel.
function Layout.placePosition(place)
    local angle = math.rad(-90 - place * PLACE_STEP)
    local cx, cy = Layout.centre()
    local rx, ry = radii()
    if place == 0 then return cx, Zones.table()[2] + OWN_PANEL_LIFT end
    return cx + rx * math.cos(angle), cy + ry * math.sin(angle)
end

-- The unit vector from a place towards the felt's middle, and how far along it the panel ends.
local function inwards(x, y)
    local cx, cy = Layout.centre()
    local dx, dy = cx - x, cy - y
    local length = math.sqrt(dx * dx + dy * dy)
    local ux, uy = dx / length, dy / length
    local edge = math.min(Layout.PANEL_WIDTH / 2 / math.max(math.abs(ux), 1e-3),
        Layout.PANEL_HEIGHT / 2 / math.max(math.abs(uy), 1e-3))
    return ux, uy, edge
end

local function ownCards(x, y)
    local scale = Layout.OWN_CARD_SCALE
    local first = x + Layout.PANEL_WIDTH / 2 + OWN_CARDS_GAP + Layout.CARD_WIDTH * scale / 2
    local cardsY = y + OWN_CARDS_LIFT
    return { { first, cardsY }, { first + OWN_CARDS_STEP, cardsY } }, scale,
        { first + OWN_CARDS_STEP / 2, cardsY - Layout.CARD_HEIGHT * scale / 2 - STRENGTH_GAP }
end

local function seatCards(x, y, ux, uy, edge)
    local scale = Layout.CARD_SCALE
    local at = edge + CARDS_GAP
    local spread = Layout.CARD_WIDTH * scale * CARD_SPREAD
    return { { x + ux * at - spread, y + uy * at }, { x + ux * at + spread, y + uy * at } }, scale
end

-- Every piece of a place: { x, y } points, the cards' scale and tilt, the amount's anchor.
function Layout.seat(place)
    local x, y = Layout.placePosition(place)
    local ux, uy, edge = inwards(x, y)
    local _, cy = Layout.centre()
    local seat = { panel = { x, y }, avatar = { x + AVATAR_X, y }, name = { x + TEXT_X, y + NAME_Y },
        stack = { x + TEXT_X, y + STACK_Y }, tilt = CARD_TILT, own = place == 0 }
    if seat.own then
        seat.cards, seat.cardScale, seat.strength = ownCards(x, y)
    else
        seat.cards, seat.cardScale = seatCards(x, y, ux, uy, edge)
    end
    local betAt = edge + BET_GAP
    if seat.own then betAt = Layout.PANEL_HEIGHT / 2 + Layout.TAG_HEIGHT + BET_GAP / 2 end
    seat.bet = { x + ux * betAt, y + uy * betAt }
    -- The amount reads away from the seat's cards: to the left of the chip on the right half.
    local leftward = ux < -SIDEWAYS
    seat.amountAnchorX = leftward and 1 or 0
    seat.amount = { seat.bet[1] + (leftward and -AMOUNT_GAP or AMOUNT_GAP), seat.bet[2] }
    -- The last action straddles the panel's edge that faces the felt's middle line, the clock
    -- the edge away from it; the button sits beside the first, at the panel's outer end.
    local facing = (y < cy or seat.own) and 1 or -1
    seat.tag = { x, y + facing * Layout.PANEL_HEIGHT / 2 }
    seat.clock = { x, y - facing * Layout.PANEL_HEIGHT / 2, Layout.PANEL_WIDTH - 2 * CLOCK_INSET }
    local outward = leftward and 1 or -1
    seat.dealer = { x + outward * (Layout.PANEL_WIDTH / 2 - DEALER_INSET),
        y + facing * (Layout.PANEL_HEIGHT / 2 + DEALER_GAP) }
    return seat
end

function Layout.boardPosition(index, count)
    local cx, cy = Layout.centre()
    return cx + (index - (count + 1) / 2) * Layout.BOARD_STEP, cy
end

function Layout.potChipPosition(index)
    local cx, cy = Layout.centre()
    return cx + Layout.POT_CHIPS_X, cy + Layout.POT_Y + (index - 1) * Layout.POT_CHIP_STEP
end

function Layout.potLabelPosition()
    local cx, cy = Layout.centre()
    return cx + Layout.POT_LABEL_X, cy + Layout.POT_Y + Layout.POT_CHIP_STEP
end

-- The table's name, at the top left of its zone.
function Layout.titlePosition()
    local zone = Zones.table()
    return zone[1] + Layout.TITLE_X, zone[2] + zone[4] - Layout.TITLE_INSET
end

return Layout
