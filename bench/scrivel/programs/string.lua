-- Lua's own way to build a long string: `..` in a loop copies the whole string each time.
local parts = {}
for k = 1, 100000 do
  parts[k] = "piece"
end
local s = table.concat(parts)
return #s
