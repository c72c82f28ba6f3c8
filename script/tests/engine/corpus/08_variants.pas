program VariantsDemo;
{$IFDEF FPC}uses SysUtils, Variants;{$ENDIF}
var
  v, w: Variant;
  i: Integer;
  s: string;
  d: Double;
begin
  v := 10;
  w := 5;
  i := v + w;
  Writeln(i);
  v := 'abc';
  s := v;
  Writeln(s);
  v := 2.5;
  d := v * 2;
  Writeln(d:0:2);
  v := '42';
  i := v;
  Writeln(i + 1);
  v := 7;
  s := v;
  Writeln(s + '!');
  v := True;
  if v then Writeln('true variant');
  v := 3;
  w := 4;
  Writeln(v < w, ' ', v = 3);
  v := 'ab';
  w := 'cd';
  s := v + w;
  Writeln(s);
  v := 10;
  v := v div 3;
  i := v;
  Writeln(i);
end.
