#include "FakeFtpPeer.h"

#include "foundation/testsupport/ChildProgram.h"

#include <QFile>
#include <QFileInfo>

namespace qx {

namespace {

QString script() { return QStringLiteral(QX_FAKES_DIR "/ftp_peer.py"); }

bool run(const QStringList &args, QString *why)
{
    const qx::test::ChildResult r = qx::test::RunChild(QStringLiteral("openssl"), args, {}, 60000);
    if (!r.Ok()) {
        if (why)
            *why = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(r.err);
        return false;
    }
    return true;
}

} // namespace

TFakeFtpPeer::TFakeFtpPeer() = default;

TFakeFtpPeer::~TFakeFtpPeer() { Stop(); }

QString TFakeFtpPeer::Python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                   : QStringLiteral("python3");
}

bool TFakeFtpPeer::Start(const Options &options, QString *why)
{
    Stop();
    m_options = options;
    const QString passwordFile = m_work.filePath(QStringLiteral("password"));
    QFile pf(passwordFile);
    if (!pf.open(QIODevice::WriteOnly) || pf.write(options.Password.toUtf8()) < 0) {
        if (why)
            *why = QStringLiteral("cannot write the peer's password file");
        return false;
    }
    pf.close();
    QStringList args{script(), QStringLiteral("--root"), Root(), QStringLiteral("--user"), options.User,
                     QStringLiteral("--password-file"), passwordFile};
    if (!options.CertFile.isEmpty())
        args << QStringLiteral("--tls") << options.CertFile << options.KeyFile;
    if (options.BytesPerSecond > 0)
        args << QStringLiteral("--rate") << QString::number(options.BytesPerSecond);
    if (options.RefuseRename)
        args << QStringLiteral("--refuse-rename");
    if (!options.RefuseStore.isEmpty())
        args << QStringLiteral("--refuse-store") << options.RefuseStore;
    // The peer prints its port once it listens; an import error ends it first.
    if (!m_peer.Start({.Program = Python(), .Args = [&](int) { return args; }, .ReadyLine = QStringLiteral("^port (\\d+)$")})) {
        if (why)
            *why = QStringLiteral("the FTP peer (python3-pyftpdlib) cannot run: ") + m_peer.Problem();
        return false;
    }
    return true;
}

void TFakeFtpPeer::Stop()
{
    m_peer.Stop(); // the peer ends when its input closes
}

bool TFakeFtpPeer::MakeTestCa(const QString &dir, TestCa *out, QString *why)
{
    out->CaFile = dir + QStringLiteral("/ca.pem");
    out->CertFile = dir + QStringLiteral("/server.pem");
    out->KeyFile = dir + QStringLiteral("/server.key");
    out->OtherCaFile = dir + QStringLiteral("/other-ca.pem");
    const QString caKey = dir + QStringLiteral("/ca.key"), otherKey = dir + QStringLiteral("/other-ca.key");
    const QString csr = dir + QStringLiteral("/server.csr"), ext = dir + QStringLiteral("/ext.cnf");
    QFile e(ext);
    if (!e.open(QIODevice::WriteOnly))
        return false;
    e.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    e.close();
    const QString subj = QStringLiteral("-subj");
    return run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", caKey, "-out", out->CaFile, "-days", "2",
                subj, "/CN=qx test CA"}, why)
           && run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", otherKey, "-out", out->OtherCaFile,
                   "-days", "2", subj, "/CN=qx other CA"}, why)
           && run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", out->KeyFile, "-out", csr, subj,
                   "/CN=127.0.0.1"}, why)
           && run({"x509", "-req", "-in", csr, "-CA", out->CaFile, "-CAkey", caKey, "-CAcreateserial", "-out",
                   out->CertFile, "-days", "2", "-extfile", ext}, why);
}

} // namespace qx
