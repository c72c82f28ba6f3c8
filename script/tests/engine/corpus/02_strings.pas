program Strings;
{$IFDEF FPC}uses SysUtils, StrUtils;{$ENDIF}
var
  s, t: string;
  c: Char;
  i, n: Integer;
begin
  s := 'It''s';
  Writeln(s, ' ', Length(s));
  s := 'A'#66'C'#$44;
  Writeln(s);
  s := 'line1'#13#10'line2';
  Writeln(Length(s));
  s := 'Hello';
  t := s;
  t[1] := 'J';
  Writeln(s, ' ', t);
  c := s[2];
  Writeln(c, ' ', Ord(c));
  s := s + ', ' + 'World' + '!';
  Writeln(s);
  Writeln(Copy(s, 1, 5), '|', Copy(s, 8, 100), '|', Copy(s, 50, 2), '|', Copy(s, 0, 3), '|');
  Writeln(Pos('World', s), ' ', Pos('xyz', s), ' ', Pos('l', s));
  t := s;
  Delete(t, 6, 7);
  Writeln(t);
  Insert(' there', t, 6);
  Writeln(t);
  Writeln('[', Trim('  ab c  '), '][', TrimLeft('  x '), '][', TrimRight('  x '), ']');
  Writeln(UpperCase('abcXyz'), ' ', LowerCase('ABCxYZ'));
  Writeln(StringOfChar('*', 5));
  Writeln(StringReplace('a-b-c', '-', '+', [rfReplaceAll]));
  Writeln(StringReplace('a-b-c', '-', '+', []));
  Writeln(StringReplace('aXbxc', 'x', '_', [rfReplaceAll, rfIgnoreCase]));
  Writeln(IntToStr(-12345), ' ', StrToInt('678') + 1, ' ', StrToIntDef('zz', -1), ' ', StrToIntDef('$1F', 0));
  Writeln(IntToHex(255, 4), ' ', IntToHex(48879, 1));
  n := 0;
  for i := 1 to Length(s) do
    if s[i] = 'o' then Inc(n);
  Writeln('o count: ', n);
  t := '';
  for i := 1 to 10 do t := t + Chr(Ord('a') + i - 1);
  Writeln(t);
  Writeln('compare: ', 'abc' < 'abd', ' ', 'abc' = 'abc', ' ', 'b' > 'abc', ' ', '' < 'a');
  Writeln(CompareText('abc', 'ABC'), ' ', SameText('Hello', 'hELLO'));
  Writeln(QuotedStr('it''s'));
  c := 'x';
  s := c;
  s := s + c;
  Writeln(s, ' ', Length(s));
  Writeln(UpCase('q'), ' ', LowerCase('Q'));
  s := 'abc';
  SetLength(s, 2);
  Writeln(s, ' ', Length(s));
  Writeln(Format('%d-%s-%5d|%-5s|%x', [42, 'str', 7, 'ab', 255]));
  Writeln(Format('%.3d %%', [5]));
  Writeln(Concat('a', 'b', 'c'));
end.
