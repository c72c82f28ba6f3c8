/*
 * Reads the stored dates, asks the update server when their day is not today, and turns the result
 * into an HTML line. GetDates drives this: CheckForGetUpdates fills the fields from the ini file,
 * the answer overwrites the dates it contains, and WriteUpdates stores them with the day. A date
 * the answer lacks therefore keeps its stored value. Stop may run on another thread meanwhile:
 * m_clientLock guards the client pointer it uses, and m_stop ends the work between steps.
 */
#include "EngineUpdatesList.h"

#include "UpdatesStrings.h"
#include "foundation/core/DataFolder.h"
#include "foundation/ini/IniFile.h"
#include "web/captcha/Endpoints.h"
#include "web/http/HttpClass.h"

#include <QRegularExpression>
#include <memory>

namespace {

const QString kData = QStringLiteral("Data");
const QString kCheck = QStringLiteral("CH");

} // namespace

// An empty `today` is replaced by the system date, so m_today can be called without a test;
// passing one fixes the day that counts as current.
TEngineUpdatesList::TEngineUpdatesList(const QString &filePath, TodayFunction today)
    : m_filePath(filePath.isEmpty() ? qx::DataPath(QStringLiteral("projects/updlist.ini")) : filePath)
    , m_today(today ? std::move(today) : TodayFunction([] { return QDate::currentDate(); }))
{
}

TEngineUpdatesList::~TEngineUpdatesList() = default;

QString TEngineUpdatesList::TodayText() const
{
    return m_today().toString(QStringLiteral("dd.MM.yyyy"));
}

void TEngineUpdatesList::Initializedates()
{
    GP.clear();
    CY.clear();
    YS.clear();
    YD.clear();
}

bool TEngineUpdatesList::CheckForGetUpdates()
{
    TMemIniFile ini(m_filePath);
    if (!ini.LoadError().isEmpty()) {
        Error = ini.LoadError();
        return false;
    }
    GP = ini.ReadString(kData, QStringLiteral("GP"), QString());
    CY = ini.ReadString(kData, QStringLiteral("CY"), QString());
    YS = ini.ReadString(kData, QStringLiteral("YS"), QString());
    YD = ini.ReadString(kData, QStringLiteral("YD"), QString());
    // The days are compared as text, 5 March 2024 being 05.03.2024, so a later day in the file
    // counts as out of date just like an earlier one.
    return ini.ReadString(kCheck, QStringLiteral("ns"), QString()) == TodayText();
}

bool TEngineUpdatesList::GetDates()
{
    if (m_loaded)
        return true;
    Initializedates();
    // CheckForGetUpdates returns false both for a damaged file and for an old day. Clearing Error
    // first lets the test below tell the two apart.
    Error.clear();
    if (CheckForGetUpdates()) {
        m_loaded = true;
        return true;
    }
    const QString server = qx::EndpointAddress(QStringLiteral("UpdateServer"), QString());
    if (!Error.isEmpty()) {
        // A damaged file stays as it is: nothing is fetched over it and nothing is written.
        return false;
    }
    if (server.isEmpty()) {
        Error = qx::str::updates_no_server;
    } else {
        auto client = std::make_unique<THttpClass>();
        client->GetFavIcon = false;
        client->SetMaxBodySize(qx::kPageAnswerLimit); // the server's list of update dates
        {
            // The client is published under the lock, so Stop sees either no client or one that is
            // fully set up.
            std::lock_guard<std::mutex> guard(m_clientLock);
            m_client = client.get();
            m_stop = false;
        }
        m_loaded = false;
        if (!client->HttpQuery(server + QStringLiteral("/quorvex/update/updates.php"), QStringLiteral("GET"), false)) {
            Error = client->Error;
        } else if (!m_stop) {
            struct Row {
                const char *name;
                QString *field;
            };
            const Row rows[] = {{"google", &GP}, {"yacy", &CY}, {"yasearch", &YS}, {"yadir", &YD}};
            bool all = true;
            for (const Row &row : rows) {
                // An element named google with the text 01.02.2010 puts that text in GP. One with
                // no text matches too and empties the field, while a missing element leaves it
                // alone.
                const QRegularExpression re(
                    QStringLiteral("<update name=\"%1\">([0-9.]*)</update>").arg(QLatin1String(row.name)));
                const QRegularExpressionMatch m = re.match(client->Data);
                if (m.hasMatch())
                    *row.field = m.captured(1).trimmed();
                // A stop leaves m_loaded false, so the next GetDates does not return at its first
                // test.
                if (m_stop) {
                    all = false;
                    break;
                }
            }
            m_loaded = all;
        }
        // The pointer is withdrawn under the lock before the client is destroyed at the end of
        // this block; otherwise Stop could call a dead object.
        std::lock_guard<std::mutex> guard(m_clientLock);
        m_client = nullptr;
    }
    m_stop = false;
    WriteUpdates();
    // False even after a successful fetch, since the result only tells whether the stored dates
    // were enough. Loaded() and Error tell how the fetch went.
    return false;
}

void TEngineUpdatesList::Stop()
{
    std::lock_guard<std::mutex> guard(m_clientLock);
    if (m_client)
        m_client->Stop();
    m_stop = true;
}

void TEngineUpdatesList::WriteUpdates()
{
    TMemIniFile ini(m_filePath);
    if (!ini.LoadError().isEmpty())
        return;
    bool any = false;
    const std::pair<const char *, const QString *> fields[] = {{"GP", &GP}, {"CY", &CY}, {"YS", &YS}, {"YD", &YD}};
    for (const auto &f : fields)
        if (!f.second->isEmpty()) {
            ini.WriteString(kData, QLatin1String(f.first), *f.second);
            any = true;
        }
    // Without a single date the day is not stamped either, so an empty set is not taken for
    // today's dates.
    if (!any)
        return;
    ini.WriteString(kCheck, QStringLiteral("ns"), TodayText());
    QString error;
    if (!ini.UpdateFile(&error))
        Error = error;
}

QString TEngineUpdatesList::GetStringFullMonitorParams() const
{
    const auto shown = [](const QString &date) { return date.isEmpty() ? QStringLiteral("?") : date; };
    const QString site = qx::EndpointAddress(QStringLiteral("MakerSite"), QString());
    // The bold element is left open here; the text that follows each entry below closes it.
    const auto entry = [](const QString &caption, const QString &date) {
        return QStringLiteral("<FONT color=\"#004080\">") + caption + QStringLiteral("</FONT> - <B>") + date;
    };
    return QStringLiteral("<A href=\"") + site + QStringLiteral("/updates/\">") + qx::str::updates_name_string.Text()
        + QStringLiteral("</A>: ") + entry(qx::str::updates_cytext, shown(CY)) + QStringLiteral("</B>, ")
        + entry(QStringLiteral("Google PageRank"), shown(GP)) + QStringLiteral("</B>, ")
        + entry(qx::str::updates_ydtext, shown(YD)) + QStringLiteral("</B>, ")
        + entry(qx::str::updates_ystext, shown(YS)) + QStringLiteral("</B>");
}
