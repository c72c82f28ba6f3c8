/*
 * Supplies the source text of one Pascal script that draws on the units in its uses clause: HTTP
 * queries, regular expressions, cache, lists, hashing, icons and the progress and result calls.
 * The text declares its variables, two event handlers and a main block, where the order matters:
 * Http gets its handlers before the query runs and is then handed to Param, whose later calls read
 * from it. Nothing is run here; the function just returns the string.
 */
#include "HostUnitDeclarations.h"

namespace hostdecl {

QString AllUnitsScript()
{
    return QStringLiteral(R"(program AllUnits;
uses Classes, SysUtils, ComObj, Graphics, HTTP, RegExt, AppLib, ObjElements, FullCheckList, PosingInes, KeyGenList, PositionMonitorLib;
var
  Http: THttpClass;
  Param: TValParameterClass;
  Re: TRegExtClass;
  Matches: TMatchList;
  Items: TObjStringList;
  List: TStringList;
  Robots: TMetaRobots;
  Cy: TCYData;
  Scan: TSetSeoScanItem;
  Prot, User, Pass, Host, Port, Path, Para, Cached, Rest: string;
  Size: Int64;
  Icon: TIcon;

procedure QueryStarted(Sender: TObject; const URL: string);
begin
  SetNewProgressStatus(URL);
end;

procedure QueryStatus(Sender: TObject; const Value: String; const LoadedBytes: Int64);
begin
  AddEngineAnalizeTraff(LoadedBytes);
end;

begin
  Http := THttpClass.Create;
  Http.OnBeginQuery := @QueryStarted;
  Http.OnStatus := @QueryStatus;
  Http.RangeEnd := Http.RangeEnd + 1024;
  Http.SetTimeOut(iTimeOutq);
  if Http.HttpQuery(EngineQueryLink, iQueryq, True) then
    AddURLElement(1, Http.Title, Http.Data, False, True);
  Param := TValParameterClass.Create(fCheckUrl);
  Param.URLLink := fpCheckUrl;
  Param.HttpData := Http;
  Cy := Param.GetCyRangValue;
  Robots := Param.HttpData.LinkExtractor.RobotsData;
  if ikNOINDEX in Robots then SetNewQueryLink(Param.HostMd5);
  if not GetFromCash(fCheckURLMd5, 'cy', Cached, False) then
    WriteToCash(fCheckURLMd5, 'cy', IntToStr(Cy.CY), False);
  ParseURL(fCheckUrl, Prot, User, Pass, Host, Port, Path, Para);
  Rest := kShablonsText;
  Cached := Fetch(Rest, ',');
  Re := TRegExtClass.Create;
  if Re.preg_match_all('<a[^>]+>', EngineContentData, Matches, 10) then
    PostNewResultData(Matches[0]);
  List := TStringList.Create;
  Re.Split(',', kShablonsText, List);
  StringsTrim(List);
  Items := TObjStringList.Create;
  Items.Add(NumberToWebNumber(List.Count));
  Items.Items[0] := GetVariableValue(AppPath);
  Icon := TIcon.Create;
  if LoadPictureFromURL(fCheckHostWithHttp + '/favicon.ico', Icon) then
    SetResultData(MD5(Items.Items[0]), Icon.Width, AppIconsPath);
  if _StrToInt64(fpCheckQueryString, Size) then AddTrafValueData(Size);
  if DoChangeProxyDataOnEngineTime then
    SetResultEngineQueryAnaliz(1, fpCheckMaxGeepLook, 10, fpCheckQueryString);
  SetNewProgressKeyGenStatus(FormatFloat('0.00', 1.5));
  Scan.Url := fCheckUrl;
  Writeln(Scan.Url + Host + Prot + Cached);
  Http.Free;
end.
)");
}

} // namespace hostdecl
