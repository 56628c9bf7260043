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
Layout.CARD_SCALE, Layout.OWN_CARD_SCALE, Layout.BOARD_CARD_SCALE = 0.62, 0.9, 0.8
Layout.TAG_WIDTH, Layout.TAG_HEIGHT = 100, 18
Layout.RAISE = 6                          -- how far a winning card rises
Layout.AVATAR_SIZE = 56                   -- the head portrait, a little taller than the panel

local PLACE_STEP = 360 / Layout.PLACES    -- degrees between places
local MAX_RADIUS_X = 440
local EDGE_MARGIN = 4                     -- between a seat's outermost piece and its zone's edge
local OWN_PANEL_LIFT = 44                 -- the own panel's centre above the zone's bottom
local AVATAR_X = -Layout.PANEL_WIDTH / 2 + 26
local TEXT_X = 24                         -- name and stack, centred right of the avatar
local NAME_Y, STACK_Y = 10, -11
local GAP = 4                             -- between one piece and the next along a seat's way in
local CARD_SPREAD = 0.55                  -- of a card's width between a seat's two cards
local CARD_TILT = 6
local CHIP = 32
local AMOUNT_HEIGHT = 18
local DEALER_GAP = 20                     -- from the panel's end to the button's centre
local DEALER_ROOM = DEALER_GAP + CHIP / 2
local TAG_INSIDE = 6                      -- how far the last action's tag reaches into the panel
local TEXT_LEFT = -24                     -- where the panel's text column starts, past the avatar
local TEXT_RIGHT_INSET = 8

Layout.BOARD_STEP = 60
Layout.POT_Y = 54                         -- the pot's chips above the felt's centre
Layout.STRENGTH_WIDTH = 110               -- the name of the player's best hand
Layout.AMOUNT_WIDTH = 92                  -- a bet under or over its chip
Layout.POT_CHIPS_X, Layout.POT_LABEL_X = -56, -34
Layout.POT_LABEL_WIDTH = 240
Layout.POT_CHIP_STEP = 6
Layout.TITLE_X, Layout.TITLE_INSET = 12, 14

function Layout.centre()
    local zone = Zones.table()
    return zone[1] + zone[3] / 2, zone[2] + zone[4] / 2
end

local function radii()
    local zone = Zones.table()
    local rx = math.min(MAX_RADIUS_X, zone[3] / 2 - Layout.PANEL_WIDTH / 2 - DEALER_ROOM - EDGE_MARGIN)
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

-- The unit vector from a place towards the felt's middle.
local function inwards(x, y)
    local cx, cy = Layout.centre()
    local dx, dy = cx - x, cy - y
    local length = math.sqrt(dx * dx + dy * dy)
    return dx / length, dy / length
end

-- How far along (ux, uy) a box of half-size (hx, hy) must be from a box of half-size
-- (fromX, fromY) to clear it.
local function clearance(ux, uy, hx, hy, fromX, fromY)
    return math.min((fromX + hx) / math.max(math.abs(ux), 1e-3), (fromY + hy) / math.max(math.abs(uy), 1e-3))
end

-- A seat's two cards, tilted. Raised winning cards need no room of their own: at the showdown
-- the bets have gone to the pot.
local function cardsHalfSize(scale)
    local w, h = Layout.CARD_WIDTH * scale, Layout.CARD_HEIGHT * scale
    local tilt = math.rad(CARD_TILT)
    local halfWidth = (w * math.cos(tilt) + h * math.sin(tilt)) / 2
    local halfHeight = (h * math.cos(tilt) + w * math.sin(tilt)) / 2
    return Layout.CARD_WIDTH * scale * CARD_SPREAD + halfWidth + 1, halfHeight + 1
end
local CARDS_HALF_WIDTH, CARDS_HALF_HEIGHT = cardsHalfSize(Layout.CARD_SCALE)
local BET_HALF_WIDTH, BET_HALF_HEIGHT = Layout.AMOUNT_WIDTH / 2, (CHIP + AMOUNT_HEIGHT + 2) / 2
-- The panel with its last action's tag, which reaches out of the panel's facing edge.
local PANEL_HALF_HEIGHT = Layout.PANEL_HEIGHT / 2 + Layout.TAG_HEIGHT - TAG_INSIDE

-- How each place's cards and bet go in from its panel, by its distance in places from the
-- player's own (the two halves mirror each other): the cards along the way in ("diagonal"
-- towards the felt's middle, "across" to it, "down" from the top), the bet past them
-- ("beyond"), beside them towards the middle or away from it, or "under" them. Nine seats
-- only fit round the felt with the room each place has used this way.
local WAYS = {
    [1] = { cards = "diagonal", bet = "away" },
    [2] = { cards = "diagonal", bet = "beyond" },
    [3] = { cards = "across", bet = "under" },
    [4] = { cards = "down", bet = "middle" },
}

