-- The table's motions: cards dealt from the dealer's place, board cards turned as they come,
-- chips sliding to the pot and the pot to its winners. They only show what the model already
-- holds: every piece is put where the state says first, and a motion starts from where the
-- piece was before. `stop` ends a node's motion at once, so the next state can put it in place.

local Motion = {}

Motion.TAG = 7301            -- the table's motions, apart from anything else a node runs
Motion.DEAL_SECONDS = 0.25
Motion.DEAL_STAGGER = 0.05   -- between one card and the next round the table
Motion.FLIP_SECONDS = 0.12   -- each half of a turn
Motion.SLIDE_SECONDS = 0.3

local function run(node, action)
    action:setTag(Motion.TAG)
    node:runAction(action)
end

function Motion.stop(node)
    node:stopActionByTag(Motion.TAG)
end

function Motion.isMoving(node)
    return node:getActionByTag(Motion.TAG) ~= nil
end

-- From the dealer's place to where the card already is, after `delay` seconds.
function Motion.deal(card, fromX, fromY, delay)
    local toX, toY = card:getPositionX(), card:getPositionY()
    card:setPosition(fromX, fromY)
    run(card, Sequence:create(DelayTime:create(delay), MoveTo:create(Motion.DEAL_SECONDS, Point(toX, toY))))
end

-- Turns a card over: it narrows showing `backFrame`, then widens showing its face.
function Motion.flip(card, backFrame, faceFrame)
    local scaleX, scaleY = card:getScaleX(), card:getScaleY()
    card:setDisplayFrame(backFrame)
    run(card, Sequence:create(ScaleTo:create(Motion.FLIP_SECONDS, 0, scaleY),
        CallFunc:create(function() card:setDisplayFrame(faceFrame) end),
        ScaleTo:create(Motion.FLIP_SECONDS, scaleX, scaleY)))
end

-- From (fromX, fromY) to (toX, toY), then hidden: chips that join the pot or a winner's pile.
function Motion.slideAway(node, fromX, fromY, toX, toY)
    local homeX, homeY = node:getPositionX(), node:getPositionY()
    node:setPosition(fromX, fromY)
    node:setVisible(true)
    run(node, Sequence:create(MoveTo:create(Motion.SLIDE_SECONDS, Point(toX, toY)), Hide:create(),
        CallFunc:create(function() node:setPosition(homeX, homeY) end)))
end

return Motion
