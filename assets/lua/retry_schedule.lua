-- When to try something again that failed: the first wait is short and each next one twice as
-- long, up to a cap, and the wait counts down a second at a time so the player can read it.
-- A try that went through resets the waits; the player may also try at once.

local TICK_SECONDS = 1

local RetrySchedule = {}
RetrySchedule.__index = RetrySchedule

-- options: first and cap (seconds), onTick(secondsLeft) every second of a wait, onDue() when a
-- wait is over or the player tries at once.
function RetrySchedule.new(options)
    local schedule = setmetatable({ first = options.first, cap = options.cap, onTick = options.onTick,
        onDue = options.onDue, nextWait = options.first, secondsLeft = 0, entry = nil }, RetrySchedule)
    return schedule
end

function RetrySchedule:isWaiting()
    return self.entry ~= nil
end

function RetrySchedule:stop()
    if self.entry then ScriptScheduler:unscheduleScriptEntry(self.entry) end
    self.entry = nil
end

function RetrySchedule:reset()
    self:stop()
    self.nextWait = self.first
end

function RetrySchedule:tryNow()
    self:stop()
    self.onDue()
end

local function tick(self)
    self.secondsLeft = self.secondsLeft - TICK_SECONDS
    if self.secondsLeft > 0 then
        self.onTick(self.secondsLeft)
    else
        self:tryNow()
    end
end

-- Starts the next wait (the one after a failed try); answers its length in seconds.
function RetrySchedule:waitForNextTry()
    self:stop()
    local wait = self.nextWait
    self.nextWait = math.min(wait * 2, self.cap)
    self.secondsLeft = wait
    self.entry = ScriptScheduler:scheduleScriptFunc(function() tick(self) end, TICK_SECONDS, false)
    self.onTick(self.secondsLeft)
    return wait
end

return RetrySchedule
