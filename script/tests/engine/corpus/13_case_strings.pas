program CaseStrings;
{$IFDEF FPC}{$MODE OBJFPC}{$H+}{$ENDIF}
{ string selectors in case are not Delphi, but Pascal Script and Free Pascal's objfpc mode have them }
var
  w: string;

function Animal(const name: string): Integer;
begin
  case name of
    'cat': Result := 1;
    'dog', 'wolf': Result := 2;
  else
    Result := 0;
  end;
end;

begin
  Writeln(Animal('cat'), Animal('wolf'), Animal('cow'), Animal('dog'));
  w := 'wolf';
  case w of
    'cat': Writeln('meow');
    'wolf': Writeln('howl');
  end;
  case w + 'x' of
    'wolfx': Writeln('computed selector');
  else
    Writeln('no');
  end;
end.
