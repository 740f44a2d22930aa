-- Patterns whose backtracking would hold a frame for minutes, at load, in Proxy:Init and in each frame's update.
local subject = ('a'):rep(28)
local hostile = ('a?'):rep(28) .. ('a'):rep(28)
loaded = pcall(string.find, subject, hostile)
function Proxy:Init()
    initFound = pcall(string.match, ('x'):rep(200), ('.-'):rep(20) .. 'y')
    string.gsub(('a'):rep(200), ('a*'):rep(30) .. 'b', '')
end
function Unit:Scan()
    while true do
        for piece in subject:gmatch(hostile) do scanned = piece end
        coroutine.yield()
    end
end
manager:AddUnit('BatDummy', 'Bat', 'Bat', 'Scan')
