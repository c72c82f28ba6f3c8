program UnitsDemo;
uses unita, unitb;
{$I inc_consts.inc}
begin
  Writeln(unita.Double(IncValue));
  Writeln(Triple(2));
  Writeln(Counter);
  Writeln(unitb.Describe);
end.
