{ The dialect's array and string routines: GetArrayLength, SetArrayLength, StrGet, StrSet, PadL/PadR/PadZ, Replicate. }
type TNames = array of string;
var a: array of Integer; n: TNames; s, w: string; i: Integer;
begin
  SetArrayLength(a, 4);
  for i := 0 to GetArrayLength(a) - 1 do a[i] := i * i;
  Writeln(GetArrayLength(a), ' ', a[3]);
  SetArrayLength(a, 2);
  Writeln(GetArrayLength(a), ' ', a[1]);
  SetArrayLength(n, 1); n[0] := 'one';
  Writeln(GetArrayLength(n), ' ', n[0]);
  SetArrayLength(a, -1);
  Writeln(GetArrayLength(a));
  s := 'Pascal';
  Writeln(StrGet(s, 1), StrGet(s, 6), StrGet2('xyz', 2));
  StrSet('p', 1, s); StrSet('L', 6, s);
  Writeln(s);
  w := 'Привет';
  Writeln(WStrGet(w, 2));
  WStrSet('П', 1, w);
  Writeln(w);
  Writeln('[' + PadL('42', 5) + '][' + PadR('42', 5) + '][' + PadZ('42', 5) + ']');
  Writeln('[' + PadL('toolong', 3) + '][' + PadZ('123456', 4) + '][' + PadR('', 2) + ']');
  Writeln(Replicate('=', 6), Replicate('x', 0), '|');
  Writeln(AnsiUpperCase('straße'), ' ', AnsiLowerCase('ÄBC'));
end.
