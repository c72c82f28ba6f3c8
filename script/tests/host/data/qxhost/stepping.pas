uses helper;
var G: Integer; S: string;
begin
  G := 2; S := 'x';
  G := Twice(G);
  Writeln(S + IntToStr(G));
end.
