program Dates;
{$IFDEF FPC}uses SysUtils, DateUtils;{$ENDIF}
var
  d: TDateTime;
  y, m, dd, hh, mm, ss, ms: Word;
begin
  d := EncodeDate(2024, 2, 28);
  Writeln(FormatDateTime('yyyy-mm-dd', d));
  d := d + 1;
  Writeln(FormatDateTime('dd.mm.yyyy', d));
  d := d + 1;
  DecodeDate(d, y, m, dd);
  Writeln(y, ' ', m, ' ', dd);
  Writeln(DayOfWeek(d));
  d := EncodeDate(2000, 1, 1) + EncodeTime(13, 45, 30, 0);
  Writeln(FormatDateTime('yyyy-mm-dd hh:nn:ss', d));
  DecodeTime(d, hh, mm, ss, ms);
  Writeln(hh, ':', mm, ':', ss);
  Writeln(Trunc(EncodeDate(1899, 12, 30)), ' ', Trunc(EncodeDate(2000, 1, 1)));
  Writeln(FormatDateTime('yyyy-mm-dd', IncDay(EncodeDate(2023, 12, 31), 1)));
end.
