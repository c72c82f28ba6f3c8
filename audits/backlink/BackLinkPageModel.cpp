/*
 * Shows the checker's pages as a sortable table and holds the logic around it that needs no
 * window: reading addresses, button states, list export, template saving and rule editing. The
 * model owns the pages through its workspace and hands out plain pointers, which are good only
 * while the page stays in the list. Outcomes may change from a worker at any time, so the display
 * and the sorting work on state copies. Changes to the list go between the model's begin and end
 * signals, and the counts signal follows. Rules reach pages as copies, so later edits in a dialog
 * do not affect them.
 */
#include "BackLinkPageModel.h"

#include "BackLinkStrings.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/core/RowRuns.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/idn/DomainConverter.h"
#include "foundation/threads/KeepAnswering.h"
#include "web/links/ParseUrl.h"

#include <QColor>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace qx {

namespace {

const QColor kFoundColor(0, 128, 0);
const QColor kMaroon(128, 0, 0);
const QColor kErrorColor(255, 0, 0);
const QColor kSortBackground(243, 243, 243);

// The status icons, 16 x 16: not checked (a grey ring), checking (a blue disc with a clock hand),
// found (a green disc with a tick), and one for not found and error (a red disc with a cross).
QImage drawStatusIcon(uint8_t status)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(1.5, 1.5, 13, 13);
    QPen mark(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (status) {
    case bcsChecking:
        p.setPen(QPen(QColor(0, 64, 160), 1.0));
        p.setBrush(QColor(64, 128, 224));
        p.drawEllipse(disc);
        p.setPen(mark);
        p.drawPolyline(QPolygonF({QPointF(8, 4), QPointF(8, 8), QPointF(11, 10)}));
        break;
    case bcsFound:
        p.setPen(QPen(kFoundColor.darker(130), 1.0));
        p.setBrush(QColor(32, 160, 32));
        p.drawEllipse(disc);
        p.setPen(mark);
        p.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7, 11), QPointF(11.5, 5)}));
        break;
    case bcsNotFound:
    case bcsError:
        p.setPen(QPen(QColor(160, 0, 0), 1.0));
        p.setBrush(QColor(224, 32, 32));
        p.drawEllipse(disc);
        p.setPen(mark);
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
        break;
    default:
        p.setPen(QPen(QColor(144, 144, 144), 1.5));
        p.setBrush(QColor(240, 240, 240));
        p.drawEllipse(disc);
        break;
    }
    return image;
}

const QImage &statusIcon(uint8_t status)
{
    // Drawn once at the first request and then shared by all rows. QImage is used because QPixmap
    // would need a running GUI application. Not found and error share one picture.
    static const QImage icons[] = {drawStatusIcon(bcsNotChecked), drawStatusIcon(bcsChecking),
                                   drawStatusIcon(bcsFound), drawStatusIcon(bcsError)};
    switch (status) {
    case bcsChecking: return icons[1];
    case bcsFound: return icons[2];
    case bcsNotFound:
    case bcsError: return icons[3];
    default: return icons[0];
    }
}

} // namespace

BackLinkPageModel::BackLinkPageModel(QObject *parent) : QAbstractTableModel(parent)
{
    for (int c = 0; c < kColumns; ++c)
        m_titles << str::blPageColumn[c];
}

BackLinkPageModel::~BackLinkPageModel() = default;

// A table has no nested rows, so any valid parent gets 0.
int BackLinkPageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_workspace.pages.size());
}

int BackLinkPageModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kColumns; }

TBackLinkCheckListItem *BackLinkPageModel::Page(int row) const
{
    return row >= 0 && row < rowCount() ? m_workspace.pages[size_t(row)].get() : nullptr;
}

// Gives the pages in list order, whatever order the rows were selected in. Rows outside the list
// are dropped; a row given twice yields its page twice.
std::vector<TBackLinkCheckListItem *> BackLinkPageModel::Pages(const QList<int> &rows) const
{
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    std::vector<TBackLinkCheckListItem *> out;
    for (int r : sorted)
        if (TBackLinkCheckListItem *p = Page(r))
            out.push_back(p);
    return out;
}

std::vector<TBackLinkCheckListItem *> BackLinkPageModel::AllPages() const
{
    std::vector<TBackLinkCheckListItem *> out;
    out.reserve(m_workspace.pages.size());
    for (const auto &p : m_workspace.pages)
        out.push_back(p.get());
    return out;
}

