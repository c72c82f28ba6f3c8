uses PositionMonitorLib;
begin
  {$IFDEF NO_DESIGNED_MODE}
  SetResultEngineQueryAnaliz(1, 7, 10, fpCheckQueryString);
  {$ENDIF}
end.
