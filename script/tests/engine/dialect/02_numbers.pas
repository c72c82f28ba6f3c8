{ The dialect's 64-bit and unsigned number routines, and SizeOf. }
var i64: Int64; u: Cardinal; q: UInt64; b: Byte; w: Word; d: Double;
begin
  i64 := 9223372036854775807;
  Writeln(Int64ToStr(i64), ' ', Int64ToStr(-i64 - 1));
  Writeln(StrToInt64('-1234567890123'), ' ', StrToInt64Def('x', -5), ' ', StrToInt64Def('$10', 0));
  u := 4294967295;
  Writeln(UIntToStr(u), ' ', UIntToStr(0));
  q := StrToUInt64('18446744073709551615');
  Writeln(UInt64ToStr(q));
  Writeln(UInt64ToStr(StrToUInt64Def('-1', 7)), ' ', UInt64ToStr(StrToUInt64Def('$FF', 0)));
  Writeln(SizeOf(b), ' ', SizeOf(w), ' ', SizeOf(u), ' ', SizeOf(i64), ' ', SizeOf(d), ' ', SizeOf(Integer));
end.
