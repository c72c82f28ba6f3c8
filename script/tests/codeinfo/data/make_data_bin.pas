{ Writes Data.bin, the editor's template list, as the original program's streams do:
  the extended marker 3.123, the item count, then per item name, trigger word, template (32-bit byte
  length and ANSI bytes), enabled and append-empty-line (32-bit 0 or 1).
  Build and run: fpc make_data_bin.pas && ./make_data_bin }
program make_data_bin;
{$mode objfpc}{$H+}
uses Classes, SysUtils;

var
  S: TFileStream;

procedure WriteExt(V: Extended);
begin
  S.WriteBuffer(V, SizeOf(Extended));
end;

procedure WriteInt(V: LongInt);
begin
  S.WriteBuffer(V, 4);
end;

procedure WriteStr(const V: AnsiString);
begin
  WriteInt(Length(V));
  if Length(V) > 0 then S.WriteBuffer(V[1], Length(V));
end;

procedure WriteBool(V: Boolean);
begin
  if V then WriteInt(1) else WriteInt(0);
end;

procedure Item(const Name, Word, Text: AnsiString; Enabled, EmptyLine: Boolean);
begin
  WriteStr(Name);
  WriteStr(Word);
  WriteStr(Text);
  WriteBool(Enabled);
  WriteBool(EmptyLine);
end;

begin
  if SizeOf(Extended) <> 10 then Halt(1);
  S := TFileStream.Create('Data.bin', fmCreate);
  try
    WriteExt(3.123);
    WriteInt(3);
    Item('begin end', 'be', 'begin'#13#10'  [cursor]'#13#10'end;', True, False);
    Item('try finally', 'tf', 'try'#13#10'  [cursor]'#13#10'finally'#13#10'  [cursor]'#13#10'end;', True, True);
    Item('off', 'of:=', 'nothing', False, False);
  finally
    S.Free;
  end;
end.
