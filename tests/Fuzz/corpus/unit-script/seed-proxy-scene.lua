-- The proxy's entry points over the scene: object wrappers, names by pattern, clones, transforms, links,
-- animations, control values, a scene by name and messages.
function Proxy:Init()
    scene = self:GetScene()
    rock = scene:GetObject('Rock')
    tree = scene:GetGeomObject('Tree')
    names = {}
    count = scene:FillTableWithObjectNames(names, 'Tree.*')
    scene:GetGeomObject('Tree01'):Clone('_c', 'Rock')
    deer = scene:CloneUnitObject('Deer_Dummy01', '_2')
    rock:RotateZ(90)
    rock:SetPosition(1, 2, 3)
    tree:Link(rock)
    parent = rock:GetParentName()
    tree:Unlink(rock)
    rock:AddAnimation('roll', 0, 30)
    rock:StartAnimation('roll', 1, false, false)
    self:RegisterInCtrl('speed', 'Speed', true, 'OnSpeed')
    meadow = self:GetSceneByName('Meadow')
    grass = meadow and meadow:GetObject('Grass01')
    coroutine.yield()
    started = self:GetTime()
end

function OnSpeed() speedSeen = (speedSeen or 0) + 1 end

function Proxy:Render()
    local t = self:GetTime() + self:GetElapsedTime()
    if self:ValueChanged('Speed') then self:SendMessage('speed ' .. tostring(self:GetCtrlValue('Speed'))) end
    if rock then rock:RotateZ(t) end
    frames = (frames or 0) + 1
end

function Proxy:CameraChanged()
    self:SendMessage('camera')
    deer = nil
    collectgarbage()
end
