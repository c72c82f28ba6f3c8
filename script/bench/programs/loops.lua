local s = 0
for i = 1, 3000 do
  for j = 1, 3000 do
    s = (s + i * j + (i ~ j)) % 1000003
  end
end
print(s)
