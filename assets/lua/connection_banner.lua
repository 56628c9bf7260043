-- What the player is told about the game connection: a banner that stays while the connection
-- is slow, and a short one when it came back by itself after a break. A connection the player
-- closed (leaving the table, or the app going to the background) coming up again is no
-- reconnect: the screens that closed it greet the player themselves.

local Banners = require("lua.banners")

-- Long enough to outlast any congestion; it goes when the connection is fast again.
local SLOW_SECONDS = 3600
local RECONNECTED_SECONDS = 3

local Connection = {
    slow = false,
    tableOfConnection = nil,  -- the table the last connection was made for
    lost = false,
    reconnects = 0,
}

local log = require("lua.log").named("connection_banner")

local function onSlow()
    if Connection.slow then return end
    Connection.slow = true
    log.info("slow connection")
    Banners.showAtOnce("slow", "Slow connection...", "Waiting for the table", SLOW_SECONDS)
end

local function onFastAgain()
    if not Connection.slow then return end
    Connection.slow = false
    log.info("connection fast again")
    Banners.hide("slow")
end

-- The Java socket takes a broken connection up again by itself and the native side joins the
-- table again: the scripts see the connection come up a second time for the same table.
local function onConnected()
    local tableId = LuaBridge:getTableID()
    local again = Connection.tableOfConnection ~= nil and Connection.tableOfConnection == tableId
    Connection.tableOfConnection = tableId
    Connection.lost = false
    if not again then return end
    Connection.reconnects = Connection.reconnects + 1
    log.info("reconnected to table " .. tableId)
    Banners.show("reconnected", "Reconnected", "Back at the table", RECONNECTED_SECONDS)
end

local function onDisconnected()
    Connection.lost = true
    log.info("connection lost")
end

-- The player closed the connection: the next one is a new start, not a reconnect.
local function onClosedByThePlayer()
    Connection.tableOfConnection = nil
    onFastAgain()
end

local commands = {
    SOCKET_SPEED_SLOW = onSlow,
    SOCKET_SPEED_OK = onFastAgain,
    SOCKET_CONNECTED = onConnected,
    SOCKET_DISCONNECTED = onDisconnected,
    table_left = onClosedByThePlayer,
    APP_DID_ENTER_BACKGROUND = onClosedByThePlayer,
}

App.addListener(function(command)
    local handler = commands[command]
    if handler then handler() end
end)

log.info("loaded")
return Connection
