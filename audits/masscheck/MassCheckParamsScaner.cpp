/*
 * Checks one URL row at a time: an optional request to the page itself, then one fetch per column,
 * with each value stored in the row. The settings arrive as text and PrepereToAction turns them
 * into the values DoProcess works with. DoProcess asks stopped() around its slow steps, while Stop
 * sets the flag and breaks off the fetch or pause that could be holding it. The row object carries
 * the results, the error text and the busy flag.
 */
#include "MassCheckParamsScaner.h"

#include "AuditFiles.h"
#include "MassCheckColumns.h"
#include "MassCheckRows.h"
#include "MassCheckStrings.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/core/ObjList.h"
#include "foundation/threads/MultiThreadItem.h"
#include "web/http/HttpClass.h"
#include "web/params/ValParameterClass.h"

#include <stdexcept>

namespace qx {

namespace {
const QString kSection = QStringLiteral("MassCheckParamsService");

bool wholeNumber(const QString &text, int64_t &value)
{
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    return ok;
}
} // namespace

MassCheckSettings MassCheckSettings::FromSnapshot(const TSettingsSnapshot &s)
{
    MassCheckSettings out;
    out.sleep = s.Value(kSection, QStringLiteral("Sleep"));
    out.noCheckHidden = s.Bool(kSection, QStringLiteral("nocheckhid"));
    out.checkExists = s.Bool(kSection, QStringLiteral("chexists"));
    out.threadsCount = s.Value(kSection, QStringLiteral("ThreadsCount"));
    out.useProxyList = s.Bool(kSection, QStringLiteral("UsePList"));
    out.timeOut = s.Value(QStringLiteral("ConnectData"), QStringLiteral("TimeOut"));
    return out;
}

MassCheckSettings MassCheckSettings::FromStore()
{
    TSettingsStore *store = TSettingsStore::Instance();
    if (!store)
        return {};
    MassCheckSettings out = FromSnapshot(store->Snapshot());
    store->GetYandexApiKeyInfo(out.xmlApi);
    return out;
}

// " 250 " gives 250, "-20" gives 0 and "1.5" gives 1000. That fallback differs from the 1500 used
// when there is no store.
int64_t MassCheckPause(const QString &text)
{
    int64_t value = 0;
    if (!wholeNumber(text, value))
        return 1000;
    return value < 0 ? 0 : value;
}

int MassCheckThreadsCount(const QString &text)
{
    int64_t value = 0;
    // A count above 1000 falls back to 5 instead of being capped: "1000" gives 1000, "1001" gives
    // 5. The bound also keeps the cast to int in range.
    if (!wholeNumber(text, value) || value <= 0 || value > 1000)
        return 5;
    return int(value);
}

} // namespace qx

TMassCheckParamsScaner::TMassCheckParamsScaner(TMultiThreadItem *row, const qx::MassCheckSettings &settings)
    : TMultiThreadObject(row), m_fetcher(std::make_unique<TValParameterClass>()), m_settings(settings)
{
    SetRunKind(qx::RunKind::MassCheck);
    m_fetcher->SetStopToken(m_stop.get_token());
    (void)m_fetcher->SetxmlApiYandex(settings.xmlApi);
    THttpClass *http = m_fetcher->HttpData();
    http->OnStatus = [this](THttpClass *, const QString &, int64_t loaded) { OnStat(loaded); };
    http->OnBeginQuery = [this](THttpClass *, const QString &) { OnBeginQuery(); };
}

TMassCheckParamsScaner::~TMassCheckParamsScaner() = default;

void TMassCheckParamsScaner::Stop(bool normal)
{
    // The token is set before anything is interrupted, so once the fetch or pause returns,
    // stopped() is already true and DoProcess leaves instead of recording the broken-off fetch as
    // a failure.
    m_stop.request_stop();
    m_fetcher->StopAction();
    m_sleep.Stop();
    TMultiThreadObject::Stop(normal);
}

bool TMassCheckParamsScaner::stopped() const
{
    return !Running() || m_stop.stop_requested();
}

void TMassCheckParamsScaner::PrepereToAction()
{
    m_pause = qx::MassCheckPause(m_settings.sleep);
    m_skipHidden = m_settings.noCheckHidden;
    m_testUrl = m_settings.checkExists;
    if (const int timeOut = qx::TimeOutMs(m_settings.timeOut))
        m_fetcher->HttpData()->SetTimeout(timeOut);
    TMultiThreadObject::PrepereToAction();
}

void TMassCheckParamsScaner::OnStat(int64_t loaded)
{
    OnAddTrafic(loaded);
}

