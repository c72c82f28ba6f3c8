unit unitb;
interface
uses unita;
function Triple(x: Integer): Integer;
function Describe: string;
implementation
function Triple(x: Integer): Integer;
begin
  Result := x + Double(x);
end;
function Describe: string;
begin
  Result := 'unitb sees counter';
end;
initialization
  Counter := Counter + 1;
end.
