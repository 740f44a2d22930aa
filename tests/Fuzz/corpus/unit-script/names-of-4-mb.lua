-- Names of 4 MB handed to every method that copies a name: clones, units, coroutines, variables.
local long = string.rep('x', 4e6)
local scene = Proxy:GetScene()
scene:GetObject('Rock'):Clone(long)
scene:GetGeomObject('Tree'):Clone(long, 'Rock')
scene:CloneUnitObject('Walker', long)
manager:AddUnit('WalkerDummy', 'Walker', long, 'Walk')
local u = manager:AddUnit('WalkerDummy', 'Walker', 'Walker', long)
if u then
    u:AddCoroutine(long)
    u:SetVariable(long, 'x')
    u:SetVariable('big', long)
end
manager:Clone('Walker', long, 'Walk')
