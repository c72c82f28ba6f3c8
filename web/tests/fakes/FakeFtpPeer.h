#pragma once
// A real FTP server on loopback for tests: python3-pyftpdlib run by Debian's python3 (ftp_peer.py beside
// this file), serving a temporary folder for one user. Start() gives false with the reason where the
// peer cannot run (no pyftpdlib): the test then skips with that message.
//
// MakeTestCa() writes a test CA and a server certificate for 127.0.0.1 signed by it (openssl), for the
// explicit-TLS peer; a second CA that signed nothing stands for an untrusted one.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QProcess;

namespace qx {

class TFakeFtpPeer {
public:
    struct Options {
        QString User = QStringLiteral("qxuser");
        QString Password = QStringLiteral("Pa55-w0rd!secret");
        QString CertFile, KeyFile; // explicit TLS, control and data required
        int BytesPerSecond = 0;    // throttled transfers
        bool RefuseRename = false;
        QString RefuseStore; // the whole reply every STOR gets ("553 ..."), when set
    };

    TFakeFtpPeer();
    ~TFakeFtpPeer();

    bool Start(const Options &options, QString *why = nullptr);
    void Stop();
    int Port() const { return m_port; }
    // The folder served as "/".
    QString Root() const { return m_root.path(); }
    const Options &Opts() const { return m_options; }

    struct TestCa {
        QString CaFile, CertFile, KeyFile, OtherCaFile;
    };
    static bool MakeTestCa(const QString &dir, TestCa *out, QString *why = nullptr);
    // Debian's python3 (pyftpdlib is installed for it, not for another python on PATH).
    static QString Python();

private:
    Options m_options;
    QTemporaryDir m_root;
    QTemporaryDir m_work;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

} // namespace qx
