#pragma once
// The URL forms a site-parameter script sees, taken from the parameter fetcher of the worker that runs
// it (the fetcher's address is the current site).
#include "ScriptRunRecords.h"
#include "web/params/ValParameterClass.h"

namespace qx {

inline TSetSeoScanItem UrlFormsOf(const TValParameterClass &fetcher)
{
    TSetSeoScanItem forms;
    forms.Url = fetcher.URLLink;
    forms.HostUrl = fetcher.HostLink;
    forms.HostNoWWW = fetcher.HostNoWWW;
    forms.HostWithWWW = fetcher.HostWithWWW;
    forms.HostWithHttp = fetcher.HostWithHttp;
    forms.URLMd5 = fetcher.URLMd5;
    forms.HostMd5 = fetcher.HostMd5;
    return forms;
}

} // namespace qx
