begin
  B := 1;
end.
