program Routines;
{$IFDEF FPC}uses SysUtils;{$ENDIF}
type
  TIntFunc = function(x: Integer): Integer;
  TProc = procedure(const s: string);
var
  a, b, counter: Integer;
  f: TIntFunc;
  p: TProc;
  s: string;

procedure Swap(var x, y: Integer);
var t: Integer;
begin
  t := x; x := y; y := t;
end;

procedure SetOut(out v: Integer; const k: Integer);
begin
  v := k * 2;
end;

function Fact(n: Integer): Int64;
begin
  if n <= 1 then Fact := 1
  else Fact := n * Fact(n - 1);
end;

function IsEven(n: Integer): Boolean; forward;
function IsOdd(n: Integer): Boolean;
begin
  if n = 0 then Result := False else Result := IsEven(n - 1);
end;
function IsEven(n: Integer): Boolean;
begin
  if n = 0 then Result := True else Result := IsOdd(n - 1);
end;

function Outer(n: Integer): Integer;
var total: Integer;
  procedure Add(k: Integer);
  begin
    total := total + k * n;
  end;
  function Twice: Integer;
  begin
    Add(1);
    Result := total * 2;
  end;
begin
  total := 0;
  Add(1);
  Add(2);
  Result := Twice;
end;

function Greet(const name: string; const greeting: string = 'Hello'): string;
begin
  Result := greeting + ', ' + name;
end;

function FirstPositive(const arr: array of Integer): Integer;
var i: Integer;
begin
  Result := -1;
  for i := Low(arr) to High(arr) do
    if arr[i] > 0 then
    begin
      Result := arr[i];
      Exit;
    end;
end;

function Sum(const arr: array of Integer): Integer;
var i: Integer;
begin
  Result := 0;
  for i := 0 to High(arr) do Result := Result + arr[i];
end;

function Square(x: Integer): Integer;
begin
  Result := x * x;
end;

function Negate(x: Integer): Integer;
begin
  Result := -x;
end;

procedure Shout(const s: string);
begin
  Writeln(UpperCase(s));
end;

function Apply(fn: TIntFunc; v: Integer): Integer;
begin
  Result := fn(v);
end;

function Early(x: Integer): string;
begin
  if x < 0 then Exit('negative');
  Result := 'non-negative';
end;

procedure Count;
begin
  Inc(counter);
end;

function Describe(const args: array of const): string;
begin
  Result := Format('%d items: %s %d', [Length(args), 'x', 1]);
end;

var
  st: array[1..4] of Integer;
  dyn: array of Integer;
begin
  a := 1; b := 2;
  Swap(a, b);
  Writeln(a, ' ', b);
  SetOut(a, 21);
  Writeln(a);
  Writeln(Fact(20));
  Writeln(IsEven(10), ' ', IsOdd(7), ' ', IsEven(7));
  Writeln(Outer(3));
  Writeln(Greet('Bob'), '; ', Greet('Ann', 'Hi'));
  Writeln(FirstPositive([-1, -2, 5, 7]), ' ', FirstPositive([-1]));
  st[1] := 1; st[2] := 2; st[3] := 3; st[4] := 4;
  Writeln(Sum(st), ' ', Sum([10, 20]), ' ', Sum([]));
  SetLength(dyn, 3);
  dyn[0] := 5; dyn[1] := 6; dyn[2] := 7;
  Writeln(Sum(dyn));
  f := Square;
  Writeln(f(7), ' ', Apply(Negate, 4), ' ', Apply(@Square, 3));
  f := nil;
  Writeln(Assigned(f));
  p := Shout;
  p('quiet');
  Writeln(Early(-1), ' ', Early(1));
  counter := 0;
  Count; Count; Count();
  Writeln(counter);
  Writeln(Describe([1, 'two', 3.0]));
  s := 'abc';
  Writeln(Length(s));
end.
