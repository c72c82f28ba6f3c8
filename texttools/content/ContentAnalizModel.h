#pragma once
// What the content-analysis window shows of one analysis: the labels, the HTML summaries with their
// verdicts and the rows of the four word lists, built from a finished analyser; the lists' table model
// and the URL box's history rule.
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class TContentAnalizClass;

namespace qx {

// A count's verdict: above 0 a red "bad", otherwise a green "good" (HTML).
QString GoodOrBad(int64_t count);
// The keywords' relevance verdict for `percent` (HTML).
QString GetRelevantnostText(long double percent);
// A number as the program writes floats, followed by " %".
QString PercentText(long double value);
// A density or term frequency: fixed point, three decimals, at most five significant digits.
QString DensityText(long double value);
// The load time as shown: a time that is not above 0 counts as one second.
long double ShownLoadTime(long double seconds);
// Kilobits a second for `bytes` loaded in `seconds` (ShownLoadTime).
long double ContentSpeed(int64_t bytes, long double seconds);
// Moves `url` to the top of `history` (compared without regard to case) or inserts it there, dropping
// the last entries so that at most 14 remain.
void RememberUrl(QStringList &history, const QString &url);

struct ContentRow {
    QString word;
    int32_t inputs = 0;
    long double value = 0; // density (per cent) or term frequency
    bool inH1 = false, inKeywords = false, inTitle = false;
};

struct ContentResults {
    QString url, sizeLabel, ipLabel, speedLabel, timeLabel;
    QString titleSource, titleClean, titleSummary;
    QString keywordsSource, keywordsClean, keywordsSummary, keywordsRelevance;
    QString h1Source, h1Clean, h1Summary, h2Source, h3Source;
    QString bodyCountLabel, bodyText, cleanCountLabel, cleanBody, stopWordsLabel;
    std::vector<ContentRow> title, keywords, h1, body;
};

// The results of `analyser` after ProcessAnaliz, for a page of `bytes` from `url` at `ip`.
ContentResults CreateTreeStructure(const TContentAnalizClass &analyser, const QString &url, int64_t bytes,
                                   const QString &ip, long double loadSeconds, long double totalSeconds);

// One word list: word, inputs, density for the title, keyword and h1 lists; word, the three presence
// flags, inputs and term frequency for the body list.
class ContentListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Kind { Words, Body };
    explicit ContentListModel(Kind kind, QObject *parent = nullptr);

    // Replaces every row at once (one model reset).
    void SetRows(std::vector<ContentRow> rows);
    const std::vector<ContentRow> &Rows() const { return m_rows; }
    // The text of a cell; "unknown" for an empty one.
    QString CellText(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Kind m_kind;
    std::vector<ContentRow> m_rows;
};

} // namespace qx
