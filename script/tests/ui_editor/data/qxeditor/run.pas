var A: Integer;
begin
  A := 20;
  Writeln(IntToStr(A + 1));
end.
