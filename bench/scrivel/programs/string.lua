local s = ""
for k = 0, 100000 - 1 do
  s = s .. "piece"
end
return #s
