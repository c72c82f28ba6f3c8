{ The run inputs and callbacks of the program's KEYGENLIST unit, for Free Pascal: the same inputs the
  test hands the program's script host. The last posted result is printed at the end. }
unit KEYGENLIST;

interface

const
  ContentSourceString = 'The quick brown fox jumps over the lazy dog. The dog sleeps; the fox runs, ' +
                        'the FOX hides - a quick fox is a happy fox. Dogs and foxes: quick, quick, quick!';
  kIgnoreStopWords = False;
  kDeleteLinesBreak = True;
  kCheckForBodyExists = False;
  kDeleteHtmlTags = False;
  kUseShablonData = False;
  kIgnoreTagNames = False;
  kMaxKeyWordsGen = 5;
  kMaxCharactersInWord = 3;
  kPersentCompereGet = 60;
  kPrazeBreaks = ' | ';
  kShablonsText = '';
  kIgnoreTagsText = '';

procedure PostNewResultData(const Val: string);
procedure SetNewProgressKeyGenStatus(const NewStatus: string);

implementation

var
  Posted: string;

procedure PostNewResultData(const Val: string);
begin
  Posted := Val;
end;

procedure SetNewProgressKeyGenStatus(const NewStatus: string);
begin
end;

finalization
  Write(Posted);
  Flush(Output);
end.
