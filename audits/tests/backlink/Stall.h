#pragma once
// A route of a loopback site that holds the request open, silent, until the client hangs up.
#include "web/tests/fakes/FakeHttpService.h"

inline void StallRoute(qx::TFakeHttpService &site, const QString &target)
{
    qx::TFakeHttpService::Route route;
    route.method = "GET";
    route.target = target;
    route.stall = true;
    site.addRoute(route);
}
