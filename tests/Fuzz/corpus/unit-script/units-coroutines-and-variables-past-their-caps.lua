-- Units, coroutines and variables past the caps of one state, each refused with one log line (no AI function: the
-- coroutines are made but never resumed).
for i = 1, 257 do manager:AddUnit('WalkerDummy', 'Walker', 'Capped' .. i, 'Walk') end
local u = manager:GetUnit('Capped1')
if u then
    for i = 1, 1100 do u:AddCoroutine('Walk') end
    for i = 1, 4097 do u:SetVariable('v' .. i, 'x') end
end
