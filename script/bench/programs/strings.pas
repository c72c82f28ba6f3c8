program Strings;
{$IFDEF FPC}uses SysUtils;{$ENDIF}
var
  i, n, total: Integer;
  s, w: string;
begin
  total := 0;
  for n := 1 to 20 do
  begin
    s := '';
    for i := 1 to 20000 do
    begin
      w := IntToStr(i mod 97);
      s := s + w + ',';
    end;
    total := total + Length(s) + Pos('96,', s);
    s := UpperCase(Copy(s, 1, 1000));
    total := total + Length(s);
  end;
  Writeln(total);
end.
