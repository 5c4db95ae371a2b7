local a = {}
for k = 0, 1000000 - 1 do
  a[#a + 1] = k
end
local sum = 0
for _, v in ipairs(a) do
  sum = sum + v
end
return sum
