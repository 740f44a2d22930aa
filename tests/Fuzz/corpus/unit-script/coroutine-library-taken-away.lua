-- The coroutine library the host makes its coroutines with, emptied and made to raise: each entry point fails
-- with a log line.
function Proxy:Init() end
function Proxy:Render() end
coroutine.create = nil
coroutine.resume = nil
setmetatable(coroutine, {__index = function() error('z') end})
