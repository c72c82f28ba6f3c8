local N, M = 2000000, 200000
local sieve = {}
for i = 2, N do sieve[i] = true end
local i = 2
while i * i <= N do
  if sieve[i] then
    local j = i * i
    while j <= N do sieve[j] = false; j = j + i end
  end
  i = i + 1
end
local count = 0
for i = 2, N do if sieve[i] then count = count + 1 end end
local a = {}
local seed = 12345
for i = 0, M - 1 do
  seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
  a[i] = seed % 1000000
end
local function sort(lo, hi)
  local i, j, p = lo, hi, a[(lo + hi) // 2]
  repeat
    while a[i] < p do i = i + 1 end
    while a[j] > p do j = j - 1 end
    if i <= j then
      a[i], a[j] = a[j], a[i]
      i = i + 1; j = j - 1
    end
  until i > j
  if lo < j then sort(lo, j) end
  if i < hi then sort(i, hi) end
end
sort(0, M - 1)
local sum = 0
for i = 0, M - 1 do sum = sum + a[i] * (i % 7) end
local t = 0
for i = 1, M - 1 do if a[i - 1] > a[i] then t = t + 1 end end
print(count .. " " .. sum .. " " .. t)
