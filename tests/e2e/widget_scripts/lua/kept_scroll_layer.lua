-- A scroll layer made with new() and kept without a parent for 30 frames, then used.

local LOG_INFO = 6

local layer = nil

return {
    steps = function(scene, log)
        return {
            { frame = 1, run = function() layer = MFScrollLayer:new() end },
            { frame = 31, run = function()
                layer:addPage(Layer:create())
                layer:addPage(Layer:create(), 0)
                log(LOG_INFO, "kept scroll layer has " .. layer:numPages() .. " pages")
                scene:addChild(layer)
            end },
            { frame = 40, run = function()
                layer:delete()
                layer = nil
                log(LOG_INFO, "kept scroll layer deleted")
            end },
        }
    end,
}
