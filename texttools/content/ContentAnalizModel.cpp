/*
 * Turns a finished analyser into display text and table rows, and serves the rows to Qt views.
 * CreateTreeStructure copies the texts, formats the labels and summaries with the helpers above
 * it, and collects the rows of the four lists in a ContentResults that no longer needs the
 * analyser. A ContentListModel then receives one of those row lists through SetRows and answers
 * the view from it; its Kind decides which columns a row is spread over. RememberUrl stands apart
 * and keeps a list of recent URLs in order.
 */
#include "ContentAnalizModel.h"

#include "ContentAnalizClass.h"
#include "ContentStrings.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/core/DelphiNumbers.h"
#include "foundation/locale/CommonStrings.h"

#include <QColor>

namespace qx {

namespace {

// These three wrap a value with its kind, text, integer or float, so that arguments of different
// types fit into one ContentFormat list.
FormatArg s(const QString &text) { return FormatArg::fromStr(text); }
FormatArg n(int64_t v) { return FormatArg::fromInt(v); }
FormatArg f(long double v) { return FormatArg::fromFloat(v); }

// The cast needs a list filled with TUpWordItem, as the title, h1 and keyword lists are. The body
// list holds TContentWordItem and must not be passed here. The three presence flags keep their
// default of false.
std::vector<ContentRow> upRows(const TWordListPack &list)
{
    std::vector<ContentRow> rows;
    rows.reserve(size_t(list.GetCount()));
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const auto *item = static_cast<const TUpWordItem *>(list.GetItem(i));
        rows.push_back(ContentRow{item->Word, item->Inputs, item->Density});
    }
    return rows;
}

} // namespace

// Used for counts that are best at zero, such as repeats and stop words.
QString GoodOrBad(int64_t count)
{
    if (count > 0)
        return QStringLiteral("<FONT color=\"#FF0000\">") + str::ca_bad.Text() + QStringLiteral("</FONT>");
    return QStringLiteral("<FONT color=\"#008000\">") + str::ca_good.Text() + QStringLiteral("</FONT>");
}

// The order of the tests settles the overlap between 39 and 40: 39.5 is already taken as too
// little, so "good" in effect starts at 40. Exactly 20 and anything below fall through to "bad",
// and 71 counts as excellent.
QString GetRelevantnostText(long double x)
{
    if (x > 20 && x < 40)
        return QStringLiteral("<font color=\"#FF0000\">") + str::ca_toolittle.Text() + QStringLiteral("</font>");
    if (x > 39 && x < 71)
        return QStringLiteral("<font color=\"#244A84\">") + str::ca_good.Text() + QStringLiteral("</font>");
    if (x >= 71)
        return QStringLiteral("<font color=\"#244A84\">") + str::ca_excellent.Text() + QStringLiteral("</font>");
    return QStringLiteral("<FONT color=\"#FF0000\">") + str::ca_bad.Text() + QStringLiteral("</FONT>");
}

QString PercentText(long double value)
{
    return FloatToStr(value) + QStringLiteral(" %");
}

QString DensityText(long double value)
{
    return FloatToStrF(value, 2 /* ffFixed */, 5, 3);
}

// ContentSpeed divides by this result, so it must never be 0.
long double ShownLoadTime(long double seconds)
{
    return seconds > 0 ? seconds : 1.0L;
}

// Bytes become units of 1024, then bits: 102400 bytes in 2 seconds give 100 / 2 * 8 = 400.
long double ContentSpeed(int64_t bytes, long double seconds)
{
    return (long double)bytes / 1024.0L / ShownLoadTime(seconds) * 8.0L;
}

void RememberUrl(QStringList &history, const QString &url)
{
    // A known URL moves to the front and keeps the spelling it was first stored with. The list
    // does not grow, so nothing is dropped.
    for (qsizetype i = 0; i < history.size(); ++i)
        if (history.at(i).compare(url, Qt::CaseInsensitive) == 0) {
            history.move(i, 0);
            return;
        }
    // Trimming to 13 before the insertion leaves 14 entries after it, the new one included.
    while (history.size() > 13)
        history.removeLast();
    history.prepend(url);
}

