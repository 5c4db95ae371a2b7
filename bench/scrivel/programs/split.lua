local s = string.rep("word,", 2 ^ 21)
local parts = {}
for p in string.gmatch(s .. ",", "([^,]*),") do
  parts[#parts + 1] = p
end
local out = table.concat(parts, ",")
return #out
