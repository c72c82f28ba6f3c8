#pragma once
// The folder picker: Execute shows a folder dialog over the owner window with Caption above it,
// starting at Directory (or Root when Directory is empty). On OK the chosen folder replaces
// Directory and the answer is true; on Cancel Directory stays and the answer is false.
#include <QObject>
#include <QString>

class QWidget;

class TEBrouserFolderDlg : public QObject {
    Q_OBJECT
public:
    enum TStyleOpenDlg {
        eRETURNONLYFSDIRS = 0x1,
        eMENUEDIT = 0x2,
        eEDITBOX = 0x4,
        eSTATUSTEXT = 0x8,
        eFCIDM_TOOLBAR = 0x10,
    };
    Q_DECLARE_FLAGS(StyleDlgOpen, TStyleOpenDlg)
    Q_FLAG(StyleDlgOpen)

    Q_PROPERTY(QString Root READ Root WRITE SetRoot)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Directory READ Directory WRITE SetDirectory)
    Q_PROPERTY(StyleDlgOpen Style READ Style WRITE SetStyle)

    explicit TEBrouserFolderDlg(QWidget *owner = nullptr);

    QString Root() const { return FRoot; }
    void SetRoot(const QString &root) { FRoot = root; }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &caption) { FCaption = caption; }
    QString Directory() const { return FDirectory; }
    void SetDirectory(const QString &dir) { FDirectory = dir; }
    StyleDlgOpen Style() const { return FStyle; }
    void SetStyle(StyleDlgOpen style) { FStyle = style; }
    // The browse-dialog flags of the style (the sum of the members' values; 32853 for the initial style).
    int StyleFlags() const;

    bool Execute();

private:
    QWidget *FOwner;
    QString FRoot;
    QString FCaption = QStringLiteral("Please select a directory for use it in next time...");
    QString FDirectory;
    StyleDlgOpen FStyle = StyleDlgOpen(eRETURNONLYFSDIRS | eMENUEDIT | eEDITBOX | eSTATUSTEXT);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TEBrouserFolderDlg::StyleDlgOpen)
