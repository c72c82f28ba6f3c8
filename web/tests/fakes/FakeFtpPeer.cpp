/*
 * Runs a Python FTP server as a child process for tests and makes short-lived certificates with
 * openssl. Start passes the options as arguments and then reads the port from the child's output.
 * Stop ends the child by closing its input; it also runs first in Start and on destruction, so a
 * peer can be started again. Failures come back as false, and why may be null.
 */
#include "FakeFtpPeer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace qx {

namespace {

QString script() { return QStringLiteral(QX_FAKES_DIR "/ftp_peer.py"); }

bool run(const QStringList &args, QString *why)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    // waitForFinished is also false when openssl cannot be started or runs past 60 seconds; in the
    // latter case destroying p kills it.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        if (why)
            *why = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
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
    // The password reaches the child through a file, so it stays out of the argument list.
    const QString passwordFile = m_work.filePath(QStringLiteral("password"));
    QFile pf(passwordFile);
    if (!pf.open(QIODevice::WriteOnly) || pf.write(options.Password.toUtf8()) < 0) {
        if (why)
            *why = QStringLiteral("cannot write the peer's password file");
        return false;
    }
    // Closing flushes the buffered password before the child is started to read it.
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
    m_process = std::make_unique<QProcess>();
    // Error text must not mix with the output, where the port line is looked for.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->start(Python(), args);
    if (!m_process->waitForStarted(60000)) {
        if (why)
            *why = QStringLiteral("python3 did not start");
        m_process.reset();
        return false;
    }
    // The peer prints its port once it listens; an import error ends it first.
    QByteArray out;
    // The line may arrive in pieces. A failed wait means the child ended or stayed silent for 60
    // seconds.
    while (!out.contains('\n')) {
        if (!m_process->waitForReadyRead(60000))
            break;
        out += m_process->readAllStandardOutput();
    }
    if (!out.startsWith("port ")) {
        // The error text has to be read before Stop, which destroys the process object.
        if (why)
            *why = QStringLiteral("the FTP peer (python3-pyftpdlib) cannot run: ")
                   + QString::fromLocal8Bit(m_process->readAllStandardError()).trimmed();
        Stop();
        return false;
    }
    // For "port 2121" the newline is at index 9, so 4 characters from index 5 give 2121. Text that
    // is not a number gives 0, and Start returns false.
    m_port = out.mid(5, out.indexOf('\n') - 5).trimmed().toInt();
    return m_port > 0;
}

void TFakeFtpPeer::Stop()
{
    if (!m_process)
        return;
    m_process->closeWriteChannel(); // the peer ends when its stdin closes
    if (!m_process->waitForFinished(30000)) {
        m_process->kill();
        // The second wait lets the killed child end before its QProcess is destroyed.
        m_process->waitForFinished(30000);
    }
    m_process.reset();
    m_port = 0;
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
    // Clients that connect by address match it against subjectAltName. The extensions are supplied
    // at signing, as the request is made without them.
    e.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    e.close();
    const QString subj = QStringLiteral("-subj");
    // The order matters: the last step signs the third step's request with the first step's CA
    // key, and a failure skips the rest. The other CA signs nothing here, so the server
    // certificate does not verify against it. With -nodes the keys are unencrypted and openssl
    // asks for no passphrase.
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
