-- The landing: the first thing the player sees after the splash. The game's title, a status
-- line that follows the sign-in, and a button for each kind of sign-in. It is shown when the
-- player has no stored session or has to sign in again, and goes once the player is signed in.
-- While a sign-in is under way the buttons are hidden; a failed one shows its reason and the
-- buttons again.

local nineSliceButton = require("lua.widgets.nine_slice_button")
local Cover = require("lua.screen_cover")
local FirstScreen = require("lua.first_screen")
local SessionFlow = require("lua.session_flow")

local FONT = "Arial"
local TITLE = "Tamarack Hold'em"
local GOLD = Color3B(240, 196, 90)
local WHITE = Color3B(236, 236, 228)
local SHADE = Color4B(8, 28, 18, 150)

local TITLE_Y = 530
local TITLE_SIZE = 64
local STATUS_Y = 450
local STATUS_SIZE = 30
local GUEST_SIZE = Size(560, 84)
local GUEST_Y = 340
local GUEST_LABEL_SIZE = 34
local NETWORK_SIZE = Size(240, 72)
local NETWORK_Y = 230
local NETWORK_STEP = 270
local NETWORK_LABEL_SIZE = 26
local LANDING_Z = 200

local WELCOME = "Welcome: sign in to play"
local CHOOSE = "Choose how to play"
local SIGNING_IN = "Signing in..."

-- The buttons, in the order they are laid out: the guest's on its own row, the networks below.
local GUEST = { kind = "guest", text = "Play as guest", signingIn = "Signing in as guest..." }
local NETWORKS = {
    { kind = "facebook", text = "Facebook", signingIn = "Signing in with Facebook..." },
    { kind = "google", text = "Google+", signingIn = "Signing in with Google+..." },
    { kind = "yahoo", text = "Yahoo", signingIn = "Signing in with Yahoo..." },
}

local Landing = {}

local layer = nil          -- the landing's layer while it is shown
local statusLabel = nil
local buttonMenu = nil
local statusText = nil     -- the status line, kept while the landing is hidden
local isBusy = false       -- a sign-in is under way: the buttons are hidden
local failureReason = nil  -- why the last sign-in failed, until the next one starts

local log = require("lua.log").named("landing")

local function label(text, size, colour, x, y)
    local item = LabelTTF:create(text, FONT, size)
    item:setAnchorPoint(Point(0.5, 0.5))
    item:setPosition(x, y)
    item:setColor(colour)
    return item
end

local function setStatus(text)
    if statusText == text then return end
    statusText = text
    if statusLabel then statusLabel:setString(text) end
    log.info("status: " .. text)
end

local function setBusy(busy)
    isBusy = busy
    if buttonMenu then buttonMenu:setVisible(not busy) end
end

local function signInTapped(choice)
    log.info(choice.text .. " tapped")
    failureReason = nil
    if SessionFlow.signIn(choice.kind) then
        setBusy(true)
        setStatus(choice.signingIn)
    end
end

local function signInButton(size, choice, labelSize)
    return (nineSliceButton(size, choice.text, labelSize, function() signInTapped(choice) end))
end

local function addButton(menu, item, x, y)
    if item == nil then return end
    item:setPosition(x, y)
    menu:addChild(item)
end

local function signInButtons(win)
    local menu = Menu:create()
    menu:setPosition(0, 0)
    local centre = win.width / 2
    addButton(menu, signInButton(GUEST_SIZE, GUEST, GUEST_LABEL_SIZE), centre, GUEST_Y)
    for i, network in ipairs(NETWORKS) do
        local x = centre + (i - (#NETWORKS + 1) / 2) * NETWORK_STEP
        addButton(menu, signInButton(NETWORK_SIZE, network, NETWORK_LABEL_SIZE), x, NETWORK_Y)
    end
    return menu
end

function Landing.isShown()
    return layer ~= nil
end

function Landing.show()
    if Landing.isShown() then return end
    local scene = FirstScreen.scene
    if scene == nil then return end
    local win = Director:getInstance():getWinSize()
    local root = LayerColor:create(SHADE)
    root:addChild(label(TITLE, TITLE_SIZE, GOLD, win.width / 2, TITLE_Y))
    statusLabel = label(statusText or WELCOME, STATUS_SIZE, WHITE, win.width / 2, STATUS_Y)
    root:addChild(statusLabel)
    buttonMenu = signInButtons(win)
    root:addChild(buttonMenu)
    scene:addChild(root, LANDING_Z)
    layer = root
    setBusy(isBusy)
    Cover.set("landing", true)
    log.info("shown")
end

function Landing.hide()
    if not Landing.isShown() then return end
    layer:removeFromParentAndCleanup(true)
    layer, statusLabel, buttonMenu = nil, nil, nil
    Cover.set("landing", false)
    log.info("hidden")
end

local function needsSignIn()
    Landing.show()
    if SessionFlow.signInRequested then return end
    setBusy(false)
    setStatus(failureReason or WELCOME)
end

local function onAppReady()
    if LuaBridge:getPlayerID() ~= "" then return end
    -- With autoplay the session flow has already started the guest's sign-in.
    local signingIn = SessionFlow.signInRequested
    setBusy(signingIn)
    setStatus(signingIn and SIGNING_IN or CHOOSE)
    Landing.show()
end

local function onSignInStarted()
    failureReason = nil
    setBusy(true)
    setStatus(SIGNING_IN)
end

local function onSignInFailed(data)
    local reason = type(data) == "table" and type(data.reason) == "string" and data.reason or "Sign-in failed"
    failureReason = reason
    setBusy(false)
    setStatus(reason)
end

local function onSignedIn()
    failureReason = nil
    setStatus("Signed in")
    Landing.hide()
end

local commands = {
    APP_CONTEXT_READY = onAppReady,
    AUTHENTICATION_START = onSignInStarted,
    LANDING_NEED_LOGIN = needsSignIn,
    GO_LANDING = needsSignIn,
    GO_LOBBY = onSignedIn,
    GO_COLD_RECONNECT = onSignedIn,
    sign_in_failed = onSignInFailed,
}

App.addListener(function(command, data)
    local handler = commands[command]
    if handler then handler(data) end
end)

-- The scripts were already told the app is ready by the time a listener could be added.
if App.context then onAppReady() end

return Landing