// Works on the caller's state copy, so that all columns of a row can be drawn from the same
// moment. Unchecked and failed pages leave the presence column blank.
QString BackLinkColumnText(const TBackLinkCheckListItem &page, const BackLinkPageState &state, int column)
{
    switch (column) {
    case 0: return page.Url();
    case 1:
        switch (state.status) {
        case bcsChecking: return str::blStatusChecking;
        case bcsNotFound: return str::blStatusNo;
        case bcsFound: return str::blStatusYes;
        default: return {};
        }
    case 2:
        // A time is shown only once a check has come to a result: 1.5 becomes "1.500" and the
        // unit.
        if (state.status == bcsNotFound || state.status == bcsFound)
            return QString::number(state.loadTime, 'f', 3) + u' ' + str::time_unit_sec.Text();
        return {};
    case 3:
        return state.linkPosition > 0 ? QString::number(state.linkPosition, 'f', 2) + QStringLiteral(" %") : QString();
    case 4: return page.GetRulesAsString();
    case 5: return state.resultText;
    default: return {};
    }
}

QVariant BackLinkPageModel::data(const QModelIndex &index, int role) const
{
    const TBackLinkCheckListItem *page = index.isValid() ? Page(index.row()) : nullptr;
    if (!page)
        return {};
    const int column = index.column();
    // Answered before the state is copied, since the background depends on the sort column alone.
    if (role == Qt::BackgroundRole)
        return column == m_sortColumn ? kSortBackground : QColor(Qt::white);
    const BackLinkPageState state = page->State();
    switch (role) {
    case Qt::DisplayRole:
        return BackLinkColumnText(*page, state, column);
    case Qt::DecorationRole:
        return column == 0 ? QVariant(statusIcon(state.status)) : QVariant();
    case StatusRole:
        return int(state.status);
    case Qt::ForegroundRole:
        // Error and not found colour the whole row, found only the presence column.
        if (state.status == bcsError)
            return kErrorColor;
        if (state.status == bcsNotFound)
            return kMaroon;
        if (state.status == bcsFound && column == 1)
            return kFoundColor;
        return {};
    case BoldRole:
    case Qt::FontRole: {
        bool bold = false;
        // An error is bold in every column and overrides both bold options. The presence option
        // acts only when there is a yes or no to show.
        if (state.status == bcsError)
            bold = true;
        else if (column == 0)
            bold = m_urlBold;
        else if (column == 1)
            bold = m_presenceBold && (state.status == bcsNotFound || state.status == bcsFound);
        if (role == BoldRole)
            return bold;
        // QFont needs a GUI application; without one BoldRole still gives the answer as a plain
        // bool.
        if (!bold || !qGuiApp)
            return {};
        QFont font;
        font.setBold(true);
        return font;
    }
    default:
        return {};
    }
}

QVariant BackLinkPageModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns)
        return {};
    if (role == Qt::DisplayRole)
        return m_titles.value(section);
    if (role == Qt::BackgroundRole && section == m_sortColumn)
        return kSortBackground;
    return {};
}

