#include "audits/complex/ComplexCheckItems.h"
#include "audits/complex/ComplexScanModels.h"
#include "audits/complex/ComplexWindowLogic.h"

#include "foundation/idn/DomainConverter.h"

#include <gtest/gtest.h>

TEST(ComplexWindowLogic, BoxUrl)
{
    struct {
        const char *in, *out;
    } cases[] = {
        {"HTTP://Example.COM/Path?q=1", "http://example.com"},
        {"example.com", "http://example.com"},
        {"https://example.com:443/x", "https://example.com"},
        {"http://example.com:8080/page", "http://example.com:8080"}, // a port of its own stays
        {"https://example.com:8443", "https://example.com:8443"},
        {"http://xn--d1acufc.xn--p1ai/", "http://домен.рф"},
        {"localhost", ""},
        {"http://localhost:8080/", ""},
        {"http://", ""},
        {"", ""},
        {"   ", ""},
    };
    DomainConverter().InitializeTableEncoding();
    for (const auto &c : cases)
        EXPECT_EQ(qx::ComplexBoxUrl(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}
