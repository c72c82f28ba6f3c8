{ A keyword script for the generator's tests: the kMaxKeyWordsGen most frequent words of at least
  kMaxCharactersInWord characters (the earlier one first on a tie), joined by kPrazeBreaks; words of
  the template list only when kUseShablonData is on. Free Pascal runs it with the KEYGENLIST unit
  beside it (make_expected.sh), the program's script host with its own. }
program keygen_words;

uses Classes, SysUtils, KEYGENLIST;

const
  Separators = ' .,;:!?()[]{}"<>/\|+=*&^%$#@~`_-';

var
  Words, Counts: TStringList;
  Text, Word, Output: string;
  I, J, Best, BestCount, Found: Integer;

procedure AddWord(const W: string);
var
  K: Integer;
begin
  if (W = '') or (Length(W) < kMaxCharactersInWord) then
    Exit;
  if kUseShablonData and (Pos(',' + W + ',', ',' + kShablonsText + ',') = 0) then
    Exit;
  K := Words.IndexOf(W);
  if K < 0 then
  begin
    Words.Add(W);
    Counts.Add('1');
  end
  else
    Counts[K] := IntToStr(StrToInt(Counts[K]) + 1);
end;

begin
  Words := TStringList.Create;
  Counts := TStringList.Create;
  Text := LowerCase(ContentSourceString);
  Word := '';
  for I := 1 to Length(Text) do
    if (Pos(Text[I], Separators) > 0) or (Ord(Text[I]) < 33) then
    begin
      AddWord(Word);
      Word := '';
    end
    else
      Word := Word + Text[I];
  AddWord(Word);
  SetNewProgressKeyGenStatus(IntToStr(Words.Count) + ' words');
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
    Output := Output + Words[Best] + '=' + IntToStr(BestCount);
    Words.Delete(Best);
    Counts.Delete(Best);
    Found := Found + 1;
  end;
  PostNewResultData('unused');
  PostNewResultData(Output);
  Counts.Free;
  Words.Free;
end.
