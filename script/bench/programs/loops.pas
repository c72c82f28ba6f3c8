program Loops;
var
  i, j: Integer;
  s: Int64;
begin
  s := 0;
  for i := 1 to 3000 do
    for j := 1 to 3000 do
      s := (s + i * j + (i xor j)) mod 1000003;
  Writeln(s);
end.
