program Algorithms;
{$IFDEF FPC}uses SysUtils;{$ENDIF}
type
  TIntArray = array of Integer;
var
  arr: TIntArray;
  i, n, count: Integer;
  sieve: array of Boolean;
  s: string;
  h: Cardinal;

procedure QuickSort(var a: TIntArray; lo, hi: Integer);
var i, j, pivot, t: Integer;
begin
  i := lo; j := hi;
  pivot := a[(lo + hi) div 2];
  repeat
    while a[i] < pivot do Inc(i);
    while a[j] > pivot do Dec(j);
    if i <= j then
    begin
      t := a[i]; a[i] := a[j]; a[j] := t;
      Inc(i); Dec(j);
    end;
  until i > j;
  if lo < j then QuickSort(a, lo, j);
  if i < hi then QuickSort(a, i, hi);
end;

function Ackermann(m, n: Integer): Integer;
begin
  if m = 0 then Result := n + 1
  else if n = 0 then Result := Ackermann(m - 1, 1)
  else Result := Ackermann(m - 1, Ackermann(m, n - 1));
end;

function Gcd(a, b: Integer): Integer;
begin
  while b <> 0 do
  begin
    n := a mod b;
    a := b;
    b := n;
  end;
  Result := a;
end;

function Reverse(const s: string): string;
var i: Integer;
begin
  Result := '';
  for i := Length(s) downto 1 do Result := Result + s[i];
end;

begin
  SetLength(arr, 20);
  n := 12345;
  for i := 0 to High(arr) do
  begin
    n := (n * 1103 + 12345) mod 65536;
    arr[i] := n mod 1000;
  end;
  QuickSort(arr, 0, High(arr));
  for i := 0 to High(arr) do Write(arr[i], ' ');
  Writeln;
  SetLength(sieve, 101);
  for i := 2 to 100 do sieve[i] := True;
  for i := 2 to 10 do
    if sieve[i] then
    begin
      n := i * i;
      while n <= 100 do begin sieve[n] := False; Inc(n, i); end;
    end;
  count := 0;
  for i := 2 to 100 do if sieve[i] then Inc(count);
  Writeln('primes: ', count);
  Writeln('ackermann: ', Ackermann(2, 3));
  Writeln('gcd: ', Gcd(1071, 462));
  Writeln(Reverse('stressed'));
  h := 2166136261;
  s := 'hash me';
  for i := 1 to Length(s) do
    h := (h xor Ord(s[i])) * 16777619;
  Writeln('fnv: ', h);
end.
