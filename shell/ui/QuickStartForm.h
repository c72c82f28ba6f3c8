#pragma once
// "Быстрый старт": a service window (type 6) showing the welcome page. Its program links open the
// services and the main window's commands; "gotolink:" links and web addresses open in the desktop's
// browser (the page itself shows no outside site but the maker's welcome page). Offline, or until the
// maker's page arrives from a background fetch, it shows the local welcome page of the language.
#include "shell/ui/ServiceWindow.h"

#include "foundation/threads/ThreadObject.h"

#include <functional>

class QTextBrowser;
class TWelcomePageFetch;

class TQuickStartForm : public TServiceWindow {
    Q_OBJECT
public:
    // What the page's links reach; tests replace them. Empty members: the main window's.
    struct THooks {
        std::function<bool()> online;                         // CheckInternetConnection
        std::function<void(int type)> openService;           // the service openers
        std::function<void(const QString &item)> runItem;     // a command of the main window's menus
        std::function<void(const QString &address)> openAddress; // GoToWebPage
        // False for a command that cannot run (a page whose address is not set): its link shows grey.
        std::function<bool(const QString &item)> itemAvailable;
    };
    // `root` empty: the data root; `languageSuffix` null: the program's language.
    explicit TQuickStartForm(QWidget *parent = nullptr, THooks hooks = {}, const QString &root = QString(),
                             const QString &languageSuffix = QString(), const QString &makerSite = QString());
    ~TQuickStartForm() override;

    int ServiceType() const override;
    QString GetWelcomePage() const;
    // Acts on a link's address; true when the page's own navigation is cancelled (the link acted).
    bool WebBrowser1BeforeNavigate2(const QString &address);
    // What the page shows: the local page's path or the maker's address; empty before anything.
    QString Shown() const { return m_shown; }
    bool Closing() const { return FClosing; }

    QTextBrowser *WebBrowser1;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showLocal();
    void showOnline(const QString &address, const QString &html);
    void showPage(const QString &html);

    THooks m_hooks;
    QString m_root;
    QString m_suffix;
    QString m_makerSite;
    QString m_shown;
    bool FClosing = false;
    qx::WorkerPtr<TWelcomePageFetch> m_fetch;
};

namespace qx {
// Registers the quick-start page as the maker of service type 6.
void RegisterQuickStartWindow();
}