void TMassCheckParamsScaner::DoProcess()
{
    THttpClass *http = m_fetcher->HttpData();
    // The client serves row after row, and a row that ended early may have left the favicon flag
    // on.
    http->SetfGetFavIcon(false);
    FPageText.clear();
    auto *item = static_cast<TObject *>(FRow->CurrentItem.load());
    TObjList *columns = FRow->ExtraList;
    // The class is checked before the cast below. Without a usable row or any column, the item is
    // reported as complete and nothing is fetched.
    if (!item || !item->InheritsFrom(TMassCheckParamsRow::StaticClass()) || !columns || columns->Count() == 0) {
        DoPersent(100, 100);
        return;
    }
    auto *row = static_cast<TMassCheckParamsRow *>(item);
    // Declared outside the try block, so it runs after the catch has stored the error text.
    // Whichever way the row ends, progress reaches 100 and the busy flag is cleared.
    struct Finish {
        TMassCheckParamsScaner *self;
        TMassCheckParamsRow *row;
        ~Finish()
        {
            self->DoPersent(100, 100);
            row->SetInProgress(false);
        }
    } finish{this, row};

    const QString url = row->Url();
    try {
        row->SetInProgress(true);
        row->SetErrorText(QString());
        FPageText = url;
        if (m_testUrl) {
            http->SetfGetFavIcon(true);
            (void)http->SetProxyFromList(FRow->ProxyList);
            if (stopped())
                return;
            OnStatusPage(qx::Format(qx::str::mc_url_query, {qx::FormatArg::fromStr(url)}));
            if (stopped())
                return;
            const bool ok = http->HttpQuery(url, QStringLiteral("GET"), true);
            if (ok) {
                // An icon the row already has is kept; only a negative index is filled.
                if (row->IconIndex() < 0) {
                    const QByteArray icon = http->GetFavoritIconData();
                    if (!icon.isEmpty())
                        row->SetIconIndex(GetIconIndex(QVariant(icon)));
                }
                http->SetfGetFavIcon(false);
            } else {
                // A page that does not answer ends the row before any column is fetched. During a
                // stop no error is stored, since the query may have failed only because it was
                // broken off.
                if (!stopped())
                    row->SetErrorText(http->Error);
                http->SetfGetFavIcon(false);
                return;
            }
        }
        if (stopped())
            return;
        const uint32_t count = columns->Count();
        QStringList failures;
        for (uint32_t j = 0; j < count && !stopped(); ++j) {
            auto *column = static_cast<TMassCheckParamsColumn *>(columns->GetItem(j));
            // Skipped columns count too: with 4 columns the second reports 2 of 4 even when it is
            // hidden.
            DoPersent(int64_t(j) + 1, count);
            if (column->FType == TMassCheckParamsColumn::TypePageUrl || (!column->FVisible && m_skipHidden))
                continue;
            const QString analysis = qx::Format(qx::str::mc_analysis, {qx::FormatArg::fromStr(column->Name())});
            OnStatusPage(analysis);
            if (stopped())
                return;
            // The status line is blank during the pause, which precedes each fetched column, the
            // first included.
            OnStatusPage(QString());
            if (!m_sleep.Wait(m_pause) || stopped())
                return;
            OnStatusPage(analysis);
            m_fetcher->SetfUrl(url);
            (void)http->SetProxyFromList(FRow->ProxyList);
            if (stopped())
                return;
            QString text, link;
            uint8_t type = column->FType;
            if (type == TMassCheckParamsColumn::TypeNumber) {
                const int64_t value = m_fetcher->GetDataByAction(TColumnDataAction(column->FAction));
                text = QString::number(value);
            } else {
                text = m_fetcher->GetDataByAction_2(TColumnDataStringAction(column->FStringAction));
            }
            // A result that arrives after a stop is dropped, so the row keeps its earlier value.
            if (stopped())
                return;
            if (!m_fetcher->LastActionOk()) {
                const QString why = http->Error.isEmpty() ? QStringLiteral("no value") : http->Error;
                failures << QStringLiteral("%1: %2").arg(column->Name(), why);
                // The whole text is rewritten after each failure; two of them read "A: no value;
                // B: no value".
                row->SetErrorText(failures.join(QStringLiteral("; ")));
                continue;
            }
            // The link is fetched only once the value is stored, because SetDataLink drops a link
            // whose column has no entry.
            if (row->AddData(column->Identifier(), type, text)) {
                link = type == TMassCheckParamsColumn::TypeNumber
                           ? m_fetcher->GetLinkDataByAction(TColumnDataAction(column->FAction))
                           : m_fetcher->GetLinkDataByAction_2(TColumnDataStringAction(column->FStringAction));
                row->SetDataLink(column->Identifier(), link);
            }
        }
    } catch (const std::exception &e) {
        row->SetErrorText(QString::fromUtf8(e.what()));
        throw;
    }
}