bool BackLinkPageModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    // Titles can be set under the edit or the display role; other roles and columns outside the
    // table are refused.
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) || section < 0 ||
        section >= kColumns)
        return false;
    m_titles[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

int CompareBackLinkPages(const TBackLinkCheckListItem &a, const BackLinkPageState &sa,
                         const TBackLinkCheckListItem &b, const BackLinkPageState &sb, int column)
{
    // Numbers compare the other way round from texts: 3.2 against 1.1 gives -1, so an ascending
    // sort puts the largest first.
    auto numbers = [](double x, double y) { return x > y ? -1 : x < y ? 1 : 0; };
    switch (column) {
    case 2: return numbers(sa.loadTime, sb.loadTime);
    case 3: return numbers(sa.linkPosition, sb.linkPosition);
    default:
        return BackLinkColumnText(a, sa, column).compare(BackLinkColumnText(b, sb, column), Qt::CaseInsensitive);
    }
}

// Sorts a list of row numbers first and moves the pages afterwards, so the model is in its
// changing state only for the move. The column and order are remembered for ClickHeader, Resort
// and the shaded background.
void BackLinkPageModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= kColumns)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    const size_t n = m_workspace.pages.size();
    // One state copy a page, not one a comparison.
    std::vector<BackLinkPageState> states(n);
    // The copies also keep the comparisons consistent: a worker that changed a value halfway
    // through would break the ordering std::stable_sort relies on.
    for (size_t i = 0; i < n; ++i)
        states[i] = m_workspace.pages[i]->State();
    std::vector<int> order_(n);
    std::iota(order_.begin(), order_.end(), 0);
    const bool descending = order == Qt::DescendingOrder;
    if (column == 2 || column == 3) {
        std::stable_sort(order_.begin(), order_.end(), [&](int x, int y) {
            const int c = CompareBackLinkPages(*m_workspace.pages[size_t(x)], states[size_t(x)],
                                               *m_workspace.pages[size_t(y)], states[size_t(y)], column);
            // Descending turns the test round instead of reversing the result, so equal pages keep
            // their earlier order in both directions.
            return descending ? c > 0 : c < 0;
        });
    } else {
        // The texts once a page, folded once: the comparisons only compare.
        std::vector<QString> keys(n);
        for (size_t i = 0; i < n; ++i)
            keys[i] = BackLinkColumnText(*m_workspace.pages[i], states[i], column).toCaseFolded();
        std::stable_sort(order_.begin(), order_.end(), [&](int x, int y) {
            const int c = keys[size_t(x)].compare(keys[size_t(y)]);
            return descending ? c > 0 : c < 0;
        });
    }
    // Views must hear of the change before a page moves, and persistent indexes are remapped
    // before layoutChanged; otherwise selection and focus would end up on other pages.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRow(n);
    std::vector<std::unique_ptr<TBackLinkCheckListItem>> pages(n);
    for (size_t i = 0; i < n; ++i) {
        // order_ gives the old row for each new place, newRow the reverse. Load times 1, 3, 2
        // sorted ascending give order_ {1, 2, 0} and newRow {2, 0, 1}: old row 0 ends in row 2.
        newRow[size_t(order_[i])] = int(i);
        pages[i] = std::move(m_workspace.pages[size_t(order_[i])]);
    }
    m_workspace.pages = std::move(pages);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &i : from)
        to << (i.row() < int(n) ? index(newRow[size_t(i.row())], i.column()) : QModelIndex());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // The shaded header section may have moved to another column, so the whole header is
    // repainted.
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

