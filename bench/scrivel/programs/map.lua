local m = {}
for k = 0, 1000000 - 1 do
  m["k" .. k] = k
end
local sum = 0
for k = 0, 1000000 - 1 do
  sum = sum + m["k" .. k]
end
return sum
