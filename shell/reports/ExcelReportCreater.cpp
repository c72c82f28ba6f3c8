/*
 * Builds the report workbook with libxlsxwriter in a temporary file, then puts it in place of the
 * target. GenerateReport sorts the values, groups their positions by object and makes one sheet
 * per object; SheetWriter turns 1-based rows and columns into the library's 0-based ones,
 * XlsxLooks supplies the format for a look, and Workbook owns the library's handle. The current
 * object's name and index are members that must be set before GetNameReportU makes the status
 * text. A status callback that returns false ends the run before the file is placed.
 */
#include "ExcelReportCreater.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/DelphiFormat.h"
#include "shell/reports/DocumentOpener.h"
#include "shell/reports/ReportDates.h"
#include "shell/reports/ReportStrings.h"
#include "shell/reports/WorkbookNames.h"
#include "shell/reports/XlsxLooks_p.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <xlsxwriter.h>

#include <cstring>
#include <string>

namespace {

using qx::CellLook;

// Colours hold red in the lowest byte and blue in the third: 255 is red, 0xFF0000 is blue.
constexpr int32_t kRed = 255;
constexpr int32_t kBlack = 0;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kFrame = 0x88690D;
constexpr int32_t kNameBlue = 0xFF0000;
constexpr int32_t kHeaderText = 0xAE7617;
constexpr int32_t kDateFill = 0xE6E6E6;
constexpr int32_t kOddFill = 0xEFEFEF;
constexpr int32_t kNoticeText = 0x808080;

// A text of the interface language with its "%s" filled.
QString filled(const TProgramString &text, std::initializer_list<QString> values)
{
    std::vector<qx::FormatArg> args;
    for (const QString &v : values)
        args.push_back(qx::FormatArg::fromStr(v));
    // A translated text whose placeholders do not fit the values makes Format throw; the built-in
    // text then takes its place, so a bad translation alone does not stop the report.
    try {
        return qx::Format(text.Text(), args);
    } catch (const qx::FormatError &) {
        return qx::Format(text.BuiltIn(), args);
    }
}

// The number format of a value cell: the number itself, then its deviation as text.
QByteArray valueFormat(const QString &deviation)
{
    if (deviation.isEmpty())
        return QByteArrayLiteral("0");
    QString quoted = deviation;
    // A quote inside the deviation would end the quoted part of the format too early.
    quoted.remove(u'"');
    // Quoted text in a number format is shown literally: the deviation " +5" gives 0" +5", so a
    // cell holding 12 reads "12 +5" while its value stays 12.
    return "0\"" + quoted.toUtf8() + '"';
}

// One run of a rich string: its text and its font.
struct Run {
    QString text;
    CellLook font;
};

// Writes rich strings and plain strings into one sheet (0-based rows and columns inside).
class SheetWriter {
public:
    SheetWriter(lxw_worksheet *sheet, qx::XlsxLooks &looks) : m_sheet(sheet), m_looks(looks) {}