// A second click on the sorted column turns its order round; another column starts ascending.
void BackLinkPageModel::ClickHeader(int column)
{
    if (column == m_sortColumn)
        sort(column, m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    else
        sort(column, Qt::AscendingOrder);
}

void BackLinkPageModel::Resort()
{
    // A negative column means that nothing has been sorted yet, and the list keeps its order.
    if (m_sortColumn >= 0)
        sort(m_sortColumn, m_sortOrder);
}

void BackLinkPageModel::Clear()
{
    Change([](BackLinkWorkspace &w) { w.pages.clear(); });
}

void BackLinkPageModel::RemoveRows(const QList<int> &rows)
{
    // Two ways of removing are handed over: one takes out a single run with row signals, which
    // lets views keep their place, the other erases all runs under one model reset.
    auto &pages = m_workspace.pages;
    const bool removed = qx::RemoveRowsInRuns(
        rows, rowCount(),
        [&](const qx::RowRun &run) {
            beginRemoveRows({}, run.first, run.last);
            // `last` belongs to the run, hence the + 1: a run from 2 to 4 erases three pages.
            pages.erase(pages.begin() + run.first, pages.begin() + run.last + 1);
            endRemoveRows();
        },
        [&](const QList<qx::RowRun> &runs) {
            beginResetModel();
            qx::EraseRowRuns(pages, runs);
            endResetModel();
        });
    if (removed)
        emit CountsChanged();
}

void BackLinkPageModel::RefreshAll()
{
    // An empty list has no valid corner indexes to report, but the counts are still announced.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1));
    emit CountsChanged();
}

void BackLinkPageModel::SetPresenceBold(bool on)
{
    m_presenceBold = on;
    RefreshAll();
}

void BackLinkPageModel::SetUrlBold(bool on)
{
    m_urlBold = on;
    RefreshAll();
}

// Unchecked pages and those being checked appear in the total only, so the three result counts
// need not add up to it.
BackLinkPageModel::Counts BackLinkPageModel::CountStatuses() const
{
    Counts c;
    c.total = rowCount();
    for (const auto &p : m_workspace.pages) {
        switch (p->CheckStatus()) {
        case bcsFound: ++c.found; break;
        case bcsNotFound: ++c.missing; break;
        case bcsError: ++c.errors; break;
        default: break;
        }
    }
    return c;
}

// Gives the address in the form in which it is stored and compared, or an empty text when the line
// is refused. The whole line is lowercased, path included, so lines that differ in case alone
// count as one address.
QString BackLinkPageAddress(const QString &line)
{
    QString text = line.trimmed();
    if (!IsWebAddress(text) || text.contains(QChar(0)))
        return {};
    text = DomainConverter().DecodeURL(text.toLower());
    const TUrlParts parts = ParseURL(text);
    if (parts.Host.isEmpty() || parts.Host == QLatin1String("localhost"))
        return {};
    if (!text.startsWith(parts.Protocol))
        text = parts.Protocol + QStringLiteral("://") + text;
    return text;
}

// Returns the row of the first new page, or -1 when no line gave one. `known` grows along with the
// additions, so a repeated line is dropped whether it was in the list before or only in the pasted
// text.
int BackLinkPageModel::AddPages(const QStringList &lines, const std::vector<const TBackLinkCheckListRule *> &rules)
{
    QSet<QString> known;
    known.reserve(int(m_workspace.pages.size()) + lines.size());
    for (const auto &p : m_workspace.pages)
        known.insert(p->Url());
    std::vector<std::unique_ptr<TBackLinkCheckListItem>> added;
    // A pasted list of tens of thousands: the windows answer while its lines are read (the rows come
    // in at once after).
    KeepAnswering answering;
    for (const QString &line : lines) {
        answering.Step();
        const QString address = BackLinkPageAddress(line);
        if (address.isEmpty() || known.contains(address))
            continue;
        known.insert(address);
        auto page = std::make_unique<TBackLinkCheckListItem>(address);
        for (const TBackLinkCheckListRule *rule : rules)
            if (rule)
                page->AddRuleCopy(*rule);
        added.push_back(std::move(page));
    }
    if (added.empty())
        return -1;
    // Read after the loop, because the windows answer during it and the list may have changed by
    // then.
    const int first = rowCount();
    // The last row is inclusive: three pages added to ten rows are announced as 10 to 12.
    beginInsertRows({}, first, first + int(added.size()) - 1);
    for (auto &p : added)
        m_workspace.pages.push_back(std::move(p));
    endInsertRows();
    emit CountsChanged();
    return first;
}

// Returns position and length. A link that is not found gives -1 with its own length, so callers
// must test the position before they use the length.
std::pair<qsizetype, qsizetype> FindLinkInPageText(const QString &pageText, const QString &linkText)
{
    const QString link = linkText.trimmed();
    if (link.isEmpty())
        return {-1, 0};
    return {pageText.indexOf(link, 0, Qt::CaseInsensitive), link.size()};
}

BackLinkButtonStates UpdateButtonState(const BackLinkButtonInput &in)
{
    BackLinkButtonStates s;
    const bool any = in.rows > 0;
    s.saveList = s.clearList = s.selectFound = s.resetAll = any;
    // copyAddress stands for "exactly one page, and it has the focus". The view and find states
    // below build on it, so it has to be set before them.
    s.copyAddress = s.openInBrowser = in.focusedIsPage && in.selected == 1;
    s.deleteSelected = s.changeRules = s.invert = s.resetSelected = in.selected > 0;
    s.viewRobots = s.copyAddress && in.focusedHasRobots;
    s.viewSource = s.copyAddress && in.focusedHasPageText;
    s.findLink = s.copyAddress && !in.linkText.isEmpty() && in.focusedHasPageText;
    // Off once everything is selected, and on an empty list too, where 0 < 0 is false.
    s.selectAll = in.selected < in.rows;
    s.checkAll = any && !in.linkText.trimmed().isEmpty();
    s.checkSelected = s.checkAll && in.selected > 0;
    s.loadTemplate = in.templateSelected;
    return s;
}

// `selectedRows` is matched against positions in `pages`, so for choice 1 the vector must be the
// full list in row order. Pages being checked come out under choices 0 and 1 only; an unknown
// choice gives an empty list.
QStringList BackLinkSaveListAddresses(const std::vector<TBackLinkCheckListItem *> &pages,
                                      const QSet<int> &selectedRows, int choice)
{
    QStringList out;
    for (size_t i = 0; i < pages.size(); ++i) {
        const TBackLinkCheckListItem *p = pages[i];
        const uint8_t status = p->CheckStatus();
        bool take = false;
        switch (choice) {
        case 0: take = true; break;
        case 1: take = selectedRows.contains(int(i)); break;
        case 2: take = status == bcsFound; break;
        case 3: take = status == bcsNotFound; break;
        case 4: take = status == bcsNotChecked; break;
        case 5: take = status == bcsError; break;
        default: break;
        }
        if (take)
            out << p->Url();
    }
    return out;
}

// "list" becomes "list.txt", while "list.csv" is kept, as is any name with something after a dot.
QString BackLinkSaveListName(const QString &chosen)
{
    return QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".txt") : chosen;
}

