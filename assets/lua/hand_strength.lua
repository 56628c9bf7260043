-- The best poker hand that some cards make, named as the player reads it: the pocket cards
-- alone before the flop, the pocket and the board after it. Pure Lua, no engine calls.
--
-- Cards are {rank = 2..14, suit = 0..3}; anything else, and a second copy of a card, is
-- skipped, since the cards may come straight from a server message.

local HandStrength = {}

HandStrength.HIGH_CARD = 0
HandStrength.PAIR = 1
HandStrength.TWO_PAIR = 2
HandStrength.THREE_OF_A_KIND = 3
HandStrength.STRAIGHT = 4
HandStrength.FLUSH = 5
HandStrength.FULL_HOUSE = 6
HandStrength.FOUR_OF_A_KIND = 7
HandStrength.STRAIGHT_FLUSH = 8

local MIN_CARDS = 2
local MAX_CARDS = 7       -- two pocket cards and a full board
local HAND_SIZE = 5
local ACE, FIVE = 14, 5
local LAST_SUIT = 3

local RANK_NAMES = {
    [2] = "two", [3] = "three", [4] = "four", [5] = "five", [6] = "six", [7] = "seven",
    [8] = "eight", [9] = "nine", [10] = "ten", [11] = "jack", [12] = "queen", [13] = "king",
    [14] = "ace",
}
local RANK_PLURALS = {
    [2] = "twos", [3] = "threes", [4] = "fours", [5] = "fives", [6] = "sixes", [7] = "sevens",
    [8] = "eights", [9] = "nines", [10] = "tens", [11] = "jacks", [12] = "queens", [13] = "kings",
    [14] = "aces",
}

local function integerIn(value, low, high)
    return type(value) == "number" and value % 1 == 0 and value >= low and value <= high
end

