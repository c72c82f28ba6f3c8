#pragma once
// A site project's scan parameters, each under its own key of the project's section in mUlList.ini.
#include "foundation/core/TObject.h"

#include <QString>

class TMemIniFile;

class TSiteMapItemNewParams : public TObject {
    QX_OBJECT(TSiteMapItemNewParams, TObject)
public:
    TSiteMapItemNewParams();

    QString DateLostUpdate; // "yyyy-MM-dd", today by default
    QString ChangeFreq = QStringLiteral("weekly");
    QString Priority = QStringLiteral("0.6");
    QString AutoDownPriorityOnSubPathOn = QStringLiteral("0.1");
    bool UseDateLostUpdate = true;
    bool UseOnlyWorkLinks = true;
    bool UseReshotka = false;
    bool UseMetaRobots = true;
    bool UseFileRobots = true;
    bool ScanSubDomains = false;
    bool CheckOutSiteLinks = true;
    bool AutoDownPriorityOnSubPath = false;
    bool UseRelParamOnLink = false;
    bool CheckForTagNoIndex = true;
    bool CheckPicsAccess = false;
    bool SubLinksAsOutSideLinks = false;
    int IntChangeFreq = 4;
    int IntPriority = 6;
    int WriteToDataBaseEvery = 0;
    int ThreadsPriority = 3;

    // Every key, the current value as default.
    void LoadParams(const TMemIniFile &ini, const QString &section);
    void SaveParams(TMemIniFile &ini, const QString &section) const;
    void LoadPriority(const TMemIniFile &ini, const QString &section);
    void SavePriority(TMemIniFile &ini, const QString &section) const;

    // kind 0: change frequency, kind 1: priority; the text and its index are kept together.
    void SetFChangeFreq(int kind, const QString &text);
    void SetFIntChangeFreq(int kind, int index);
};