bool SaveBackLinkList(const QString &path, const QStringList &addresses, QString *error)
{
    // With no addresses nothing is written, and a file already at that path keeps its content;
    // this counts as success.
    if (addresses.isEmpty())
        return true;
    return SaveFileAtomic(path, (addresses.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(), error);
}

void ChangeBackLinkRules(const std::vector<TBackLinkCheckListItem *> &pages,
                         const std::vector<const TBackLinkCheckListRule *> &rules)
{
    for (TBackLinkCheckListItem *page : pages) {
        // The outcome was reached under the old rules, so it goes with them. `rules` must not
        // point at rules of these pages, because ClearRules frees them before the copies are made.
        page->RestoryCheckStatus();
        page->ClearRules();
        for (const TBackLinkCheckListRule *rule : rules)
            if (rule)
                page->AddRuleCopy(*rule);
    }
}

// A name that matches without regard to case saves into the existing template, which keeps its own
// spelling and data file. A new one joins the list only after its files are written. The list owns
// the returned template; null means failure.
TBackLinkCheckTemplate *SaveBackLinkTemplate(std::vector<std::unique_ptr<TBackLinkCheckTemplate>> &templates,
                                             const QString &name, const BackLinkWorkspace &workspace,
                                             const QString &folder, QString *error)
{
    if (!IsValidTemplateName(name)) {
        if (error)
            *error = QStringLiteral("invalid template name");
        return nullptr;
    }
    TBackLinkCheckTemplate *existing = FindTemplate(templates, name.trimmed());
    if (existing)
        return existing->SaveTemplate(workspace, error) ? existing : nullptr;
    auto fresh = std::make_unique<TBackLinkCheckTemplate>(folder);
    fresh->Name = name.trimmed();
    fresh->GenerateHash();
    if (!fresh->SaveTemplate(workspace, error))
        return nullptr;
    templates.push_back(std::move(fresh));
    return templates.back().get();
}

// ------------------------------------------------------------------------------------------ rules

BackLinkRuleValues BackLinkRuleValues::FromRule(const TBackLinkCheckListRule &rule)
{
    // Takes the values of every rule type, not just the active one. The positions become text
    // because they are edited and checked as text.
    BackLinkRuleValues v;
    v.type = rule.FRuleType;
    v.robotsFlags = rule.FRobotsFlags;
    v.holderTag = rule.FHolderTag;
    v.forbiddenStyles = rule.FForbiddenStyles;
    v.forbiddenTag = rule.FForbiddenTag;
    v.posFrom = QString::number(rule.FPosFrom);
    v.posTo = QString::number(rule.FPosTo);
    return v;
}

namespace {
// Accepts whole numbers from 0 to 100 with blanks around them. `value` is written even on refusal:
// "abc" gives 0 and "150" gives 150.
bool boundOk(const QString &text, int *value = nullptr)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (value)
        *value = v;
    return ok && v >= 0 && v <= 100;
}
} // namespace

// Tests only the fields that the chosen type uses, so leftovers of other types do not block it.
// ApplyTo refuses nothing itself, so this has to be asked first.
bool BackLinkRuleValues::Acceptable() const
{
    switch (type) {
    case blrHolderTag: return !holderTag.trimmed().isEmpty();
    case blrForbiddenTag: return !forbiddenTag.trimmed().isEmpty();
    case blrPosition: return boundOk(posFrom) && boundOk(posTo);
    default: return true;
    }
}

