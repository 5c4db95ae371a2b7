local i, f = 0, 0.0
for k = 0, 10000000 - 1 do
  i = i + 1
  f = f + 1.5
end
return i, f
