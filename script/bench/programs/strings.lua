local total = 0
for n = 1, 20 do
  local parts = {}
  for i = 1, 20000 do
    local w = tostring(i % 97)
    parts[#parts + 1] = w
    parts[#parts + 1] = ","
  end
  local s = table.concat(parts)
  local p = string.find(s, "96,", 1, true) or 0
  total = total + #s + p
  s = string.upper(string.sub(s, 1, 1000))
  total = total + #s
end
print(total)