void BackLinkRuleValues::ApplyTo(TBackLinkCheckListRule &rule) const
{
    // Clamped before the cast, which would otherwise wrap: 300 would turn into 44, whereas now it
    // becomes 12, and -1 becomes 0.
    rule.FRuleType = uint8_t(std::clamp(type, 0, 12));
    switch (rule.FRuleType) {
    case blrMetaFlags:
        rule.FRobotsFlags = robotsFlags;
        break;
    case blrHolderTag:
        rule.FHolderTag = holderTag.trimmed();
        rule.FForbiddenStyles = forbiddenStyles.trimmed();
        break;
    case blrForbiddenTag:
        rule.FForbiddenTag = forbiddenTag.trimmed();
        break;
    case blrPosition: {
        int from = 0, to = 0;
        boundOk(posFrom, &from);
        boundOk(posTo, &to);
        rule.FPosFrom = from;
        rule.FPosTo = to;
        break;
    }
    default:
        break;
    }
    // Comes last, since the display name is made from the rule with its new fields in place.
    rule.FName = BackLinkRuleDisplayName(rule);
}

// Gives null outside the list, so -1, the mark for no selection, can be passed straight in.
TBackLinkCheckListRule *BackLinkRuleList::Rule(int index) const
{
    return index >= 0 && index < Count() ? m_rules[size_t(index)].get() : nullptr;
}

void BackLinkRuleList::Select(int index) { m_selected = index >= 0 && index < Count() ? index : -1; }

std::vector<const TBackLinkCheckListRule *> BackLinkRuleList::Rules() const
{
    std::vector<const TBackLinkCheckListRule *> out;
    for (const auto &r : m_rules)
        out.push_back(r.get());
    return out;
}

void BackLinkRuleList::SetCopies(const std::vector<const TBackLinkCheckListRule *> &rules)
{
    m_rules.clear();
    for (const TBackLinkCheckListRule *r : rules) {
        auto copy = std::make_unique<TBackLinkCheckListRule>();
        // A null entry still yields a default rule, which keeps the positions equal to those of
        // the source list.
        if (r)
            copy->AssignedData(*r);
        m_rules.push_back(std::move(copy));
    }
    m_selected = m_rules.empty() ? -1 : 0;
}

void BackLinkRuleList::Take(std::vector<std::unique_ptr<TBackLinkCheckListRule>> rules)
{
    m_rules = std::move(rules);
    m_selected = m_rules.empty() ? -1 : 0;
}

void BackLinkRuleList::MoveUp()
{
    if (!CanMoveUp())
        return;
    // CanMoveUp keeps the index below from going under 0. The selection moves along, so the same
    // rule stays selected and can be moved again.
    std::swap(m_rules[size_t(m_selected)], m_rules[size_t(m_selected - 1)]);
    --m_selected;
}

void BackLinkRuleList::MoveDown()
{
    if (!CanMoveDown())
        return;
    std::swap(m_rules[size_t(m_selected)], m_rules[size_t(m_selected + 1)]);
    ++m_selected;
}

// The new rule goes to the end and becomes the selected one.
void BackLinkRuleList::Add(const BackLinkRuleValues &values)
{
    auto rule = std::make_unique<TBackLinkCheckListRule>();
    values.ApplyTo(*rule);
    m_rules.push_back(std::move(rule));
    m_selected = Count() - 1;
}

void BackLinkRuleList::ChangeSelected(const BackLinkRuleValues &values)
{
    TBackLinkCheckListRule *rule = Rule(m_selected);
    if (!rule)
        throw std::runtime_error(QString(str::blNoRuleObject).toStdString());
    // ApplyTo writes only the fields of the chosen type. Without this reset, a rule changed from
    // one type to another would carry the old type's values along.
    rule->RestoreAll();
    values.ApplyTo(*rule);
}

void BackLinkRuleList::DeleteSelected()
{
    if (!HasSelection())
        return;
    m_rules.erase(m_rules.begin() + m_selected);
    // The next rule slides into the freed place and becomes selected. After the last of three
    // goes, index 2 becomes 1; after the only one goes, it becomes -1.
    if (m_selected >= Count())
        m_selected = Count() - 1;
}

} // namespace qx
