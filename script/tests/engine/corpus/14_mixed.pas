program Mixed;
{$IFDEF FPC}uses SysUtils;{$ENDIF}
type
  TMatrix = array of array of Integer;
  TKind = (kNone, kDigit, kLetter, kOther);
  TStat = record
    Count: array[TKind] of Integer;
    Longest: string;
  end;
var
  m: TMatrix;
  i, j: Integer;
  st: TStat;
  k: TKind;
  c: Char;
  words: array of string;
  b1, b2: Boolean;
  i64: Int64;
  w: Word;

function KindOf(ch: Char): TKind;
begin
  case ch of
    '0'..'9': Result := kDigit;
    'a'..'z', 'A'..'Z': Result := kLetter;
    #0: Result := kNone;
  else
    Result := kOther;
  end;
end;

procedure Split(const s: string; var parts: array of string; out count: Integer);
var p, start: Integer;
begin
  count := 0;
  start := 1;
  for p := 1 to Length(s) + 1 do
    if (p > Length(s)) or (s[p] = ' ') then
    begin
      if (p > start) and (count <= High(parts)) then
      begin
        parts[count] := Copy(s, start, p - start);
        Inc(count);
      end;
      start := p + 1;
    end;
end;

function SafeDiv(a, b: Integer): Integer;
begin
  try
    Result := a div b;
  except
    Result := -1;
  end;
end;

var
  buf: array[0..3] of string;
  n: Integer;
begin
  SetLength(m, 3);
  for i := 0 to 2 do
  begin
    SetLength(m[i], i + 1);
    for j := 0 to i do m[i][j] := i * 10 + j;
  end;
  for i := 0 to High(m) do
  begin
    for j := 0 to High(m[i]) do Write(m[i, j], ' ');
    Writeln('| ', Length(m[i]));
  end;
  for k := Low(TKind) to High(TKind) do st.Count[k] := 0;
  for i := 1 to Length('Hello, World 2024!') do
    Inc(st.Count[KindOf('Hello, World 2024!'[i])]);
  Writeln(st.Count[kDigit], ' ', st.Count[kLetter], ' ', st.Count[kOther]);
  Split('the quick  brown fox jumps', buf, n);
  Writeln(n, ' [', buf[0], '] [', buf[3], ']');
  SetLength(words, 2);
  words[0] := 'alpha';
  words[1] := words[0];
  words[1][1] := 'A';
  Writeln(words[0], ' ', words[1]);
  Writeln(SafeDiv(7, 2), ' ', SafeDiv(7, 0));
  c := 'a';
  Inc(c, 2);
  Writeln(c, ' ', Ord(Low(Char)), ' ', Chr(Ord(c) - 32));
  b1 := True; b2 := False;
  Writeln(b1 xor b2, ' ', b1 and not b2, ' ', Ord(b1), ' ', b1 > b2);
  i64 := 1;
  for i := 1 to 62 do i64 := i64 * 2;
  Writeln(i64, ' ', i64 div 3, ' ', i64 mod 1000, ' ', -i64);
  w := 65535;
  Inc(w);
  Writeln(w, ' ', Word(-1), ' ', Byte(256 + 7), ' ', ShortInt(200), ' ', Integer(Cardinal(4294967295)));
  Writeln(IntToStr(Length(IntToStr(MaxInt))), ' ', Trunc(1e10), ' ', Round(-0.5), ' ', Round(1.5));
  Writeln(Format('[%6.2f] [%-8s] [%08d]', [3.14159, 'left', 42]));
end.