-- The bet box (the chip, its amount on the side towards the felt's middle line) centred on (bx, by).
local function putBet(seat, bx, by, facing)
    seat.bet = { bx, by - facing * (AMOUNT_HEIGHT / 2 + 1) }
    seat.amount = { bx, by + facing * CHIP / 2 }
end

local function seatCards(seat, place, x, y, facing)
    local cx, cy = Layout.centre()
    local way = WAYS[math.min(place, Layout.PLACES - place)]
    local toMiddle = x < cx and 1 or -1
    local ux, uy = inwards(x, y)
    if way.cards == "across" then ux, uy = toMiddle, 0 end
    if way.cards == "down" then ux, uy = 0, -1 end
    local panelHalfHeight = uy * facing > 0 and PANEL_HALF_HEIGHT or Layout.AVATAR_SIZE / 2
    local at = clearance(ux, uy, CARDS_HALF_WIDTH, CARDS_HALF_HEIGHT, Layout.PANEL_WIDTH / 2, panelHalfHeight) + GAP
    local cardsX, cardsY = x + ux * at, y + uy * at
    local spread = Layout.CARD_WIDTH * Layout.CARD_SCALE * CARD_SPREAD
    seat.cards, seat.cardScale = { { cardsX - spread, cardsY }, { cardsX + spread, cardsY } }, Layout.CARD_SCALE
    local besides = CARDS_HALF_WIDTH + GAP + BET_HALF_WIDTH
    if way.bet == "beyond" then
        local further = clearance(ux, uy, BET_HALF_WIDTH, BET_HALF_HEIGHT, CARDS_HALF_WIDTH, CARDS_HALF_HEIGHT) + GAP
        putBet(seat, cardsX + ux * further, cardsY + uy * further, facing)
    elseif way.bet == "under" then
        putBet(seat, cardsX, cardsY + (y < cy and 1 or -1) * (CARDS_HALF_HEIGHT + GAP + BET_HALF_HEIGHT), facing)
    else
        putBet(seat, cardsX + (way.bet == "middle" and toMiddle or -toMiddle) * besides, cardsY, facing)
    end
    seat.dealer = { x - toMiddle * (Layout.PANEL_WIDTH / 2 + DEALER_GAP), y }
end

-- The player's own seat: larger cards above the panel and its tag, the hand's name beside the
-- panel under them, the bet left of the panel with the button above it.
local function ownSeat(seat, x, y)
    local scale = Layout.OWN_CARD_SCALE
    local spread = Layout.CARD_WIDTH * scale * CARD_SPREAD
    local cardsY = y + PANEL_HALF_HEIGHT + GAP + select(2, cardsHalfSize(scale))
    seat.cards, seat.cardScale = { { x - spread, cardsY }, { x + spread, cardsY } }, scale
    seat.strength = { x + Layout.PANEL_WIDTH / 2 + GAP + Layout.STRENGTH_WIDTH / 2, y }
    local betX = x - Layout.PANEL_WIDTH / 2 - GAP - BET_HALF_WIDTH
    putBet(seat, betX, y, 1)
    seat.dealer = { betX, y + BET_HALF_HEIGHT + GAP + CHIP / 2 }
end

-- Every piece of a place: { x, y } points, the cards' scale and tilt.
function Layout.seat(place)
    local x, y = Layout.placePosition(place)
    local _, cy = Layout.centre()
    -- Below the felt's middle line the seat's pieces face up, above it down.
    local facing = (y < cy or place == 0) and 1 or -1
    local seat = { panel = { x, y }, avatar = { x + AVATAR_X, y }, name = { x + TEXT_X, y + NAME_Y },
        stack = { x + TEXT_X, y + STACK_Y }, tilt = CARD_TILT, own = place == 0, facing = facing }
    if seat.own then
        ownSeat(seat, x, y)
    else
        seatCards(seat, place, x, y, facing)
    end
    -- Over the text column, clear of the avatar: the last action straddles the panel's edge
    -- that faces the felt's middle line, the clock the edge away from it.
    local columnLeft, columnRight = x + TEXT_LEFT, x + Layout.PANEL_WIDTH / 2 - TEXT_RIGHT_INSET
    local column = (columnLeft + columnRight) / 2
    seat.tag = { column, y + facing * (Layout.PANEL_HEIGHT / 2 + Layout.TAG_HEIGHT / 2 - TAG_INSIDE) }
    seat.clock = { column, y - facing * Layout.PANEL_HEIGHT / 2, columnRight - columnLeft }
    return seat
end

function Layout.boardPosition(index, count)
    local cx, cy = Layout.centre()
    return cx + (index - (count + 1) / 2) * Layout.BOARD_STEP, cy
end

-- The pot's chips lie in a row that leans on the label, the first one nearest to it.
function Layout.potChipPosition(index)
    local cx, cy = Layout.centre()
    return cx + Layout.POT_CHIPS_X - (index - 1) * Layout.POT_CHIP_STEP, cy + Layout.POT_Y
end

function Layout.potLabelPosition()
    local cx, cy = Layout.centre()
    return cx + Layout.POT_LABEL_X, cy + Layout.POT_Y
end

-- The table's name, at the top left of its zone.
function Layout.titlePosition()
    local zone = Zones.table()
    return zone[1] + Layout.TITLE_X, zone[2] + zone[4] - Layout.TITLE_INSET
end

return Layout
