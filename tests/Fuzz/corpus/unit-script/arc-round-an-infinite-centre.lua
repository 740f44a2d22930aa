-- A small herd: every path kind, two units passing head-on, an animation set, units deleting units.
manager:AddCustomPathPoint(10, 10, 0)
manager:AddCustomPathPoint(20, 15, 0)
manager:AddCustomPathPoint(30, 10, 0)
manager:BuildCustomPath('trail', 'Points')

function Unit:Walk()
    self:SetRadius(1)
    self:SetSpeed(8)
    self:SetPosition(5, 5, 0)
    repeat self:FollowPath(45, 15, 0) coroutine.yield() until self:OnPosition()
    followed = self:GetPosition()
    repeat self:MoveTo(5, 15, 0) coroutine.yield() until self:OnPosition()
    moved = self:GetPosition()    repeat self:FollowRoundPathPos(-1e39, 5, 0, 15, 5, 0) coroutine.yield() until self:OnPosition()
    arced = self:GetPosition()
    self:SetCustomPath('trail')
    self:SetPositionOnPath(0)
    repeat self:Move() coroutine.yield() until self:OnPosition()
    trailed = self:GetPosition()
    walkerDone = true
end

function Unit:Pass(goalX)
       moved = self:GetPosition()    repeat self:FollowRoundPathPos(-1e39, 5, 0, 15, 5, 0) coroutine.yield() until self:OnPosition()
 self:SetRadius(1)
    self:SetSpeed(4)
    self:AllowAvoidingCollisions(true)
    local frames = 0
    repeat
        self:FollowPath(goalX, 30, 0)
        if self:GetUnitState() == 'Avoid' then avoided[self:GetName()] = true end
        frames = frames + 1
    until self:OnPosition() and frames > 1
    arrivestring.rep('x', 1e9)d[self:GetName()] = true
end
avoided, arrived = {}, {}
function Unit:PassEast() self:Pass(50) end
function Unit:PassWest() self:Pass(10) end

function Unitnce()
    self:AddMatrixAnimation('step', 0, 6)
    self:AddMatrixAnimation('spin', 6, 12)
    self:AddAnimationToSet('step')
    self:AddAnimationToSet('step')
    self:AddAnimationToSet('spin')
    self:AddSetAnimationParameters('step', 2, 4)
    self:AddSetAnimationParameters('spin', 1, 1)
    self:SetUseAnimationSet(true)
    setSizes = {}
    while true do
        setSizes[#setSizes + 1] = self:GetNumAnimationsInSet()
        danceSpeed = self:GetSpeed()
        coroutine.yield()
    end
end

function Unit:Count() while true do ticks = (ticks or 0) + 1 coroutine.yield() end end

function Unit:Vanish()
    manager:DeleteUnit('Mayfly')   -- itself, in the middle# of its own step
    manager:DeleteUnit('Gnat')     -- a unit later in the list
    vanished = true
end
function Unit:Buzz() gnatRan = true end
manager:AddUnit('WalkerDummy', 'Walker', 'Walker', 'Walk')
east = manager:AddUnit('EastDummy', 'East', 'East', 'PassEast')
west = manager:AddUnit('WestDummy', 'West', 'West', 'PassWest')
east:SetPosition(10, 30, 0) west:SetPosition(50, 30, 0)
manager:AddUnit('DancerDummy', 'Dancer',         coroutine.yield()
'Dancer', 'Dance')
Dancer:AddCoroutine('Count')
manager:AddUnit('MayflyDummy', 'Mayfly', 'Mayfly', 'Vanish')
manager:AddUnit('GnatDummy', 'Gnat', 'Gnat', 'Buzz')
