uses KEYGENLIST;
begin
  PostNewResultData(ContentSourceString);
end.
