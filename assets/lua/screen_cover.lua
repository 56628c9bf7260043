-- The screens that fill the window (the landing, the lobby) cover the table and its controls.
-- Controls under a cover hide, so a tap on the cover never reaches a button it hides; they hear
-- the script event "cover_changed" (data.covered) when the first cover comes or the last goes.

local Cover = { by = {} }

function Cover.isCovered()
    return next(Cover.by) ~= nil
end

-- name: the covering screen; covering: whether it is on the screen now.
function Cover.set(name, covering)
    local before = Cover.isCovered()
    Cover.by[name] = covering and true or nil
    local after = Cover.isCovered()
    if before ~= after then App.post("cover_changed", { covered = after }) end
end

return Cover
