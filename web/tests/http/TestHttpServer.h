#pragma once
// The client tests' HTTP peer is the shared fake HTTP service.
#include "web/tests/fakes/FakeHttpService.h"

using TestHttpServer = qx::TFakeHttpService;
