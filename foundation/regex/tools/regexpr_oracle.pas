{ Runs a table of regular-expression cases through Free Pascal's TRegExpr (unit uregexpr, the
  Unicode build of the engine family the program used on Windows) and writes the expected results
  that foundation/tests/regex checks TRegExtClass against.

  Build and run (needs fpc; CI does not):
    fpc -O1 -FE/tmp regexpr_oracle.pas && /tmp/regexpr_oracle regexpr_cases.tsv ../../tests/regex/data/regexpr_expected.tsv

  Input lines: id, operation, pattern, subject, argument (tab separated; "\n", "\r", "\t" and "\\"
  are escapes). Operations: M preg_match, A preg_match_all (argument: count), R Replace (argument:
  the replacement), S Split. Output lines: the five input fields, then "1"/"0" (matched; for R and S
  always "1"), then the result texts, or "ERR" when the pattern did not compile. Lines starting with
  "#" are copied. }
{$mode objfpc}{$H+}
program regexpr_oracle;

uses
  cwstring, Classes, SysUtils, uregexpr;

function Unescape(const s: AnsiString): AnsiString;
var
  i: Integer;
begin
  Result := '';
  i := 1;
  while i <= Length(s) do
  begin
    if (s[i] = '\') and (i < Length(s)) then
    begin
      case s[i + 1] of
        'n': Result := Result + #10;
        'r': Result := Result + #13;
        't': Result := Result + #9;
        '\': Result := Result + '\';
      else
        Result := Result + '\' + s[i + 1];
      end;
      Inc(i, 2);
    end
    else
    begin
      Result := Result + s[i];
      Inc(i);
    end;
  end;
end;

function Escape(const s: AnsiString): AnsiString;
var
  i: Integer;
begin
  Result := '';
  for i := 1 to Length(s) do
    case s[i] of
      #10: Result := Result + '\n';
      #13: Result := Result + '\r';
      #9: Result := Result + '\t';
      '\': Result := Result + '\\';
    else
      Result := Result + s[i];
    end;
end;

function U(const s: AnsiString): UnicodeString;
begin
  Result := UTF8Decode(Unescape(s));
end;

function A(const s: UnicodeString): AnsiString;
begin
  Result := Escape(UTF8Encode(s));
end;

procedure SplitTabs(const line: AnsiString; fields: TStrings);
var
  i, start: Integer;
begin
  fields.Clear;
  start := 1;
  for i := 1 to Length(line) do
    if line[i] = #9 then
    begin
      fields.Add(Copy(line, start, i - start));
      start := i + 1;
    end;
  fields.Add(Copy(line, start, MaxInt));
  while fields.Count < 5 do
    fields.Add('');
end;

function RunCase(const op: AnsiString; const pattern, subject, arg: UnicodeString): AnsiString;
var
  r: TRegExpr;
  i, n, count: Integer;
  prev: PtrInt;
begin
  r := TRegExpr.Create;
  try
    try
      r.Expression := pattern;
      if op = 'M' then
      begin
        if r.Exec(subject) then
          Result := '1'#9 + A(r.Match[0])
        else
          Result := '0'#9;
      end
      else if op = 'A' then
      begin
        // preg_match_all: the first match with its groups, then one empty entry.
        count := StrToIntDef(UTF8Encode(arg), 0);
        if r.Exec(subject) then
        begin
          Result := '1';
          n := r.SubExprMatchCount;
          for i := 0 to n do
          begin
            Result := Result + #9 + A(r.Match[i]);
            if (count > 0) and (i + 1 = count) then
              Break;
          end;
          Result := Result + #9;
        end
        else
          Result := '0'#9;
      end
      else if op = 'R' then
        Result := '1'#9 + A(r.Replace(subject, arg, False))
      else if op = 'S' then
      begin
        // The engine's Split loop, kept on UnicodeString (TStrings would go through AnsiString).
        Result := '1';
        prev := 1;
        if r.Exec(subject) then
          repeat
            Result := Result + #9 + A(Copy(subject, prev, r.MatchPos[0] - prev));
            prev := r.MatchPos[0] + r.MatchLen[0];
          until not r.ExecNext;
        Result := Result + #9 + A(Copy(subject, prev, MaxInt));
      end
      else
        Result := 'ERR'#9'unknown operation';
    except
      on E: ERegExpr do
        Result := 'ERR';
    end;
  finally
    r.Free;
  end;
end;

var
  inF, outF: TextFile;
  line: AnsiString;
  fields: TStringList;
begin
  if ParamCount < 2 then
  begin
    WriteLn('usage: regexpr_oracle <cases.tsv> <expected.tsv>');
    Halt(2);
  end;
  fields := TStringList.Create;
  AssignFile(inF, ParamStr(1));
  Reset(inF);
  AssignFile(outF, ParamStr(2));
  Rewrite(outF);
  while not Eof(inF) do
  begin
    ReadLn(inF, line);
    if (line = '') or (line[1] = '#') then
    begin
      WriteLn(outF, line);
      Continue;
    end;
    SplitTabs(line, fields);
    WriteLn(outF, fields[0], #9, fields[1], #9, fields[2], #9, fields[3], #9, fields[4], #9,
      RunCase(fields[1], U(fields[2]), U(fields[3]), U(fields[4])));
  end;
  CloseFile(inF);
  CloseFile(outF);
  fields.Free;
end.