    void text(int64_t row, int column, const QString &s, const CellLook &look)
    {
        worksheet_write_string(m_sheet, r(row), c(column), s.toUtf8().constData(), m_looks.format(look));
    }
    // A number cell (the look's number format shows it).
    void number(int64_t row, int column, double value, const CellLook &look)
    {
        worksheet_write_number(m_sheet, r(row), c(column), value, m_looks.format(look));
    }
    // A date cell: the calendar day of `day`, shown by the look's number format.
    void date(int64_t row, int column, const QDate &day, const CellLook &look)
    {
        lxw_datetime when = {day.year(), day.month(), day.day(), 0, 0, 0.0};
        worksheet_write_datetime(m_sheet, r(row), c(column), &when, m_looks.format(look));
    }
    void blank(int64_t row, int column, const CellLook &look)
    {
        worksheet_write_blank(m_sheet, r(row), c(column), m_looks.format(look));
    }
    // The runs in one cell whose own look (fill, borders, alignment) is `cell`; empty runs are left out.
    void rich(int64_t row, int column, const std::vector<Run> &runs, const CellLook &cell)
    {
        // The library takes plain C pointers, so texts owns the UTF-8 bytes until the write.
        // Pointers into both vectors are taken only after the loop below, when neither grows any
        // more.
        std::vector<std::string> texts;
        std::vector<lxw_rich_string_tuple> tuples;
        texts.reserve(runs.size());
        tuples.reserve(runs.size());
        for (const Run &run : runs) {
            if (run.text.isEmpty())
                continue;
            texts.push_back(run.text.toStdString());
            tuples.push_back({m_looks.format(run.font), nullptr});
        }
        if (tuples.size() < 2) { // the library wants two runs or more
            QString whole;
            for (const Run &run : runs)
                whole += run.text;
            // A plain string cell has a single format, so the joined text gets the cell's fill,
            // borders and alignment together with the first run's font.
            CellLook look = cell;
            if (!runs.empty())
                copyFont(look, runs.front().font);
            text(row, column, whole, look);
            return;
        }
        std::vector<lxw_rich_string_tuple *> list;
        for (size_t i = 0; i < tuples.size(); ++i) {
            tuples[i].string = const_cast<char *>(texts[i].c_str());
            list.push_back(&tuples[i]);
        }
        // The library reads the list up to a null pointer.
        list.push_back(nullptr);
        worksheet_write_rich_string(m_sheet, r(row), c(column), list.data(), m_looks.format(cell));
    }
    void merge(int64_t row, int firstColumn, int lastColumn, const CellLook &look)
    {
        // The library refuses to merge a single cell, so a table of one column is left unmerged.
        if (lastColumn > firstColumn)
            worksheet_merge_range(m_sheet, r(row), c(firstColumn), r(row), c(lastColumn), "", m_looks.format(look));
    }
    void comment(int64_t row, int column, const QString &s)
    {
        worksheet_write_comment(m_sheet, r(row), c(column), s.toUtf8().constData());
    }
    void height(int64_t row, double h) { worksheet_set_row(m_sheet, r(row), h, nullptr); }
    void width(int column, double w) { worksheet_set_column(m_sheet, c(column), c(column), w, nullptr); }

    static void copyFont(CellLook &to, const CellLook &from)
    {
        to.fontColor = from.fontColor;
        to.fontSize = from.fontSize;
        to.bold = from.bold;
        to.underline = from.underline;
        to.superscript = from.superscript;
        to.italic = from.italic;
    }

private:
    // Callers count from 1: row 2, column 2 becomes index 1, 1, which is cell B2. Zero must not be
    // passed, because the result is unsigned and would wrap to a huge index.
    static lxw_row_t r(int64_t row) { return static_cast<lxw_row_t>(row - 1); }
    static lxw_col_t c(int column) { return static_cast<lxw_col_t>(column - 1); }

