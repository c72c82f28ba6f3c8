program Arrays;
const
  N = 2000000;
  M = 200000;
var
  sieve: array of Boolean;
  a: array of Integer;
  i, j, count, seed, t: Integer;
  sum: Int64;

procedure Sort(lo, hi: Integer);
var i, j, p, t: Integer;
begin
  i := lo; j := hi; p := a[(lo + hi) div 2];
  repeat
    while a[i] < p do Inc(i);
    while a[j] > p do Dec(j);
    if i <= j then
    begin
      t := a[i]; a[i] := a[j]; a[j] := t;
      Inc(i); Dec(j);
    end;
  until i > j;
  if lo < j then Sort(lo, j);
  if i < hi then Sort(i, hi);
end;

begin
  SetLength(sieve, N + 1);
  for i := 2 to N do sieve[i] := True;
  i := 2;
  while i * i <= N do
  begin
    if sieve[i] then
    begin
      j := i * i;
      while j <= N do begin sieve[j] := False; j := j + i; end;
    end;
    Inc(i);
  end;
  count := 0;
  for i := 2 to N do if sieve[i] then Inc(count);
  SetLength(a, M);
  seed := 12345;
  for i := 0 to M - 1 do
  begin
    seed := (seed * 1103515245 + 12345) and $7FFFFFFF;
    a[i] := seed mod 1000000;
  end;
  Sort(0, M - 1);
  sum := 0;
  for i := 0 to M - 1 do sum := sum + a[i] * (i mod 7);
  t := 0;
  for i := 1 to M - 1 do if a[i - 1] > a[i] then Inc(t);
  Writeln(count, ' ', sum, ' ', t);
end.
