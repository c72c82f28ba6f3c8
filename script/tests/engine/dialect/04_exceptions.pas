{ The dialect's exceptions: TIFException, RaiseException(Ex, Param), ExceptionType, ExceptionParam,
  ExceptionToString, RaiseLastException, and how they see run errors, raise and host exceptions. }
var i, zero: Integer; a: array of Integer; log: string;

procedure Show(const Where: string);
begin
  Writeln(Where, ': ', Ord(ExceptionType), ' [', ExceptionParam, '] ', ExceptionToString(ExceptionType, ExceptionParam));
end;

procedure Inner;
begin
  try
    RaiseException(erCustomError, 'inner failed');
  except
    log := log + 'inner;';
    RaiseLastException;
  end;
end;

begin
  Writeln(Ord(ErNoError), ' ', Ord(ErOutOfRange), ' ', Ord(ErDivideByZero), ' ', Ord(erException), ' ', Ord(erCustomError));
  Writeln(Ord(ExceptionType), ' [', ExceptionParam, ']');
  try RaiseException(erCustomError, 'custom text'); except Show('custom'); end;
  try RaiseException(ErTypeMismatch, 'ignored'); except Show('mismatch'); end;
  try RaiseException(erCannotImport, 'Foo'); except Show('import'); end;
  zero := 0;
  try i := 10 div zero; except Show('div'); end;
  SetArrayLength(a, 1);
  try a[5] := 1; except Show('range'); end;
  try raise Exception.Create('by raise'); except Show('raise'); end;
  try StrToInt('x1'); except Show('host'); end;
  try RaiseException(erCustomError, 'as object'); except on E: Exception do Writeln('on E: ', E.ClassName, ' ', E.Message); end;
  try Inner; except Show('reraised'); end;
  Writeln(log);
  Writeln(ExceptionToString(ErNoError, ''), '|', ExceptionToString(erOutOfMemory, ''), '|', ExceptionToString(erNullPointerException, ''));
  try
    try
      RaiseException(erCustomError, 'uncaught');
    finally
      Writeln('finally ran');
    end;
  except
    Show('outer');
  end;
  Writeln(Ord(ExceptionType), ' [', ExceptionParam, ']');
end.
