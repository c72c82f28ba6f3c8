program Types;
{$IFDEF FPC}uses SysUtils;{$ENDIF}
type
  TColor = (clRed, clGreen, clBlue, clWhite);
  TColors = set of TColor;
  TDigit = 0..9;
  TPoint = record
    X, Y: Integer;
  end;
  TRect = record
    TopLeft, BottomRight: TPoint;
    Name: string;
  end;
  TGrid = array[1..3, 1..3] of Integer;
  TIntArray = array of Integer;
const
  Primes: array[0..4] of Integer = (2, 3, 5, 7, 11);
  Origin: TPoint = (X: 0; Y: 0);
  Greeting = 'hi';
  Answer = 6 * 7;
var
  c: TColor;
  cs, cs2: TColors;
  ch: set of Char;
  p, q: TPoint;
  r: TRect;
  g, g2: TGrid;
  a, b: TIntArray;
  i, j: Integer;
  d: TDigit;
begin
  c := clGreen;
  Writeln(Ord(c), ' ', Ord(High(TColor)), ' ', Ord(Succ(c)), ' ', c = clGreen, ' ', c < clBlue);
  Writeln(c, ' ', Low(TColor), ' ', High(TColor));
  for c := clRed to clBlue do Write(Ord(c));
  Writeln;
  cs := [clRed, clBlue];
  Include(cs, clWhite);
  Exclude(cs, clRed);
  Writeln(clBlue in cs, ' ', clRed in cs, ' ', clWhite in cs);
  cs2 := [clBlue..clWhite];
  Writeln(cs = cs2, ' ', cs <= [clRed..clWhite], ' ', [clRed] <= cs);
  cs2 := cs + [clRed] - [clWhite];
  for c := Low(TColor) to High(TColor) do
    if c in cs2 then Write(Ord(c), ' ');
  Writeln;
  cs2 := cs * [clGreen, clBlue];
  Writeln(clBlue in cs2, ' ', clWhite in cs2);
  ch := ['a'..'z', '_'];
  Writeln('q' in ch, ' ', 'Q' in ch, ' ', '_' in ch);
  Writeln(5 in [1..10], ' ', 11 in [1..10]);
  cs := [clRed];
  cs2 := cs;
  Include(cs2, clGreen);
  Exclude(cs, clRed);
  Writeln(clRed in cs, ' ', clRed in cs2, ' ', clGreen in cs, ' ', clGreen in cs2, ' ', cs = [], ' ', cs2 = [clRed, clGreen]);
  ch := [#255, #0];
  Include(ch, #254);
  Writeln(#255 in ch, ' ', #254 in ch, ' ', #0 in ch, ' ', #1 in ch, ' ', ch >= [#0, #255]);
  p.X := 1; p.Y := 2;
  q := p;
  q.X := 100;
  Writeln(p.X, ' ', q.X);
  r.TopLeft := p;
  r.BottomRight.X := 10;
  r.BottomRight.Y := 20;
  r.Name := 'box';
  with r do
  begin
    Writeln(Name, ' ', TopLeft.Y, ' ', BottomRight.X);
    TopLeft.X := 5;
  end;
  with r.BottomRight do Y := Y + 1;
  Writeln(r.TopLeft.X, ' ', r.BottomRight.Y, ' ', p.X);
  for i := 1 to 3 do
    for j := 1 to 3 do g[i, j] := i * 10 + j;
  g2 := g;
  g2[2][2] := 0;
  Writeln(g[2, 2], ' ', g2[2, 2], ' ', g[3][1]);
  SetLength(a, 5);
  for i := 0 to High(a) do a[i] := i * i;
  b := a;
  b[0] := 99;
  Writeln(a[0], ' ', Length(a), ' ', High(a), ' ', Low(a));
  b := Copy(a, 1, 2);
  b[0] := -1;
  Writeln(a[1], ' ', b[0], ' ', Length(b));
  SetLength(a, 7);
  Writeln(a[4], ' ', a[6], ' ', Length(a));
  SetLength(a, 2);
  Writeln(Length(a));
  Writeln(Primes[3], ' ', Origin.X, ' ', Greeting, ' ', Answer);
  d := 9;
  Writeln(d, ' ', High(TDigit));
  Writeln(Length(Primes), ' ', Low(Primes), ' ', High(Primes));
end.