-- The valid, distinct cards among `cards` (at most a full hand's worth), as fresh tables
-- sorted from the highest rank down, so every choice below is deterministic.
local function validCards(cards)
    local out, seen = {}, {}
    if type(cards) ~= "table" then return out end
    for _, card in ipairs(cards) do
        if #out == MAX_CARDS then break end
        if type(card) == "table" and integerIn(card.rank, 2, ACE) and integerIn(card.suit, 0, LAST_SUIT) then
            local key = card.rank * 4 + card.suit
            if not seen[key] then
                seen[key] = true
                out[#out + 1] = { rank = card.rank, suit = card.suit }
            end
        end
    end
    table.sort(out, function(a, b)
        if a.rank ~= b.rank then return a.rank > b.rank end
        return a.suit > b.suit
    end)
    return out
end

-- Cards grouped by rank: a list of {rank, cards}, the largest group first, higher ranks first
-- among groups of one size.
local function rankGroups(cards)
    local byRank, groups = {}, {}
    for _, card in ipairs(cards) do
        local group = byRank[card.rank]
        if not group then
            group = { rank = card.rank, cards = {} }
            byRank[card.rank] = group
            groups[#groups + 1] = group
        end
        group.cards[#group.cards + 1] = card
    end
    table.sort(groups, function(a, b)
        if #a.cards ~= #b.cards then return #a.cards > #b.cards end
        return a.rank > b.rank
    end)
    return groups
end

-- The highest five cards of consecutive ranks among `cards` (sorted high to low), read from the
-- top down; the ace also plays low, under the two, for the five-high straight.
local function bestStraight(cards)
    local oneByRank = {}
    for _, card in ipairs(cards) do
        oneByRank[card.rank] = oneByRank[card.rank] or card
    end
    oneByRank[1] = oneByRank[ACE]
    for top = ACE, FIVE, -1 do
        local run = {}
        for rank = top, top - HAND_SIZE + 1, -1 do
            if not oneByRank[rank] then break end
            run[#run + 1] = oneByRank[rank]
        end
        if #run == HAND_SIZE then return run end
    end
    return nil
end

local function flushSuitCards(cards)
    local bySuit = {}
    for _, card in ipairs(cards) do
        bySuit[card.suit] = bySuit[card.suit] or {}
        table.insert(bySuit[card.suit], card)
    end
    for suit = 0, LAST_SUIT do
        if bySuit[suit] and #bySuit[suit] >= HAND_SIZE then return bySuit[suit] end
    end
    return nil
end

-- `lead` followed by the highest other cards, up to a full hand.
local function withKickers(lead, cards)
    local hand, used = {}, {}
    for _, card in ipairs(lead) do
        hand[#hand + 1] = card
        used[card] = true
    end
    for _, card in ipairs(cards) do
        if #hand == HAND_SIZE then break end
        if not used[card] then hand[#hand + 1] = card end
    end
    return hand
end

local function firstCards(cards, count)
    local out = {}
    for i = 1, math.min(count, #cards) do out[i] = cards[i] end
    return out
end

local function joined(...)
    local out = {}
    for _, list in ipairs({ ... }) do
        for _, card in ipairs(list) do out[#out + 1] = card end
    end
    return out
end

local function result(category, name, cards)
    return { category = category, name = name, cards = cards }
end

local function straightName(prefix, run)
    return prefix .. ", " .. RANK_NAMES[run[1].rank] .. " high"
end

local function straightFlush(cards)
    local suited = flushSuitCards(cards)
    local run = suited and bestStraight(suited)
    if not run then return nil end
    if run[1].rank == ACE then return result(HandStrength.STRAIGHT_FLUSH, "Royal flush", run) end
    return result(HandStrength.STRAIGHT_FLUSH, straightName("Straight flush", run), run)
end

local function fourOfAKind(cards, groups)
    if #groups[1].cards < 4 then return nil end
    return result(HandStrength.FOUR_OF_A_KIND, "Four of a kind, " .. RANK_PLURALS[groups[1].rank],
        withKickers(groups[1].cards, cards))
end

local function fullHouse(groups)
    local trips, pair = groups[1], groups[2]
    if #trips.cards < 3 or not pair or #pair.cards < 2 then return nil end
    return result(HandStrength.FULL_HOUSE,
        "Full house, " .. RANK_PLURALS[trips.rank] .. " over " .. RANK_PLURALS[pair.rank],
        joined(trips.cards, firstCards(pair.cards, 2)))
end

local function flush(cards)
    local suited = flushSuitCards(cards)
    if not suited then return nil end
    local hand = firstCards(suited, HAND_SIZE)
    return result(HandStrength.FLUSH, "Flush, " .. RANK_NAMES[hand[1].rank] .. " high", hand)
end

local function straight(cards)
    local run = bestStraight(cards)
    if not run then return nil end
    return result(HandStrength.STRAIGHT, straightName("Straight", run), run)
end

local function threeOfAKind(cards, groups)
    if #groups[1].cards < 3 then return nil end
    return result(HandStrength.THREE_OF_A_KIND, "Three of a kind, " .. RANK_PLURALS[groups[1].rank],
        withKickers(groups[1].cards, cards))
end

-- With three pairs the third pair's higher card may still be the kicker.
local function twoPair(cards, groups)
    local high, low = groups[1], groups[2]
    if #high.cards < 2 or not low or #low.cards < 2 then return nil end
    return result(HandStrength.TWO_PAIR,
        "Two pair, " .. RANK_PLURALS[high.rank] .. " and " .. RANK_PLURALS[low.rank],
        withKickers(joined(high.cards, low.cards), cards))
end

local function pair(cards, groups)
    if #groups[1].cards < 2 then return nil end
    return result(HandStrength.PAIR, "Pair of " .. RANK_PLURALS[groups[1].rank], withKickers(groups[1].cards, cards))
end

local function highCard(cards)
    return result(HandStrength.HIGH_CARD, "High card, " .. RANK_NAMES[cards[1].rank], firstCards(cards, HAND_SIZE))
end

-- The best hand of 2 to 7 cards: {name, category, cards = up to five cards in the order they
-- read}, or nil for fewer than two valid cards. Straights, flushes and full houses need five
-- cards, so fewer make only pairs, trips, quads or a high card.
function HandStrength.best(cards)
    local valid = validCards(cards)
    if #valid < MIN_CARDS then return nil end
    local groups = rankGroups(valid)
    return straightFlush(valid) or fourOfAKind(valid, groups) or fullHouse(groups) or flush(valid)
        or straight(valid) or threeOfAKind(valid, groups) or twoPair(valid, groups) or pair(valid, groups)
        or highCard(valid)
end

-- The rank a card counts for at `position` of a hand; the ace under a five is the low ace.
local function countedRank(hand, position)
    local card = hand.cards[position]
    if not card then return 0 end
    local isStraight = hand.category == HandStrength.STRAIGHT or hand.category == HandStrength.STRAIGHT_FLUSH
    if isStraight and card.rank == ACE and position > 1 then return 1 end
    return card.rank
end

local function evaluated(hand)
    if type(hand) == "table" and type(hand.category) == "number" and type(hand.cards) == "table" then
        return hand
    end
    return HandStrength.best(hand)
end

-- -1, 0 or 1 as hand `a` loses to, ties or beats hand `b`. Each is a result of best() or a
-- list of cards; no hand (fewer than two valid cards) loses to any hand.
function HandStrength.compare(a, b)
    a, b = evaluated(a), evaluated(b)
    if not a or not b then
        if a then return 1 elseif b then return -1 else return 0 end
    end
    if a.category ~= b.category then return a.category > b.category and 1 or -1 end
    for position = 1, HAND_SIZE do
        local rankA, rankB = countedRank(a, position), countedRank(b, position)
        if rankA ~= rankB then return rankA > rankB and 1 or -1 end
    end
    return 0
end

return HandStrength
