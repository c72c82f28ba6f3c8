program Control;
{$IFDEF FPC}uses SysUtils;{$ENDIF}
label 10, Done;
var
  i, j, n: Integer;
  s: string;
  b: Boolean;

function Classify(x: Integer): string;
begin
  case x of
    0: Result := 'zero';
    1, 2, 3: Result := 'small';
    4..9: Result := 'medium';
    -5..-1: Result := 'negative';
  else
    Result := 'other';
  end;
end;

begin
  for i := -6 to 10 do
    Write(Classify(i), ' ');
  Writeln;
  n := 0;
  for i := 10 downto 1 do n := n * 2 + i;
  Writeln('downto: ', n);
  for i := 5 to 1 do Writeln('never');
  i := 0;
  while i < 100 do
  begin
    Inc(i, 7);
    if i mod 2 = 0 then Continue;
    if i > 50 then Break;
    Write(i, ' ');
  end;
  Writeln;
  i := 0;
  repeat
    Inc(i);
    if i = 3 then Continue;
    Write(i);
  until i >= 6;
  Writeln;
  s := '';
  for i := 1 to 3 do
    for j := 1 to 3 do
    begin
      if j = 2 then Continue;
      if i = 3 then Break;
      s := s + IntToStr(i) + IntToStr(j) + ' ';
    end;
  Writeln(s);
  b := False;
  if b then Writeln('yes') else if not b then Writeln('no') else Writeln('?');
  if (i > 0) and (j > 0) or b then Writeln('logic ok');
  // short-circuit: the second operand would fail
  s := '';
  if (Length(s) > 0) and (s[1] = 'x') then Writeln('bad') else Writeln('short-circuit and');
  if (Length(s) = 0) or (s[1] = 'x') then Writeln('short-circuit or');
  n := 0;
10:
  Inc(n);
  if n < 5 then goto 10;
  Writeln('goto loop: ', n);
  for i := 1 to 10 do
    if i = 4 then goto Done;
Done:
  Writeln('jumped out at ', i);
  case 'b' of
    'a'..'c': Writeln('char range');
  end;
  i := 3;
  case i of
    1: ;
    3: begin Writeln('three'); Writeln('block'); end;
  end;
end.
