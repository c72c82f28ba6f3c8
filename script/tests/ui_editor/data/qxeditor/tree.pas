unit Tree;
interface
function Twice(X: Integer): Integer;
implementation
var Count: Integer;
function Twice(X: Integer): Integer;
begin
  Result := X * 2;
end;
end.
