program Preprocessor;
{$DEFINE ALPHA}
{ a brace comment }
(* a paren-star comment { with a brace inside } *)
// a line comment
var
  s: string;
begin
  s := '';
{$IFDEF ALPHA}
  s := s + 'alpha ';
  {$IFDEF BETA}
  s := s + 'beta ';
  {$ELSE}
  s := s + 'not-beta ';
  {$ENDIF}
{$ELSE}
  s := s + 'not-alpha ';
{$ENDIF}
{$IFNDEF BETA}
  s := s + 'ifndef ';
{$ENDIF}
{$UNDEF ALPHA}
{$IFDEF ALPHA}
  s := s + 'still-alpha ';
{$ENDIF}
{$DEFINE GAMMA}
{$IFDEF gamma}
  s := s + 'case-insensitive ';
{$ENDIF}
{$IFDEF NOTHING}
  this text is skipped, even with 'an unterminated string
{$ENDIF}
  Writeln(s);
  Writeln('{not a comment}', ' (*nor this*)');
end.
