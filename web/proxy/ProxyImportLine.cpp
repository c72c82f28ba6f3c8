/*
 * Turns one line of imported text into proxy fields and builds the sample lines for such an
 * import. ParseStringData pairs values with field names, cutting both with takeValue and mapping
 * each name through CheckStringType. ParseProxyLine adds the host and port checks on top. Both
 * leave the output empty when they refuse a line.
 */
#include "ProxyImportLine.h"

#include "web/links/ParseUrl.h"

#include <QStringList>

namespace {

// Cuts the next value off `rest`: the text before the first `delim`, trimmed; `rest` goes on after the
// separator with its leading blanks removed, or becomes empty when there is no further separator.
QStringView takeValue(QStringView &rest, QStringView delim)
{
    // An empty delimiter counts as no separator, so the whole line is one value; searching for it
    // would match at 0 and cut off nothing.
    const qsizetype at = delim.isEmpty() ? -1 : rest.indexOf(delim);
    if (at < 0) {
        const QStringView value = rest.trimmed();
        rest = QStringView();
        return value;
    }
    const QStringView value = rest.left(at).trimmed();
    rest = rest.mid(at + delim.size());
    qsizetype lead = 0;
    while (lead < rest.size() && rest.at(lead).isSpace())
        ++lead;
    rest = rest.mid(lead);
    return value;
}

} // namespace

int CheckStringType(QStringView name)
{
    if (name == u"host")
        return 0;
    if (name == u"port")
        return 1;
    if (name == u"username")
        return 2;
    if (name == u"password")
        return 3;
    return -1;
}

bool ParseStringData(QStringView line, QStringView fieldOrder, QStringView delimiter, qx::ProxyLineFields &out)
{
    out = qx::ProxyLineFields();
    qx::ProxyLineFields got;
    QStringView rest = line.trimmed();
    if (rest.isEmpty())
        return false;
    QStringView names = fieldOrder.trimmed();
    bool haveNames = !names.isEmpty();
    bool gotHost = false;
    while (true) {
        const bool last = rest.isEmpty();
        const QStringView value = last ? QStringView() : takeValue(rest, delimiter);
        if (value.isEmpty())
            break;
        if (!haveNames)
            return false; // more values than names
        // Asked before the cut, because takeValue leaves `names` empty once the last name is
        // taken.
        const bool lastName = names.indexOf(u'\\') < 0;
        const QStringView name = takeValue(names, u"\\");
        if (lastName)
            haveNames = false;
        // A name that occurs twice in the order keeps the later value.
        switch (CheckStringType(name)) {
        case 0: got.host = value.toString(); gotHost = true; break;
        case 1: got.port = value.toString(); break;
        case 2: got.user = value.toString(); break;
        case 3: got.password = value.toString(); break;
        default: return false;
        }
    }
    if (gotHost)
        out = std::move(got);
    return gotHost;
}

namespace qx {

bool ParseProxyLine(QStringView line, QStringView fieldOrder, QStringView delimiter, ProxyLineFields &out)
{
    if (!ParseStringData(line, fieldOrder, delimiter, out))
        return false;
    if (IsHostName(out.host) && IsPortNumber(out.port))
        return true;
    // ParseStringData has already filled `out`, so a refusal here must empty it again.
    out = ProxyLineFields();
    return false;
}

QString ProxyLinesExample(QStringView fieldOrder, QStringView delimiter)
{
    const QString order = fieldOrder.trimmed().toString();
    const QStringList names = order.split(u'\\');
    QStringList hostAndPort;
    for (const QString &name : names)
        if (name == u"host" || name == u"port")
            hostAndPort << name;
    const QString all = names.join(delimiter);
    const QString shortLine = hostAndPort.join(delimiter);
    // The short line is left out when it would repeat the full one: the order "host\port" gives a
    // single line.
    return shortLine.isEmpty() || shortLine == all ? all : all + u'\n' + shortLine;
}

} // namespace qx
