program Exceptions;
{$IFDEF FPC}uses SysUtils;{$ENDIF}
{$R+}
var
  i, z: Integer;
  a: array of Integer;
  log: string;

procedure Fail(const msg: string);
begin
  raise Exception.Create(msg);
end;

function Guarded(n: Integer): string;
begin
  Result := 'start';
  try
    if n = 1 then Exit;
    Result := Result + '-body';
  finally
    Result := Result + '-finally';
  end;
end;

procedure Nested;
begin
  try
    try
      Fail('inner');
    finally
      log := log + 'F1 ';
    end;
  except
    on E: Exception do
    begin
      log := log + 'caught:' + E.Message + ' ';
      raise;
    end;
  end;
end;

begin
  try
    Fail('boom');
    Writeln('not here');
  except
    on E: Exception do Writeln('caught ', E.Message, ' ', E.ClassName);
  end;
  z := 0;
  try
    i := 10 div z;
    Writeln(i);
  except
    on E: EDivByZero do Writeln('EDivByZero: ', E.Message);
    on E: Exception do Writeln('other');
  end;
  SetLength(a, 3);
  try
    z := 5;
    a[z] := 1;
  except
    on E: ERangeError do Writeln('ERangeError');
  end;
  try
    i := StrToInt('abc');
  except
    on E: EConvertError do Writeln('EConvertError');
  end;
  Writeln(Guarded(0), ' ', Guarded(1));
  log := '';
  try
    Nested;
  except
    on E: Exception do log := log + 'outer:' + E.Message;
  end;
  Writeln(log);
  try
    raise EConvertError.Create('custom');
  except
    on E: EDivByZero do Writeln('wrong');
    on E: EConvertError do Writeln('right ', E.Message);
  end;
  try
    try
      raise Exception.Create('x');
    except
      Writeln('bare except');
    end;
  finally
    Writeln('finally after except');
  end;
  for i := 1 to 3 do
  begin
    try
      if i = 2 then Continue;
      Write('loop', i, ' ');
    finally
      Write('fin', i, ' ');
    end;
  end;
  Writeln;
  try
    raise Exception.CreateFmt('code %d', [42]);
  except
    on E: Exception do Writeln(E.Message);
  end;
end.
