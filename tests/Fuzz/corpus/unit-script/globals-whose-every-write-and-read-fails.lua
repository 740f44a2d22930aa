-- A globals table whose every new write and missing read raises: the host's own globals (the proxy's coroutine,
-- units' script objects) are read and written raw, and each frame still runs.
function Unit:Walk()
    while true do rawset(_G, 'steps', (rawget(_G, 'steps') or 0) + 1) coroutine.yield() end
end
function Proxy:Render() rawset(_G, 'frames', (rawget(_G, 'frames') or 0) + 1) end
function Proxy:CameraChanged() local x = never_set end
manager:AddUnit('WalkerDummy', 'Walker', 'Walker', 'Walk')
setmetatable(_G, {__newindex = function() error('x') end, __index = function() error('y') end})
