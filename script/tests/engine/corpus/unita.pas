unit unita;
interface
var
  Counter: Integer;
function Double(x: Integer): Integer;
implementation
function Double(x: Integer): Integer;
begin
  Result := x * 2;
end;
initialization
  Counter := 100;
end.
