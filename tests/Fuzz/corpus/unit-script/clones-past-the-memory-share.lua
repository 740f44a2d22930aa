-- Every frame tries 2,000 clones of one object, of a geometry and of a unit's hierarchy, after variables of 4 KB
-- values have taken the native share of the state's memory cap: every copy is refused, with one log line.
local u = manager:AddUnit('WalkerDummy', 'Walker', 'Walker', 'Walk')
local value = string.rep('v', 4096)
if u then for i = 1, 2100 do u:SetVariable('v' .. i, value) end end
function Proxy:Render()
    local scene = self:GetScene()
    local rock = scene:GetObject('Rock')
    local tree = scene:GetGeomObject('Tree')
    for i = 1, 2000 do
        rock:Clone('_' .. i)
        tree:Clone('_t' .. i, 'Rock')
        scene:CloneUnitObject('Walker', '_u' .. i)
    end
end
