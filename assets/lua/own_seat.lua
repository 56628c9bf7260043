-- The player's own entry in a table state as the server sent it, and what it says of their
-- seat: in the hand, sat out, out of chips. Every member comes from the server, so each is
-- checked for its kind before it is read.

local protocol = require("generated.protocol")
local Bits = require("lua.bits")

local SITTING_OUT = protocol.player_state.SITTING_OUT
local actions = protocol.action_type
local FOLDED, ALLIN = protocol.player_state.FOLDED, protocol.player_state.ALLIN

local OwnSeat = {}

local function number(value)
    return type(value) == "number" and value == value and value or nil
end

-- The entry of the player with this id, or nil when they have none in the state.
function OwnSeat.entry(state, playerId)
    if type(state) ~= "table" or type(state.players) ~= "table" or playerId == nil then return nil end
    for _, player in ipairs(state.players) do
        if type(player) == "table" and player.id == playerId then return player end
    end
    return nil
end

function OwnSeat.stack(entry)
    return type(entry) == "table" and number(entry.stack) or 0
end

function OwnSeat.isSatOut(entry)
    return type(entry) == "table" and entry.state == SITTING_OUT
end

-- Out of chips between hands: an all-in player has none either, but is still in the hand.
function OwnSeat.isBust(entry)
    return type(entry) == "table" and OwnSeat.stack(entry) <= 0 and entry.state ~= ALLIN and entry.has_cards ~= true
end

-- Still holding cards in the hand being played, and able to act in it.
function OwnSeat.canStillAct(entry)
    return type(entry) == "table" and entry.has_cards == true and entry.state ~= FOLDED and entry.state ~= ALLIN
        and entry.state ~= SITTING_OUT
end

-- The pre-action the server keeps for the player and will play when their turn comes, or nil:
-- any but "Check", which it plays only when the player may check (else the turn is theirs).
function OwnSeat.preactionToPlay(entry)
    if type(entry) ~= "table" then return nil end
    local kept = entry.preaction_state
    if kept == actions.PRECHECKFOLD or kept == actions.PRECALL or kept == actions.PREFOLD then return kept end
    if kept == actions.PRECHECK and Bits.has(entry.allowed_actions, actions.CHECK) then return kept end
    return nil
end

-- The newest non-zero hand id of a state, or nil.
function OwnSeat.handId(state)
    local hand = type(state) == "table" and number(state.hand_id)
    if hand and hand >= 1 then return hand end
    return nil
end

return OwnSeat
