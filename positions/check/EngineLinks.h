#pragma once
// The built-in search engines of the position monitor: captions, result-page links for a query and a
// region, page suffixes and which found-count reader applies. Engine hosts are endpoint entries.
#include <QString>
#include <cstdint>

namespace qx {

enum PositionEngine : int {
    peNone = 0, peScript = 1, peYandex = 2, peGoogle = 3, peRambler = 4, peYahoo = 5, peBing = 6, peMail = 7,
    peAport = 8
};

// The engine's caption ("Не определено" above 8).
QString PositionEngineCaption(int code);
// The page link of a code with "[query_text]" and "[region]" still in it; empty for 0, 1 and above 8.
QString PositionEngineTemplate(int code);
// The page link for an encoded query and a region code as stored.
QString PositionEngineLink(int code, const QString &encodedQuery, const QString &region);
// What result page `page` (1-based) appends to the link; empty for page 1 and unknown codes.
QString PositionPageSuffix(int code, int page);
// The found count a first result page shows, through the engine's reader; 0 for other codes.
int64_t PositionCountInPage(int code, const QString &page, const QString &title, bool xmlApi);
// "{endpoint:NAME}" markers replaced by the endpoint's address.
QString ExpandEndpoints(const QString &text);

} // namespace qx
