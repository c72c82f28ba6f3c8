/*
 * Builds a signed update site in a temporary folder. The constructor makes the key pair and starts
 * the python peer over `srv`; AddFile writes a served file at once but its section only into
 * memory, and Publish turns the collected sections into index.ini and signs it. A client therefore
 * sees new sections after the next Publish, and they stay in later indexes until ClearIndex. The
 * openssl commands go through Run, whose result decides what ok(), Publish and SignFile answer.
 */
#include "UpdateServer.h"

#include "shell/updates/UpdateTrust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qx::test {

QString UpdateServer::Run(const QString &program, const QStringList &args, bool *ok)
{
    QProcess p;
    p.start(program, args);
    // The exit code means something only after a normal exit, so that is asked first. A program
    // that cannot start, or runs longer than two minutes, also counts as failed.
    const bool done = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = done;
    return QString::fromUtf8(p.readAllStandardOutput());
}

UpdateServer::UpdateServer()
{
    const QString d = m_dir.path();
    QDir().mkpath(UpdateDir() + QStringLiteral("files"));
    QDir().mkpath(Root() + QStringLiteral("projects/update/donwload"));
    QDir().mkpath(ExeDir());
    QDir().mkpath(Outside());
    bool a = false, b = false;
    Run(QStringLiteral("openssl"), {"genpkey", "-algorithm", "ed25519", "-out", d + "/key.pem"}, &a);
    Run(QStringLiteral("openssl"), {"pkey", "-in", d + "/key.pem", "-pubout", "-out", d + "/pub.pem"}, &b);
    QFile pub(d + "/pub.pem");
    // Leaving here keeps `m_ok` false and the server unstarted, so a test must check ok() first.
    if (!a || !b || !pub.open(QIODevice::ReadOnly))
        return;
    m_publicKey = QString::fromLatin1(pub.readAll());
    m_ok = m_server.Start(UpdateServerPeer(d + "/srv"));
}

UpdateServer::~UpdateServer() = default;

LocalPeer::Spec UpdateServerPeer(const QString &folder)
{
    return {.Program = QStringLiteral("/usr/bin/python3"),
            .Args = [folder](int) {
                return QStringList{"-u", QStringLiteral(QX_SOURCE_DIR "/shell/tests/updates/data/update_server.py"), folder};
            },
            .ReadyLine = QStringLiteral("^(\\d+)$")};
}

TUpdateConfig UpdateServer::Config() const
{
    TUpdateConfig c;
    c.server = Url();
    c.key = m_publicKey;
    c.root = Root();
    c.exeDir = ExeDir();
    return c;
}

void UpdateServer::AddFile(const QString &name, const QString &topath, const QByteArray &content,
                           const std::map<QString, QString> &keys, const QDateTime &date)
{
    WriteFile(QStringLiteral("files/") + name, content);
    // Size and digest come from the real content ("alpha" gives size=5), and a date not given
    // becomes one day ago. `keys` is applied afterwards, so a test can state a wrong value.
    std::map<QString, QString> k{{"topath", topath},
                                 {"size", QString::number(content.size())},
                                 {"sha256", Sha256Hex(content)},
                                 {"filedate", WriteUpdateFileDate(date.isValid() ? date : QDateTime::currentDateTime().addDays(-1))}};
    for (const auto &[key, value] : keys) {
        if (value == u"-")
            k.erase(key);
        else
            k[key] = value;
    }
    m_index += u'[' + name + QStringLiteral("]\n");
    for (const auto &[key, value] : k)
        m_index += key + u'=' + value + u'\n';
}

void UpdateServer::WriteFile(const QString &relative, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(UpdateDir() + relative).path());
    QFile f(UpdateDir() + relative);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

void UpdateServer::RemoveFile(const QString &relative) { QFile::remove(UpdateDir() + relative); }

bool UpdateServer::Publish(bool tamper)
{
    // A serial set as text leaves the counter alone: the first counted index carries 1, and
    // counting resumes where it stopped.
    const QString serial = m_serialText.isEmpty() ? QString::number(++m_serial) : m_serialText;
    QString text = QStringLiteral("[index]\nserial=") + serial + QStringLiteral("\n") + m_index + m_extra;
    if (!m_description.isEmpty())
        text += QStringLiteral("; <description>") + m_description + QStringLiteral("</description>\n");
    // Must be on disk before openssl runs, which signs the bytes of this file.
    WriteFile(QStringLiteral("index.ini"), text.toUtf8());
    bool ok = false;
    Run(QStringLiteral("openssl"), {"pkeyutl", "-sign", "-inkey", m_dir.path() + "/key.pem", "-rawin", "-in",
                                    UpdateDir() + "index.ini", "-out", UpdateDir() + "index.ini.sig"}, &ok);
    if (tamper)
        WriteFile(QStringLiteral("index.ini"), text.toUtf8() + "[extra]\ntopath=\nsize=1\n");
    return ok;
}

bool UpdateServer::SignFile(const QString &relative)
{
    bool ok = false;
    Run(QStringLiteral("openssl"), {"pkeyutl", "-sign", "-inkey", m_dir.path() + "/key.pem", "-rawin", "-in",
                                    UpdateDir() + relative, "-out", UpdateDir() + relative + ".sig"}, &ok);
    return ok;
}

} // namespace qx::test
