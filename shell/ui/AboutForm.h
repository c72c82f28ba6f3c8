#pragma once
// "О программе": the program's icon and name, and three links on the maker's site.
#include <QDialog>
#include <functional>

class QLabel;

namespace qx {
class ClickLabel;
}

class Taboutform : public QDialog {
    Q_OBJECT
public:
    // `openAddress` empty: the main window's GoToWebPage.
    explicit Taboutform(QWidget *parent = nullptr, std::function<void(const QString &)> openAddress = {});

    void Label3Click(qx::ClickLabel *label);

    QLabel *Image1;
    QLabel *Label1;
    qx::ClickLabel *Label3; // the program's page
    qx::ClickLabel *Label5; // the maker's site
    qx::ClickLabel *Label7; // the online help
    QLabel *Label8;         // the versions of Qt, libcurl and its TLS library

private:
    std::function<void(const QString &)> m_open;
};
