{ The keyword script a first start installs: the most frequent words of the text.
  Words shorter than kMaxCharactersInWord are left out, stop words too when kIgnoreStopWords is on;
  the kMaxKeyWordsGen most frequent words (the earlier one first on a tie) are joined by kPrazeBreaks. }
program KeyWordsByFrequency;

uses HTTP, KEYGENLIST;

const
  Separators = ' .,;:!?()[]{}"<>/\|+=*&^%$#@~`_-';

var
  Text, Word, Tags, Tag, Output: string;
  Words, Counts, Templates: TStringList;
  Stops: TStopWordsClass;
  I, J, At, Close, Best, BestCount, Found, Len: Integer;

{ Per cent of the longer word that both words share from their start. }
function Likeness(const A, B: string): Integer;
var
  K, Max: Integer;
begin
  K := 0;
  while (K < Length(A)) and (K < Length(B)) and (A[K + 1] = B[K + 1]) do
    K := K + 1;
  Max := Length(A);
  if Length(B) > Max then
    Max := Length(B);
  if Max = 0 then
    Result := 0
  else
    Result := K * 100 div Max;
end;

procedure AddWord(const W: string);
var
  K, N: Integer;
  Accepted: Boolean;
begin
  if (W = '') or (Length(W) < kMaxCharactersInWord) then
    Exit;
  if kIgnoreStopWords and Stops.CheckStopWord(W) then
    Exit;
  if kUseShablonData then
  begin
    Accepted := False;
    for K := 0 to Templates.Count - 1 do
      if Likeness(W, Templates[K]) > kPersentCompereGet then
        Accepted := True;
    if not Accepted then
      Exit;
  end;
  K := Words.IndexOf(W);
  if K < 0 then
  begin
    Words.Add(W);
    Counts.Add('1');
  end
  else
  begin
    N := StrToInt(Counts[K]);
    Counts[K] := IntToStr(N + 1);
  end;
end;

begin
  Text := ContentSourceString;
  if kIgnoreTagNames then
  begin
    Tags := kIgnoreTagsText + ',';
    while Pos(',', Tags) > 0 do
    begin
      Tag := Trim(Copy(Tags, 1, Pos(',', Tags) - 1));
      Delete(Tags, 1, Pos(',', Tags));
      if Tag <> '' then
      begin
        At := Pos('<' + Tag, Text);
        while At > 0 do
        begin
          Close := Pos('</' + Tag + '>', Text);
          if Close < At then
            Break;
          Delete(Text, At, Close - At + Length(Tag) + 3);
          At := Pos('<' + Tag, Text);
        end;
      end;
    end;
  end;
  if kCheckForBodyExists and (Pos('<body', Text) > 0) then
    Text := strip_tags(Text, True)
  else if kDeleteHtmlTags then
    Text := strip_tags(Text, False);
  if kDeleteLinesBreak then
  begin
    Text := StringReplace(Text, #13, ' ', [rfReplaceAll]);
    Text := StringReplace(Text, #10, ' ', [rfReplaceAll]);
  end;

  Words := TStringList.Create;
  Counts := TStringList.Create;
  Templates := TStringList.Create;
  Stops := TStopWordsClass.Create('stopwords.txt');
  if kIgnoreStopWords then
    Stops.LoadStopWords;
  if kUseShablonData then
  begin
    Tags := kShablonsText + ',';
    while Pos(',', Tags) > 0 do
    begin
      Tag := Trim(Copy(Tags, 1, Pos(',', Tags) - 1));
      Delete(Tags, 1, Pos(',', Tags));
      if Tag <> '' then
        Templates.Add(Tag);
    end;
  end;

  Word := '';
  Len := Length(Text);
  for I := 1 to Len do
  begin
    if (Pos(Text[I], Separators) > 0) or (Ord(Text[I]) < 33) then
    begin
      AddWord(Word);
      Word := '';
    end
    else
      Word := Word + Text[I];
    if I mod 20000 = 0 then
      SetNewProgressKeyGenStatus(IntToStr(I * 100 div Len) + ' %');
  end;
  AddWord(Word);

  Output := '';
  Found := 0;
  while (Found < kMaxKeyWordsGen) and (Words.Count > 0) do
  begin
    Best := 0;
    BestCount := StrToInt(Counts[0]);
    for J := 1 to Words.Count - 1 do
      if StrToInt(Counts[J]) > BestCount then
      begin
        Best := J;
        BestCount := StrToInt(Counts[J]);
      end;
    if Found > 0 then
      Output := Output + kPrazeBreaks;
    Output := Output + Words[Best];
    Words.Delete(Best);
    Counts.Delete(Best);
    Found := Found + 1;
  end;
  PostNewResultData(Output);

  Stops.Free;
  Templates.Free;
  Counts.Free;
  Words.Free;
end.
