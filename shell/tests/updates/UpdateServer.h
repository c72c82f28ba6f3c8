#pragma once
// A signed update server on loopback for the update tests: python3's http.server over a folder the test
// fills, an Ed25519 key made with openssl for each fixture, the index signed with `openssl pkeyutl`.
#include "foundation/testsupport/LocalPeer.h"
#include "foundation/testsupport/QStringPrinter.h"
#include "shell/updates/UpdateIndex.h"

#include <QByteArray>
#include <QDateTime>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <ostream>

// Readable QStrings in the tests' failure messages.
QT_BEGIN_NAMESPACE
QT_END_NAMESPACE

namespace qx::test {

// The update server's peer serving `folder`.
LocalPeer::Spec UpdateServerPeer(const QString &folder);

class UpdateServer {
public:
    UpdateServer();
    ~UpdateServer();

    bool ok() const { return m_ok; }
    // A file on the server and its section; `keys` override or add keys ("-" removes one).
    void AddFile(const QString &name, const QString &topath, const QByteArray &content,
                 const std::map<QString, QString> &keys = {}, const QDateTime &date = QDateTime());
    // Forgets the sections added so far (the files stay on the server).
    void ClearIndex() { m_index.clear(); m_extra.clear(); }
    // A raw section text added to the index as written.
    void AddRawSection(const QString &text) { m_extra += text; }
    void SetDescription(const QString &html) { m_description = html; }
    // The serial the next indexes carry as written ("" goes back to counting up from the last one).
    void SetSerial(const QString &text) { m_serialText = text; }
    // Writes index.ini with its serial (one more than the last, as the signing tool does) and signs it.
    // `tamper` edits the index after signing.
    bool Publish(bool tamper = false);
    void RemoveFile(const QString &relative); // under the update folder ("index.ini.sig", "files/x")
    void WriteFile(const QString &relative, const QByteArray &bytes); // folders made as needed
    // Signs a file of the update folder into `relative` + ".sig".
    bool SignFile(const QString &relative);

    // Why the server is not serving, with its log.
    const QString &Problem() const { return m_server.Problem(); }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.Port()); }
    QString PublicKeyPem() const { return m_publicKey; }
    QString PublicKeyPath() const { return m_dir.path() + QStringLiteral("/pub.pem"); }
    QString Root() const { return m_dir.path() + QStringLiteral("/root/"); }
    QString ExeDir() const { return m_dir.path() + QStringLiteral("/root/bin"); }
    QString Outside() const { return m_dir.path() + QStringLiteral("/outside"); }
    QString Path() const { return m_dir.path(); }
    TUpdateConfig Config() const;

    static QString Run(const QString &program, const QStringList &args, bool *ok = nullptr);

private:
    QString UpdateDir() const { return m_dir.path() + QStringLiteral("/srv/quorvex/update/"); }
    QTemporaryDir m_dir;
    LocalPeer m_server;
    bool m_ok = false;
    QString m_publicKey;
    QString m_index;
    QString m_extra;
    QString m_description;
    QString m_serialText;
    int64_t m_serial = 0;
};

} // namespace qx::test
