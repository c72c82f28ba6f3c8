#pragma once
// One parameter fetch as a row of data: where the value is cached, which engine gate it waits at, the
// service endpoint and URL template, which captcha it may meet, the pattern and number rule of each
// figure and when a figure is written back. TValParameterClass runs every row through one routine.
// A row may read two figures from one answer (each with its own cache key suffix); asking for either
// looks both up, requests the page when either is missing and writes only the missing ones.
#include "ParamsCatalogue.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TValParameterClass;

namespace qx {

enum class GateKind { None, Yandex, Google };
enum class CaptchaKind { None, Yandex, Google };

// Text matched by a figure's pattern (group 1) to a number; false: no value.
using NumberRule = std::function<bool(const QString &text, int64_t &value)>;
// The default rule: every character that is not a digit dropped; no digit left gives no value.
bool DigitsNumberRule(const QString &text, int64_t &value);

struct ParamFigure {
    QString pattern;
    NumberRule rule = DigitsNumberRule;
    QString keySuffix; // "" or "1" / "2": the cache key becomes MD5(host digest + suffix)
    QString cacheOption;      // this figure's own cache option, when it differs from the row's
    bool onTitle = false;     // the pattern runs on the page's title
    QString altPattern;       // tried when `pattern` does not match
    bool altOnTitle = false;  // ... on the title
    // Once the page is requested this figure is read from it even when cached: the fresh figure, or 0
    // without a match, is the answer; the cache is written only when the figure was not cached.
    bool freshOnRequest = false;
};

struct ParamFetch;
// A fetch with steps of its own (the toolbar's checksum, the XML search API); it sets the fetcher's
// LastActionOk itself.
using CustomFetch = std::function<int64_t(TValParameterClass &, const ParamFetch &, int figure)>;

struct ParamFetch {
    QString cacheOption;          // e.g. "yandex_index"
    bool byHost = true;           // host digest, else the URL digest, as the cache key
    bool keyByIp = false;         // the site's IP address as the extra key
    GateKind gate = GateKind::None;
    QString endpoint;             // endpoint name in the settings store
    QString defaultAddress;       // its default ("http://yandex.ru")
    QString pathTemplate;         // path and query with placeholders
    QString method = QStringLiteral("GET");
    CaptchaKind captcha = CaptchaKind::None;
    std::vector<ParamFigure> figures;
    bool cacheZero = false;       // a figure that reads 0 (or no match) is cached as 0 too
    bool utf8 = false;            // the answer is decoded as UTF-8 whatever it says
    bool appendIp = false;        // the site's IP address ends the request address
    CustomFetch custom;           // runs instead of the common routine
};

// Registers the fetch of a numeric id: `figure` is the index into the row's figures.
void RegisterParamFetch(TColumnDataAction id, std::shared_ptr<const ParamFetch> fetch, int figure = 0);
// Registers the routine of a text id.
void RegisterTextFetch(TColumnDataStringAction id, std::function<QString(TValParameterClass &)> fetch);
// Registers a check link: the endpoint and the path template (empty path: no link).
void RegisterCheckLink(TColumnDataAction id, const QString &endpoint, const QString &defaultAddress,
                       const QString &pathTemplate);

struct RegisteredFetch {
    std::shared_ptr<const ParamFetch> fetch;
    int figure = 0;
};
RegisteredFetch FindParamFetch(TColumnDataAction id);
std::function<QString(TValParameterClass &)> FindTextFetch(TColumnDataStringAction id);
QString CheckLinkTemplate(TColumnDataAction id); // full address template, or empty

} // namespace qx
