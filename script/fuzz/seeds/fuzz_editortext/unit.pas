unit A;
uses B, C,
  D;
begin
  if (x[1] = ")") then try y; finally z; end;
end.