    lxw_worksheet *m_sheet;
    qx::XlsxLooks &m_looks;
};

// The workbook under construction; freed without a file unless closed.
class Workbook {
public:
    explicit Workbook(const QString &path) : m_book(workbook_new(QFile::encodeName(path).constData())) {}
    ~Workbook()
    {
        // The handle is still set when the run was stopped or threw. The library writes the file
        // only on closing, so freeing the memory is enough and nothing has to be deleted.
        if (m_book)
            lxw_workbook_free(m_book);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    lxw_workbook *get() const { return m_book; }
    bool close()
    {
        lxw_workbook *book = m_book;
        // Cleared before closing so that the destructor does not free the handle a second time;
        // get() returns null from here on.
        m_book = nullptr;
        return workbook_close(book) == LXW_NO_ERROR; // frees the workbook in every case
    }

private:
    lxw_workbook *m_book;
};

// A name for the new file beside the target, in the same folder so that the rename cannot cross a disk.
QString temporaryBeside(const QString &target)
{
    // For /d/r.xlsx the name is /d/.r.xlsx.<random>.tmp. The 64-bit random part, in base 36, keeps
    // two runs for the same target from sharing a file.
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + u'.'
           + QString::number(QRandomGenerator::global()->generate64(), 36) + QStringLiteral(".tmp");
}

// The left / right border of a column of the table, whose columns run from `first` to `last`.
void frameSides(CellLook &look, int column, int first, int last, int32_t color)
{
    // Two separate tests, not an else: in a table of one column that column gets both borders.
    if (column == first)
        look.left = color;
    if (column == last)
        look.right = color;
}

} // namespace

TExcelReportCreater::TExcelReportCreater() = default;

QString TExcelReportCreater::GetNameReportU() const
{
    return m_currentName + QStringLiteral(" (") + QString::number(m_currentIndex) + QStringLiteral(" of ")
           + QString::number(FObjectNames.size()) + u')';
}

QString TExcelReportCreater::PageHeader(const QDateTime &now) const
{
    // In a header text "&" starts a control code such as &C (centre) or &B (bold on and off), so a
    // literal one is doubled: "A&B" becomes "A&&B".
    const auto escape = [](QString s) { return s.replace(u'&', QStringLiteral("&&")); };
    const QString head = QStringLiteral("&C") + escape(qx::str::rep_header) + QStringLiteral(" [")
                         + now.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QStringLiteral("]\n")
                         + escape(qx::str::rep_generated) + QStringLiteral(" &B");
    const QString site = FMakerSite.isEmpty() ? QString() : QStringLiteral(" ") + escape(FMakerSite);
    QString product = escape(FProductText);
    // The limit counts the escaped text and the codes too. With a head of 60 characters and a site
    // of 15, the product may take 255 - 60 - 2 - 15 = 178.
    const qsizetype room = kMaxHeader - head.size() - 2 /* "&B" */ - site.size();
    if (product.size() > room) { // cut the product, never inside an "&&"
        product.truncate(qMax<qsizetype>(0, room));
        // An odd number of trailing ampersands means that the cut split a pair. "A&&B" cut to 2
        // characters is "A&"; the lone "&" would join the closing "&B" and spoil it, so it is
        // dropped and "A" remains.
        qsizetype amps = 0;
        while (amps < product.size() && product.at(product.size() - 1 - amps) == u'&')
            ++amps;
        if (amps % 2 == 1)
            product.chop(1);
        // The cut counts UTF-16 units, so it can also leave the first half of a surrogate pair,
        // which is no valid character by itself.
        if (!product.isEmpty() && product.back().isHighSurrogate())
            product.chop(1);
    }
    QString header = head + product + QStringLiteral("&B") + site;
    // When the head and the site alone exceed the limit, the room is negative and the product is
    // already empty; this last cut still keeps the length within kMaxHeader.
    return header.left(kMaxHeader);
}

QString TExcelReportCreater::NoticeText(const QDate &today) const
{
    const QString shortDate = today.toString(QStringLiteral("dd.MM.yyyy"));
    // The year is whatever follows the last dot: "31.12.2030" gives "2030".
    const QString year = shortDate.mid(shortDate.lastIndexOf(u'.') + 1);
    QString text = qx::str::rep_notice + FProductText + QStringLiteral(" © ") + year;
    if (!FMakerSite.isEmpty())
        text += QStringLiteral(", ") + FMakerSite;
    return text;
}

// Each DoStatus call may stop the run, which is a normal return, while failures throw ReportError.
// The target is not touched before PlaceFileAtomic near the end, so both ways out up to there
// leave the old report as it was.
void TExcelReportCreater::GenerateReport(const QString &fileName)
{
    if (FObjectNames.isEmpty())
        throw qx::ReportError(qx::str::rep_no_data);
    const QString saveError = qx::str::rep_save_error;
    if (!DoStatus(qx::str::rep_sorting, 100))
        return;
    // Sorting must come before byObject is filled, since that map stores positions in FValues,
    // which a later sort would make wrong.
    SortValues();
    ClearRows();
    if (!DoStatus(qx::str::rep_connecting, 33))
        return;
    if (!DoStatus(filled(qx::str::rep_generating, {QStringLiteral("?")}), 67))
        return;
    if (fileName.trimmed().isEmpty())
        throw qx::ReportError(saveError);

    // The workbook is made beside the file the path leads to (through a link, on that file's disk), and
    // renamed over it; a device or a FIFO gets its bytes in place, with no file made beside it.
    const QString target = QFileInfo(fileName).absoluteFilePath();
    QString resolved;
    int refused = 0;
    const qx::SaveTargetKind kind = qx::ResolveSaveTarget(target, &resolved, &refused);
    if (kind == qx::SaveTargetKind::Refused)
        throw qx::ReportError(saveError + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(refused)));
    // A target written in place gets its temporary file in the system's temporary folder, under
    // the target's own file name; any other gets it beside the resolved file.
    const QString temporary = temporaryBeside(
        kind == qx::SaveTargetKind::InPlace ? QDir(QDir::tempPath()).filePath(QFileInfo(target).fileName()) : resolved);
    Workbook book(temporary);
    if (!book.get())
        throw qx::ReportError(saveError);
    qx::XlsxLooks looks(book.get());

    // Each object's values in report order, with their places in the whole sorted list.
    QHash<QString, std::vector<size_t>> byObject;
    // Grouping once saves a scan of all values for every object. The positions are added in rising
    // order, so each sheet keeps the report's sorting.
    for (size_t i = 0; i < FValues.size(); ++i)
        byObject[FValues[i]->FObjectName].push_back(i);

