{ The dialect's Variant routines: TVarType, the var... constants, VarType, Unassigned, Null and the tests. }
var v: Variant; t: TVarType;
begin
  Writeln(varEmpty, ' ', varNull, ' ', varSmallInt, ' ', varInteger, ' ', varSingle, ' ', varDouble, ' ', varCurrency, ' ', varDate);
  Writeln(varOleStr, ' ', varBoolean, ' ', varVariant, ' ', varShortInt, ' ', varByte, ' ', varWord, ' ', varLongWord, ' ', varInt64);
  Writeln(varString, ' ', varUString, ' ', varTypeMask, ' ', varArray, ' ', varByRef);
  Writeln(VarType(v) = varEmpty, ' ', VarIsEmpty(v), ' ', VarIsClear(v), ' ', VarIsNull(v));
  v := 42;
  Writeln(VarType(v) = varInteger, ' ', VarIsEmpty(v));
  v := 5000000000;
  Writeln(VarType(v) = varInt64);
  v := 2.5;
  Writeln(VarType(v) = varDouble);
  v := True;
  Writeln(VarType(v) = varBoolean);
  v := 'text';
  t := VarType(v);
  Writeln(t = varUString, ' ', t and varTypeMask);
  v := Null;
  Writeln(VarType(v), ' ', VarIsNull(v), ' ', VarIsEmpty(v));
  v := Unassigned;
  Writeln(VarType(v), ' ', VarIsEmpty(v), ' ', VarIsClear(v));
end.
