local a = {}
local x = 12345
for k = 0, 1000000 - 1 do
  x = (x * 1103515245 + 12345) % 2147483648
  a[#a + 1] = x
end
table.sort(a, function(p, q) return p < q end)
return a[1] <= a[1000000]
