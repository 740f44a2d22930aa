-- A unit that circles on the ground with a clone of itself, a custom path built from points and a unit that
-- drops the manager's global while the units update.
manager:AddCustomPathPoint(5, 5, 0)
manager:AddCustomPathPoint(25, 5, 0)
manager:AddCustomPathPoint(25, 25, 0)
manager:ReversePathPoints()
manager:BuildCustomPath('loop', 'Polyline')
manager:SetPathLoop('loop', true)
length = manager:GetCustomPathLength('loop')

function Unit:Circle()
    self:SetRadius(0.5)
    self:SetSpeed(3)
    self:SetCustomPath('loop')
    self:SetPositionOnPath(0)
    while true do self:Move() coroutine.yield() end
end

function Unit:Drop()
    manager = nil
    collectgarbage()
    coroutine.yield()
end

bat = manager:AddUnit('BatDummy', 'Bat', 'Bat', 'Circle')
copy = manager:Clone('Bat', '_2', 'Circle')
manager:SetUsageFrustumCulling(false)
manager:SetBoundingBoxScale(2)
manager:AddUnit('GnatDummy', 'Gnat', 'Gnat', 'Drop')
