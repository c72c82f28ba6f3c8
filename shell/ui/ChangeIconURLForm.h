#pragma once
// "Изменение иконки сайта": shows a site's current icon, loads a new one from an icon file ("&Обзор")
// and keeps it on "&OK" (accepted: the second picture holds the new icon).
#include <QByteArray>
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

class TChangeIconURLForm : public QDialog {
    Q_OBJECT
public:
    // `current`: the icon file's bytes, empty when the site has none.
    explicit TChangeIconURLForm(const QByteArray &current, QWidget *parent = nullptr);

    // Picks the file to load (a file dialog for icons unless replaced); empty when cancelled.
    std::function<QString()> ChooseFile;
    // Tells the user why a chosen file was not taken (a message box unless replaced).
    std::function<void(const QString &text)> ShowMessage;
    // Icon files above this size are refused.
    static constexpr qint64 kMaxIconBytes = 1024 * 1024;

    void Button1Click(); // "&Обзор"
    // Loads the icon file into the second picture and enables "&OK"; false (nothing changed, the reason
    // shown) when the file cannot be read, is larger than kMaxIconBytes or holds no picture.
    bool LoadIconFile(const QString &path);
    const QByteArray &NewIcon() const { return m_icon; }

    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *OkButton = nullptr;

private:
    QByteArray m_icon;
};
