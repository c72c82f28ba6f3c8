program TextWork;
{$IFDEF FPC}uses SysUtils, StrUtils;{$ENDIF}
var
  s, t: string;
  i, n: Integer;
  list: array of string;

procedure SortStrings(var a: array of string);
var i, j: Integer; tmp: string;
begin
  for i := 1 to High(a) do
  begin
    tmp := a[i];
    j := i - 1;
    while (j >= 0) and (a[j] > tmp) do
    begin
      a[j + 1] := a[j];
      Dec(j);
    end;
    a[j + 1] := tmp;
  end;
end;

function CountWords(const s: string): Integer;
var i: Integer; inWord: Boolean;
begin
  Result := 0;
  inWord := False;
  for i := 1 to Length(s) do
    if s[i] in [' ', #9, ',', '.'] then inWord := False
    else if not inWord then begin inWord := True; Inc(Result); end;
end;

begin
  s := 'The rain in Spain';
  Writeln(LeftStr(s, 3), '|', RightStr(s, 5), '|', ReverseString('abc'), '|', DupeString('ab', 3));
  Writeln(Pos('ain', s), ' ', PosEx('ain', s, 7), ' ', PosEx('ain', s, 20));
  t := s;
  Delete(t, 1, 0);
  Delete(t, 100, 2);
  Insert('!', t, Length(t) + 1);
  Writeln(t);
  Writeln('[', Trim(#9' tabbed '#9), ']');
  Writeln(CountWords('one, two three.  four'), ' ', CountWords(''));
  SetLength(list, 5);
  list[0] := 'pear'; list[1] := 'apple'; list[2] := 'Zebra'; list[3] := 'fig'; list[4] := 'apple pie';
  SortStrings(list);
  for i := 0 to High(list) do Write(list[i], ';');
  Writeln;
  n := 0;
  for i := 1 to 1000 do
    if Pos(IntToStr(i mod 7), '135') > 0 then Inc(n);
  Writeln(n);
  t := '';
  for i := 0 to 15 do t := t + IntToHex(i * 17, 2) + ' ';
  Writeln(Trim(t));
  Writeln(StringReplace('aaa', 'a', 'bb', [rfReplaceAll]), ' ', StringReplace('abc', '', 'x', [rfReplaceAll]));
  Writeln(UpperCase(Copy('hello world', 7, 5)), ' ', Length(StringOfChar('-', 0)));
  Writeln(CompareStr('a', 'b'), ' ', CompareStr('b', 'a'), ' ', CompareStr('x', 'x'));
  Writeln(IntToStr(StrToInt('  42')), ' ', StrToIntDef('4 2', -1), ' ', StrToInt('-0'));
end.
