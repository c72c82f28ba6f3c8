program PackedArrays;
{ Dynamic arrays of ordinals and Booleans: sharing, copies, resizing, var arguments and Inc on their
  elements, arrays in records and arrays of arrays. }
type
  TColor = (Red, Green, Blue);
  TInts = array of Integer;
  TBag = record
    Name: string;
    Items: array of Integer;
  end;
var
  a, b: array of Integer;
  f, g: array of Boolean;
  bytes: array of Byte;
  chars: array of Char;
  colors: array of TColor;
  big: array of Int64;
  m: array of array of Integer;
  bag: TBag;
  i, j, s: Integer;

procedure Bump(var x: Integer);
begin
  x := x + 100;
end;

procedure Flip(var x, y: Boolean);
var t: Boolean;
begin
  t := x; x := y; y := t;
end;

function Total(const x: array of Integer): Integer;
var k: Integer;
begin
  Result := 0;
  for k := 0 to High(x) do Result := Result + x[k];
end;

procedure ScribbleCopy(x: array of Integer);
begin
  x[0] := -1;
  Writeln('in routine ', x[0]);
end;

procedure Fill(var x: array of Boolean);
var k: Integer;
begin
  for k := 0 to High(x) do x[k] := Odd(k);
end;

function Squares(n: Integer): TInts;
var k: Integer;
begin
  SetLength(Result, n);
  for k := 0 to n - 1 do Result[k] := k * k;
end;

procedure Show(const title: string; const x: array of Integer);
var k: Integer;
begin
  Write(title, ':');
  for k := 0 to High(x) do Write(' ', x[k]);
  Writeln;
end;

begin
  SetLength(a, 5);
  Show('zeros', a);
  for i := 0 to 4 do a[i] := i * 10;
  b := a;              // shared
  b[1] := 11;
  Show('shared a', a);
  SetLength(b, 7);     // b becomes its own
  b[0] := 99;
  Show('a', a);
  Show('b', b);
  SetLength(a, 3);
  Show('shrunk', a);
  SetLength(a, 6);
  Show('grown', a);
  b := Copy(a, 1, 3);
  b[0] := 7;
  Show('copy', b);
  Show('after copy', a);
  Bump(a[2]);
  Show('bumped', a);
  a[3] := a[2] + a[1];
  Inc(a[4]); Inc(a[4], 5); Dec(a[5], 2);
  Show('inc', a);
  Writeln('total ', Total(a));
  ScribbleCopy(a);
  Show('caller', a);
  Show('squares', Squares(6));

  SetLength(f, 6);
  for i := 0 to 5 do Write(Ord(f[i]));
  Writeln;
  f[1] := True; f[4] := not f[1];
  g := f;
  g[5] := True;
  for i := 0 to 5 do Write(Ord(f[i]));
  Writeln;
  Flip(f[0], f[1]);
  for i := 0 to 5 do Write(Ord(f[i]));
  Writeln;
  SetLength(g, 8);
  Fill(g);
  for i := 0 to High(g) do Write(Ord(g[i]));
  Writeln(' ', Length(g), ' ', Length(f));
  if f[0] and not f[1] then Writeln('flipped');

  SetLength(bytes, 3);
  bytes[0] := 250;
  Inc(bytes[0], 10);
  Dec(bytes[1]);
  Writeln('bytes ', bytes[0], ' ', bytes[1], ' ', bytes[2]);
  SetLength(chars, 3);
  chars[0] := 'x';
  Inc(chars[0]);
  chars[1] := Succ(chars[0]);
  Writeln('chars ', chars[0], chars[1], Ord(chars[2]));
  SetLength(colors, 3);
  colors[1] := Blue;
  Inc(colors[2]);
  for i := 0 to 2 do Write(Ord(colors[i]), ' ');
  Writeln;
  SetLength(big, 2);
  big[0] := High(Int64);
  big[1] := big[0] div 3;
  Writeln('big ', big[0], ' ', big[1]);

  SetLength(m, 3, 4);
  for i := 0 to 2 do
    for j := 0 to 3 do m[i][j] := i * j;
  Inc(m[2][3], 10);
  Bump(m[1][1]);
  m[0] := Copy(m[2]);
  m[0][0] := 5;
  s := 0;
  for i := 0 to 2 do
    for j := 0 to 3 do s := s + m[i][j];
  Writeln('matrix ', s, ' ', m[2][0], ' ', Length(m[1]));

  bag.Name := 'bag';
  SetLength(bag.Items, 4);
  bag.Items[2] := 8;
  Inc(bag.Items[2]);
  Bump(bag.Items[3]);
  Show(bag.Name, bag.Items);
end.
