#pragma once
// The common base of the in-house components: a non-visual object with a free "About" text.
#include <QObject>
#include <QString>

class TCustomEComponent : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString About READ About WRITE SetAbout)
public:
    using QObject::QObject;
    QString About() const { return FAbout; }
    void SetAbout(const QString &about) { FAbout = about; }

private:
    QString FAbout;
};
