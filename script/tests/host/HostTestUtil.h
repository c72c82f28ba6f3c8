/*
 * Writes UTF-8 files for scripts under test and stands in for a feature that starts a script,
 * answering the host from plain public fields. A test fills the fields, passes the object to a run
 * and then reads back what the run changed: reported pages are appended to pages, and a proxy
 * change moves the next entry of proxies into proxy.host.
 */
#pragma once
// Temporary unit folders and a fake feature caller for the script host's tests.
#include "foundation/testsupport/QStringPrinter.h"
#include "foundation/testsupport/WaitFor.h"
#include "script/host/ScriptExecClass.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <thread>


inline void WriteText(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(text.toUtf8());
}

struct FakeCaller : qx::TScriptRunCaller {
    qx::ScriptCallerKind kind = qx::ScriptCallerKind::ParamsScanner;
    bool hasForms = true;
    qx::ScriptProxy proxy;
    QStringList proxies;   // what CheckForSetProxy takes in turn
    QList<int> pages;
    qx::KeyGenSettings keygen;
    qx::PositionCheckInputs position;
    qx::ScriptCallerKind Kind() const override { return kind; }
    bool UrlForms(qx::TSetSeoScanItem &f) const override
    {
        if (!hasForms) return false;
        f.Url = QStringLiteral("http://www.site.ru/page");
        f.HostUrl = QStringLiteral("www.site.ru");
        f.HostNoWWW = QStringLiteral("site.ru");
        f.HostWithWWW = QStringLiteral("www.site.ru");
        f.HostWithHttp = QStringLiteral("http://www.site.ru");
        f.URLMd5 = QStringLiteral("u5");
        f.HostMd5 = QStringLiteral("h5");
        // Shows up in a script's fCheckIP if the host copies it, where the params monitor has to
        // deliver an empty one.
        f.IP = QStringLiteral("must not pass");
        return true;
    }
    qx::ScriptProxy CurrentProxy() const override { return proxy; }
    qx::PositionCheckInputs PositionInputs() const override { return position; }
    void CheckForSetProxy(bool) override
    {
        // With the list empty the current proxy stays, which the position script hears as False.
        if (!proxies.isEmpty()) proxy.host = proxies.takeFirst();
    }
    bool PageNumberChanged(int page) override { pages << page; return true; }
    qx::KeyGenSettings GeneratorSettings() const override { return keygen; }
};

