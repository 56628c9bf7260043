-- Sent to the host's console: the world rectangles of what the table screen shows now, as one
-- line "GROUP,OWNER,NAME,X,Y,W,H;..." in points, origin at the bottom left. Groups: "seat"
-- (what the table draws per seat, and the board, pots, button and title), "button" (every
-- visible menu item; OWNER is the panel it belongs to, or "table"), "banner", "chat" and
-- "cover" (the hand history's page, the rebuy offer's panel), "window"; "state" lines carry
-- facts in NAME.
return (function()
    local Zones = require("lua.table_zones")
    local win = Director:getInstance():getWinSize()
    local found = { string.format("window,window,window,0,0,%.1f,%.1f", win.width, win.height) }

    local function add(group, owner, name, r)
        found[#found + 1] = string.format("%s,%s,%s,%.1f,%.1f,%.1f,%.1f", group, owner, name, r[1], r[2], r[3], r[4])
    end
    local function fact(name)
        found[#found + 1] = "state,," .. name .. ",0,0,0,0"
    end

    local function shownAllTheWayUp(node)
        if node == nil or not node:isRunning() then return false end
        while node ~= nil do
            if not node:isVisible() then return false end
            node = node:getParent()
        end
        return true
    end

    -- The bounding box in the parent's space, taken to the world by its four corners.
    local function worldRect(node)
        local b = node:boundingBox()
        local parent = node:getParent()
        local left, bottom, right, top = math.huge, math.huge, -math.huge, -math.huge
        for _, corner in ipairs({ { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } }) do
            local p = Point(b.origin.x + corner[1] * b.size.width, b.origin.y + corner[2] * b.size.height)
            if parent ~= nil then p = parent:convertToWorldSpace(p) end
            left, right = math.min(left, p.x), math.max(right, p.x)
            bottom, top = math.min(bottom, p.y), math.max(top, p.y)
        end
        return { left, bottom, right - left, top - bottom }
    end

    local tableScreen = package.loaded["lua.screens.table"]
    local history = package.loaded["lua.screens.hand_history"]
    local chat = package.loaded["lua.table_chat"]
    local rebuy = package.loaded["lua.screens.rebuy_offer"]
    local preActions = package.loaded["lua.screens.pre_actions"]

    -- Overlays: their own buttons are named after them, and what they cover is told apart.
    local overlays = {}
    local historyOpen = type(history) == "table" and shownAllTheWayUp(history.root)
    if historyOpen then
        overlays[#overlays + 1] = { node = history.root, name = "history" }
        add("cover", "history", "page", { 0, 0, win.width, win.height })
        fact(history.shownHand ~= nil and "history_page" or "history_list")
    end
    local panel = type(chat) == "table" and chat.panel or nil
    if panel ~= nil and shownAllTheWayUp(panel.root) then
        overlays[#overlays + 1] = { node = panel.root, name = "chat" }
        local origin = panel.root:convertToWorldSpace(Point(0, 0))
        add("chat", "chat", "panel", { origin.x, origin.y, panel.zone[3], panel.zone[4] })
        fact("chat_open")
    end
    if type(rebuy) == "table" and rebuy.isShown() and shownAllTheWayUp(rebuy.panel) then
        overlays[#overlays + 1] = { node = rebuy.root, name = "rebuy" }
        add("cover", "rebuy", "panel", worldRect(rebuy.panel))
        fact("rebuy_offer")
    end
    local function overlayOf(node)
        for _, overlay in ipairs(overlays) do
            if rawequal(node, overlay.node) then return overlay.name end
        end
        return nil
    end

    -- The table's own pieces, unless a full-window page lies over them.
    local raised = false
    local function seatPiece(owner, name, node)
        if node == nil or not shownAllTheWayUp(node) then return end
        add("seat", owner, name, worldRect(node))
        if name == "highlight" then raised = true end
    end
    if type(tableScreen) == "table" and not historyOpen then
        for seat = 0, 8 do
            local view = tableScreen.seats[seat]
            if view ~= nil then
                local owner = "seat " .. seat
                for _, kind in ipairs({ "outline", "panel", "name", "stack", "betChip", "amount", "tag", "action",
                    "avatar" }) do
                    seatPiece(owner, kind, view[kind])
                end
                for i = 1, 2 do
                    seatPiece(owner, "card", view.cards[i])
                    seatPiece(owner, "highlight", view.highlights[i])
                end
            end
        end
        if tableScreen.clock then seatPiece("clock", "track", tableScreen.clock.track) end
        for i = 1, #(tableScreen.board or {}) do
            seatPiece("board", "card", tableScreen.board[i])
            seatPiece("board", "highlight", tableScreen.boardHighlights[i])
        end
        for i = 1, #(tableScreen.potChips or {}) do seatPiece("board", "chip", tableScreen.potChips[i]) end
        seatPiece("board", "pot", tableScreen.potLabel)
        seatPiece("dealer", "button", tableScreen.dealer)
        seatPiece("title", "title", tableScreen.title)
        seatPiece("strength", "strength", tableScreen.strength)
        local model = tableScreen.model
        if model and model.turn and model.mySeat ~= nil and model.turn.seat == model.mySeat then fact("my_turn") end
        if tableScreen.clock and shownAllTheWayUp(tableScreen.clock.track) then fact("clock") end
        if raised then fact("winning_cards") end
        if type(preActions) == "table" and preActions.isShown() then fact("pre_actions") end
    end

    -- Every visible menu item in the scene; a button is named by its centre in frame pixels
    -- (top-left origin), where a tap finds it.
    local function walk(node, owner)
        if not node:isVisible() then return end
        owner = overlayOf(node) or owner
        local kind = node:description():match("^<(%w+)") or ""
        if kind:sub(1, 8) == "MenuItem" then
            local r = worldRect(node)
            add("button", owner, string.format("%s at %.0f %.0f", kind, r[1] + r[3] / 2, win.height - r[2] - r[4] / 2), r)
            return
        end
        local children = node:getChildren()
        if children == nil then return end
        for i = 0, children:count() - 1 do walk(tolua.cast(children:objectAtIndex(i), "Node"), owner) end
    end
    walk(Director:getInstance():getRunningScene(), "table")

    local banner = MFAnnouncementManager:sharedManager():getCurrentNotification()
    if banner ~= nil then
        -- The banner's node is the manager's own; it rests along the top, as wide as the window.
        add("banner", "banner", (banner:getTitle():gsub("[,;\n]", " ")), Zones.banners())
        fact("banner")
    end
    return "layout: " .. table.concat(found, ";")
end)()
