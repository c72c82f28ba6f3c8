program Floats;
{$IFDEF FPC}uses SysUtils, Math;{$ENDIF}
var
  d: Double;
  s: Single;
  e: Extended;
  i: Integer;
  cur: Currency;
begin
  d := 10 / 4;
  Writeln(d:0:3);
  d := 1 / 3;
  Writeln(d:0:10);
  Writeln(FloatToStr(0.1 + 0.2));
  Writeln(FloatToStr(2.5), ' ', FloatToStr(100), ' ', FloatToStr(-0.75), ' ', FloatToStr(1e20), ' ', FloatToStr(1.5e-7));
  Writeln('Round: ', Round(2.5), ' ', Round(3.5), ' ', Round(-2.5), ' ', Round(2.4999), ' ', Round(-3.7));
  Writeln('Trunc: ', Trunc(3.9), ' ', Trunc(-3.9));
  Writeln('Frac/Int: ', Frac(3.25):0:2, ' ', Int(-3.75):0:1);
  Writeln('Sqrt: ', Sqrt(2):0:6, ' ', Sqrt(16):0:1);
  Writeln('Trig: ', Sin(0):0:4, ' ', Cos(0):0:4, ' ', ArcTan(1) * 4:0:8, ' ', Pi:0:10);
  Writeln('Exp/Ln: ', Exp(1):0:6, ' ', Ln(Exp(2)):0:6);
  Writeln('Power: ', Power(2, 10):0:0, ' ', Power(9, 0.5):0:3);
  Writeln('Floor/Ceil: ', Floor(-2.5), ' ', Ceil(-2.5), ' ', Floor(2.5), ' ', Ceil(2.1));
  s := 0.1;
  d := s;
  Writeln('Single->Double: ', d:0:10);
  e := 1 / 3;
  d := e;
  Writeln('Extended->Double: ', d:0:18);
  i := 7;
  d := i / 2;
  Writeln(d:0:2, ' ', i * 1.5:0:2, ' ', i + 0.5:0:1);
  Writeln('Abs/Sqr: ', Abs(-2.5):0:2, ' ', Sqr(1.5):0:2);
  Writeln('compare: ', 1.5 > 1, ' ', 2.0 = 2, ' ', 0.1 + 0.2 = 0.3);
  Writeln(Format('%.2f|%8.3f|%e|%g', [3.14159, 2.5, 12345.678, 0.5]));
  Writeln(FormatFloat('0.00', 3.14159), ' ', FormatFloat('#,##0.00', 1234567.891), ' ', FormatFloat('0.###', 2.5), ' ', FormatFloat('000', 7));
  cur := 10.12345;
  Writeln('Currency: ', cur:0:4);
  Writeln(StrToFloat('2.75') * 2:0:2);
  Writeln(Max(1.5, 2.5):0:1, ' ', Min(1.5, -2.5):0:1);
  d := -0.0;
  Writeln(d:0:2);
  Writeln(1e3:0:0, ' ', 2.5e-3:0:4);
end.
