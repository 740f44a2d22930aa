-- os.date with conversions C89 does not have (the C runtime ends the process on some), caught and then not.
for _, format in ipairs({'%q', '%E', '%Ec', '%Oy', '%n', '%t', '%C', '%D', '%e', '%F', '%g', '%G', '%h', '%k',
        '%l', '%P', '%r', '%R', '%s', '%T', '%u', '%V', '%z', '%+', '%%%', '%'}) do
    pcall(os.date, format)
    pcall(os.date, '!' .. format)
end
dated = os.date('%Y-%m-%d %H:%M:%S %a %A %b %B %c %x %X %Z %j %U %W %w %I %p %y %%')
function Proxy:Init() os.date('%q') end
