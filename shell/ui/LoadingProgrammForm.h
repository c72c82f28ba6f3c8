#pragma once
// The splash "Loading...": borderless, on top, a rounded 354 x 83 window with the product's picture,
// its name and "Загрузка...", centred over the main window's last place (or the screen).
#include <QWidget>

class QLabel;

class TLoadingProgrammForm : public QWidget {
    Q_OBJECT
public:
    // Reads [MainForm] of `iniPath` to place itself.
    explicit TLoadingProgrammForm(const QString &iniPath, QWidget *parent = nullptr);

    QLabel *Image1;
    QLabel *Label1; // "Quorvex"
    QLabel *Label2; // "Загрузка..."
};