    // Column 1 stays empty as a margin: with four parameters the table runs from column 2 to
    // column 5, B to E.
    const int first = 2;
    const int last = static_cast<int>(FParams.size()) + 1;
    const int64_t valueCount = static_cast<int64_t>(FValues.size());
    // Taken once, so that all sheets carry the same time in their headers and the same year in
    // their notices.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList sheetNames;

    for (qsizetype object = 0; object < FObjectNames.size(); ++object) {
        m_currentName = FObjectNames.at(object);
        m_currentIndex = static_cast<int>(object + 1);
        // The percent counts the sheet being started: the second of three objects reports 2 * 100
        // / 3 = 66.
        if (!DoStatus(filled(qx::str::rep_generating, {GetNameReportU()}),
                      static_cast<int>(m_currentIndex * 100 / FObjectNames.size())))
            return;
        // The column headers stand in row 5, so the row counter starts there and the data rows
        // follow below.
        FRowCounter = 5;

        // The names already used go along, because a workbook cannot hold two sheets of the same
        // name.
        const QString sheetName = qx::FitSheetName(m_currentName, sheetNames);
        lxw_worksheet *sheet = workbook_add_worksheet(book.get(), sheetName.toUtf8().constData());
        if (!sheet)
            throw qx::ReportError(saveError);
        sheetNames.append(sheetName);
        worksheet_set_header(sheet, PageHeader(now).toUtf8().constData());
        if (FParams.size() > 4)
            worksheet_set_landscape(sheet);
        SheetWriter w(sheet, looks);

        // Rows 2 and 3 are merged across the table; each cell then gets its own frame.
        CellLook titleCell;
        titleCell.vcentre = true;
        titleCell.top = kFrame;
        frameSides(titleCell, first, first, last, kFrame);
        CellLook rangeCell = titleCell;
        rangeCell.top = kWhite;
        rangeCell.bottom = kFrame;
        // Merging writes all cells of the range with one look, so it has to come before the loop
        // below, which gives each column's cell its own borders.
        w.merge(2, first, last, titleCell);
        w.merge(3, first, last, rangeCell);

        // Column widths, the title rows' frames and the header row.
        for (size_t p = 0; p < FParams.size(); ++p) {
            const int column = FParams[p]->FColumn;
            w.width(column, column == first ? 15.0 : 18.3);
            CellLook title;
            title.vcentre = true;
            title.top = kFrame;
            frameSides(title, column, first, last, kFrame);
            w.blank(2, column, title);
            CellLook range = title;
            range.top = kWhite;
            range.bottom = kFrame;
            w.blank(3, column, range);

            CellLook head;
            head.centre = head.vcentre = true;
            head.top = kRed;
            head.bottom = kBlack;
            head.bold = true;
            if (column == last)
                head.right = kRed;
            if (column == first) {
                head.underline = true;
                head.fill = kDateFill;
                head.left = kRed;
                w.text(5, column, qx::str::rep_date, head);
            } else {
                head.fontColor = kHeaderText;
                w.text(5, column, FParams[p]->FName, head);
            }
        }
        w.height(2, 20.0);
        w.height(3, 20.0);
        w.height(5, 21.0);

        CellLook plain;
        CellLook name;
        name.underline = true;
        name.fontColor = kNameBlue;
        // Written after the merge and the blanks: the text of a merged range lives in its first
        // cell, and an earlier write there would have been replaced by an empty one.
        w.rich(2, first, {{qx::str::rep_title, plain}, {m_currentName, name}}, titleCell);

        double minDate = -1.0, maxDate = -1.0;
        GetMinMaxDated(m_currentName, minDate, maxDate);
        CellLook bold;
        bold.bold = true;
        // -1.0 stands for a date that was not found and is shown as "?".
        const auto dateOrQuestion = [](double d) { return d == -1.0 ? QStringLiteral("?") : qx::ReportDateText(d); };
        w.rich(3, first,
               {{qx::str::rep_range_from, plain}, {dateOrQuestion(minDate), bold}, {qx::str::rep_range_to, plain},
                {dateOrQuestion(maxDate), bold}},
               rangeCell);

        // The data rows.
        for (size_t place : byObject.value(m_currentName)) {
            // Progress follows the place in the whole sorted list, not in this sheet: place 49 of
            // 200 values reports 50 * 100 / 200 = 25. The 64-bit product cannot overflow for long
            // lists, and with no values this loop does not run, so there is no division by zero.
            if (!DoStatus(filled(qx::str::rep_generating, {GetNameReportU()}),
                          static_cast<int>((static_cast<int64_t>(place) + 1) * 100 / valueCount)))
                return;
            const TRValueItemObj *v = FValues[place].get();
            // Values of one object and one date share a row. The first of them creates it; the
            // later ones find it here and only fill their own column.
            TRDateItemTempObj *row = GetAddedRow(m_currentName, v->FDate);
            if (!row) {
                row = AddRow(m_currentName, GenerateNewRowIndex(), v->FDate);
                CellLook date;
                date.centre = true;
                date.fill = kDateFill;
                date.left = kRed;
                date.right = kBlack;
                date.numberFormat = QByteArrayLiteral("dd.mm.yyyy");
                w.date(row->FRow, first, qx::ReportDateToQDate(v->FDate), date);
                // Starts at 1 to skip the date column. Each value column first gets a dash, which
                // the value written below replaces, so dashes remain only where the date has no
                // value.
                for (size_t p = 1; p < FParams.size(); ++p) {
                    CellLook cell;
                    cell.centre = true;
                    if (row->FRow % 2 == 1)
                        cell.fill = kOddFill;
                    if (FParams[p]->FColumn == last)
                        cell.right = kRed;
                    w.text(row->FRow, FParams[p]->FColumn, QStringLiteral(" - "), cell);
                }
                w.height(row->FRow, 21.0);
            }

            CellLook cell;
            cell.centre = true;
            // The same shading and right border as for the dash cells, because writing the value
            // replaces the cell's format as well as its content.
            if (row->FRow % 2 == 1)
                cell.fill = kOddFill;
            if (v->FColumn == last)
                cell.right = kRed;
            // The value is a number cell; its deviation from the previous value follows it as text of
            // the cell's number format, so a spreadsheet sums and charts the values themselves.
            const int64_t difference = v->HasPrevious() ? v->FValue - v->FPrevValue : 0;
            // Stays empty without a previous value, without a change or with deviations switched
            // off; the cell then shows the bare number and gets no note.
            QString deviation;
            uint64_t magnitude = 0;
            if (FShowDeviations && difference != 0) {
                // Negating after the conversion to unsigned also works for the lowest 64-bit
                // value, whose positive counterpart does not fit the signed type.
                magnitude = difference > 0 ? static_cast<uint64_t>(difference) : 0 - static_cast<uint64_t>(difference);
                // From 10 to 13 the difference is 3 and the sign "+"; with FInvertDeviationSign it
                // is "-". Only the sign turns: the note below still goes by the real direction and
                // says the value went up.
                const QString sign =
                    (difference > 0) != FInvertDeviationSign ? QStringLiteral("+") : QStringLiteral("-");
                deviation = QStringLiteral(" ") + sign + QString::number(magnitude);
            }
            CellLook look = cell;
            look.fontColor = v->FValueColor;
            look.numberFormat = valueFormat(deviation);
            w.number(row->FRow, v->FColumn, static_cast<double>(v->FValue), look);
            if (FNotes && !deviation.isEmpty()) {
                const TProgramString &note = difference > 0 ? qx::str::rep_note_up : qx::str::rep_note_down;
                w.comment(row->FRow, v->FColumn,
                          filled(note, {qx::ReportDateText(v->FPrevDate), QString::number(magnitude)}));
            }
        }

        // The closing row and the notice row.
        const int64_t closing = GenerateNewRowIndex();
        for (const auto &p : FParams) {
            CellLook look;
            look.top = kRed;
            w.blank(closing, p->FColumn, look);
        }
        const int64_t notice = GenerateNewRowIndex();
        CellLook noticeLook;
        noticeLook.centre = noticeLook.vcentre = true;
        noticeLook.italic = true;
        noticeLook.fontSize = 8.0;
        noticeLook.fontColor = kNoticeText;
        // The merge leaves an empty text in the first cell, so the notice is written after it.
        w.merge(notice, first, last, noticeLook);
        w.text(notice, first, NoticeText(now.date()), noticeLook);
    }

    if (!DoStatus(qx::str::rep_saving, 100))
        return;
    // The file is written only now, so a full disk or an unwritable folder shows up here; whatever
    // part was written is removed.
    if (!book.close()) {
        QFile::remove(temporary);
        throw qx::ReportError(saveError);
    }
    // Flushed to the disk, then renamed over the old report in one step.
    QString why;
    if (!qx::PlaceFileAtomic(temporary, target, &why))
        throw qx::ReportError(saveError + QStringLiteral(": ") + why);
    // Opened only after the file is in its place, by the target's name, since the temporary name
    // is not meant to last.
    if (FOpenAfterSave)
        qx::PostOpenDocument(target);
}