// Call this after ProcessAnaliz has ended and not while it runs, since it reads the analyser's
// public lists and numbers without a lock.
ContentResults CreateTreeStructure(const TContentAnalizClass &a, const QString &url, int64_t bytes, const QString &ip,
                                   long double loadSeconds, long double totalSeconds)
{
    ContentResults r;
    r.url = url;
    r.sizeLabel = ContentFormat(str::ca_size, {s(BytesToText(bytes))});
    r.ipLabel = ContentFormat(str::ca_ip, {s(ip)});
    // The speed keeps its decimals: rounding it to hundreds made 149.9 KB/s read 100.
    r.speedLabel = ContentFormat(str::ca_speed, {f(ShownLoadTime(loadSeconds)), f(ContentSpeed(bytes, loadSeconds))});
    r.timeLabel = ContentFormat(str::ca_time, {f(totalSeconds)});

    r.titleSource = a.TitleText;
    r.titleClean = a.CleanTitle;
    r.title = upRows(a.TitleList);
    r.titleSummary = ContentFormat(str::ca_titlesummary,
                         {n(a.TitleList.RepeatCount), s(GoodOrBad(a.TitleList.RepeatCount)),
                          n(a.TitleList.StopWordsCount), s(GoodOrBad(a.TitleList.StopWordsCount)),
                          s(PercentText(a.TitleDensity))});

    r.keywordsSource = a.KeywordsText;
    r.keywordsClean = a.CleanKeywords;
    r.keywords = upRows(a.KeywordsList);
    r.keywordsSummary = ContentFormat(str::ca_keysummary,
                            {n(a.KeywordsList.RepeatCount), s(GoodOrBad(a.KeywordsList.RepeatCount)),
                             n(a.KeywordsList.StopWordsCount), s(GoodOrBad(a.KeywordsList.StopWordsCount))});
    // GetCount is the number of distinct keywords and FoundCount the number of those that occur in
    // the body, the two figures behind the relevance percentage.
    r.keywordsRelevance = ContentFormat(str::ca_keyrelevance,
                              {n(a.KeywordsList.GetCount()), s(PercentText(a.KeywordsDensity)),
                               s(PercentText(a.KeywordsRelevance)), n(a.KeywordsList.FoundCount),
                               n(a.KeywordsList.GetCount()), s(GetRelevantnostText(a.KeywordsRelevance))});

    r.h1Source = a.H1Source;
    r.h1Clean = a.CleanH1;
    r.h1 = upRows(a.H1List);
    r.h1Summary = ContentFormat(str::ca_h1summary, {n(a.H1List.RepeatCount), n(a.H1List.StopWordsCount),
                                          s(GoodOrBad(a.H1List.StopWordsCount)), s(PercentText(a.H1Density))});
    r.h2Source = a.H2Source;
    r.h3Source = a.H3Source;

    const int32_t bodyItems = a.BodyList.GetCount();
    r.body.reserve(size_t(bodyItems));
    for (int32_t i = 0; i < bodyItems; ++i) {
        const auto *item = static_cast<const TContentWordItem *>(a.BodyList.GetItem(i));
        // Repeats are skipped because the first occurrence already carries the full count and
        // frequency.
        if (item->IsRediclire)
            continue;
        r.body.push_back(ContentRow{item->Word, item->Inputs, item->FReg, item->InH1, item->InKeywords, item->InTitle});
    }
    // The counts include repeats although the rows do not. For "cat dog cat the" with "the" as a
    // stop word, the body count is 4, the clean count 3, and two rows are shown.
    r.bodyCountLabel = ContentFormat(str::ca_bodycount, {n(int64_t(bodyItems) + a.BodyList.StopWordsCount)});
    r.cleanCountLabel = ContentFormat(str::ca_cleancount, {n(bodyItems)});
    r.bodyText = a.BodyText;
    r.cleanBody = a.CleanBody;
    r.stopWordsLabel = ContentFormat(str::ca_stopcount, {n(a.BodyList.StopWordsCount)});
    return r;
}

// ---------------------------------------------------------------------------------------- list model

ContentListModel::ContentListModel(Kind kind, QObject *parent) : QAbstractTableModel(parent), m_kind(kind) {}

// The swap must stay between the two reset calls, so that attached views drop their old indexes
// before they ask for the new rows.
void ContentListModel::SetRows(std::vector<ContentRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int ContentListModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ContentListModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // The caption lists set the column count, so their order and length must match the case
    // numbers in CellText and the flag columns in data.
    return m_kind == Kind::Body ? str::ca_bodycolumns.Count() : str::ca_columns.Count();
}

// A row outside the list gives an empty string, while an empty word or an unhandled column in a
// real row gives the "unknown" text.
QString ContentListModel::CellText(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return {};
    const ContentRow &r = m_rows[size_t(row)];
    auto flag = [](bool on) { return on ? str::ca_yes.Text() : str::ca_no.Text(); };
    QString text;
    if (m_kind == Kind::Words) {
        switch (column) {
        case 0: text = r.word; break;
        case 1: text = QString::number(r.inputs); break;
        case 2: text = DensityText(r.value); break;
        default: break;
        }
    } else {
        switch (column) {
        case 0: text = r.word; break;
        case 1: text = flag(r.inH1); break;
        case 2: text = flag(r.inKeywords); break;
        case 3: text = flag(r.inTitle); break;
        case 4: text = QString::number(r.inputs); break;
        case 5: text = DensityText(r.value); break;
        default: break;
        }
    }
    return text.isEmpty() ? str::ca_unknown.Text() : text;
}

// Text is the same for both kinds, but the colour applies to the body list's flag columns 1 to 3,
// where a set flag is drawn in blue. Other roles and cells get an empty value, which leaves the
// view's defaults in force.
QVariant ContentListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return CellText(index.row(), index.column());
    if (role == Qt::ForegroundRole && m_kind == Kind::Body && index.column() >= 1 && index.column() <= 3) {
        // Here the row is read without a range check, unlike in CellText, so the index must belong
        // to the current rows.
        const ContentRow &r = m_rows[size_t(index.row())];
        const bool on = index.column() == 1 ? r.inH1 : index.column() == 2 ? r.inKeywords : r.inTitle;
        if (on)
            return QColor(Qt::blue);
    }
    return {};
}

// The vertical header gets no text from here.
QVariant ContentListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return m_kind == Kind::Body ? str::ca_bodycolumns[section] : str::ca_columns[section];
}

} // namespace qx
