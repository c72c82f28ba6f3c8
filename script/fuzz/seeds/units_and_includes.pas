program Seed;
uses U1;
{$I consts.inc}
{$IFDEF NO_DESIGNED_MODE}
const Mode = 'run';
{$ELSE}
const Mode = 'design';
{$ENDIF}
type
  TPair = record Name: string; N: Integer; end;
  TNames = array[1..3] of string;
var p: TPair; a: TNames; v: Variant; i: Integer;
begin
  p.Name := Mode; p.N := F(K) + IncConst;
  for i := Low(a) to High(a) do a[i] := IntToStr(i * p.N);
  v := p.N;
  try
    raise Exception.Create(Format('%s %d %.2f', [p.Name, Integer(v), 1.5]));
  except
    on E: Exception do Writeln(E.Message);
  end;
  Writeln(a[1] + a[3]);
end.
