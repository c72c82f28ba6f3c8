#pragma once
// TLinkExtractor: sorts the links of a page into inside, outside and subdomain lists (each link once,
// compared without regard to case). Offered to user scripts; the HTTP client owns one.
#include "web/html/MetaTagReader.h"
#include "TagExtractorEx.h"

#include <QSet>
#include <QStringList>

class TLinkExtractor : public TObject {
    QX_OBJECT(TLinkExtractor, TObject)
public:
    QString Data;
    QString URL;
    QString Host;
    QString Protocol;
    QStringList InSideLinks;
    QStringList OutSideLinks;
    QStringList SubDomainsLinks;
    bool UseReshotka = true; // keep links that carry a "#"
    bool CheckInMetaRobots = true;
    std::atomic<bool> Running{false};
    TTagExtractorEx TagExtractor;
    TMetaRobots RobotsData = 0;

    void SetData(const QString &data, const QString &url);
    void Clear();
    bool Extract() { return ExtractEx(); }
    bool ExtractEx();
    QString GetCorrectURL(const QString &link) const;
    int CheckInsideLink(const QString &url) const;
    void GetRobotsData();
    void Stop()
    {
        Running = false;
        TagExtractor.Stop();
    }

private:
    QSet<QString> m_seen[3]; // lower-cased links of the three lists
};
