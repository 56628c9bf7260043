-- Whether a node is drawn: it and every parent up to the scene are visible. A widget whose
-- parent is hidden is hidden too, and its touches must stop with it.
return function(node)
    while node ~= nil do
        if not node:isVisible() then return false end
        node = node:getParent()
    end
    return true
end
