/*
 * Writes the rows to a tab-separated text file and reads them back. Saving puts a header line
 * first, then a U line for each row followed by its V lines. Loading gathers all this by URL, lets
 * the model add the URLs, and then fills the rows that were appended. The order of the fields is a
 * contract between the two functions.
 */
#include "MassCheckWorkList.h"

#include "MassCheckGrid.h"
#include "MassCheckRows.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/text/TabFields.h"

#include <QFile>
#include <QHash>

namespace {

// Compared whole on loading: after a change here, lists saved before load as 0 rows.
constexpr char kHeader[] = "quorvex mass check list 1";

struct KeptRow {
    QString error;
    QList<TMassCheckValue> values;
};

} // namespace

QString qx::MassCheckWorkListFile(const QString &folder) { return folder + QStringLiteral("worklist.txt"); }

bool qx::SaveMassCheckRows(const QList<TMassCheckParamsRow *> &rows, const QString &file, QString *error)
{
    QString text = QLatin1String(kHeader) + u'\n';
    for (const TMassCheckParamsRow *row : rows) {
        text += TabFieldsLine({u"U", row->Url(), row->ErrorText()});
        // The number goes before the text, the reverse of TMassCheckValue, so the loader swaps
        // fields 2 and 3 back.
        for (const TMassCheckValue &v : row->Values())
            text += TabFieldsLine({u"V", v.columnId, QString::number(v.value), v.text, v.link});
    }
    return SaveFileAtomic(file, text.toUtf8(), error);
}

int qx::LoadMassCheckRows(MassCheckGridModel &model, const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return 0;
    const QString text = QString::fromUtf8(in.readAll());
    const QList<QStringView> lines = QStringView(text).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.first() != QLatin1String(kHeader))
        return 0;
    QStringList urls;
    QHash<QString, KeptRow> kept;
    KeptRow *current = nullptr;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QStringView> f = lines[i].split(u'\t');
        if (f.size() >= 3 && f[0] == u"U") {
            const QString url = UnescapeTabField(f[1]);
            urls << url;
            // A URL met twice shares one entry: the later error text wins and the values add up.
            // The pointer is taken anew at each U line because an insertion may move the hash's
            // entries.
            current = &kept[url];
            current->error = UnescapeTabField(f[2]);
        } else if (f.size() >= 5 && f[0] == u"V" && current) {
            current->values.append({UnescapeTabField(f[1]), UnescapeTabField(f[3]), f[2].toLongLong(), UnescapeTabField(f[4])});
        }
    }
    const int before = model.rowCount();
    const int added = model.AddNewUrlToList(urls);
    // Starts at the old row count, so rows that were there before keep their own values.
    for (int r = before; r < model.rowCount(); ++r) {
        TMassCheckParamsRow *row = model.Row(r);
        const auto it = kept.constFind(row->Url());
        if (it == kept.cend())
            continue;
        row->SetErrorText(it->error);
        for (const TMassCheckValue &v : it->values) {
            (void)row->AddData(v.columnId, 1, v.text);
            // 0 is the value's default, so it needs no storing. The link comes after both calls
            // because it goes to the column's last value.
            if (v.value != 0)
                (void)row->AddData(v.columnId, 0, QString::number(v.value));
            if (!v.link.isEmpty())
                row->SetDataLink(v.columnId, v.link);
        }
    }
    if (added > 0)
        model.Refresh();
    return added;
}
