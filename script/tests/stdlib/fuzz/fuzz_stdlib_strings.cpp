// Feeds arbitrary text to the list readers of TStrings (Text, CommaText, DelimitedText, strict or not)
// and checks that writing a list and reading it back gives the same lines.
#include "script/stdlib/ScriptStrings.h"
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2) return 0;
    const bool strict = data[0] & 1;
    const QChar delim = QChar(char16_t(data[1] % 3 == 0 ? ',' : data[1] % 3 == 1 ? ';' : '|'));
    const QChar quote = (data[0] & 2) ? QLatin1Char('\'') : QLatin1Char('"');
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    pscript::ScriptStrings a;
    a.strictDelimiter = strict;
    a.setText(text);
    for (const QString &line : a.lines())
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'))) std::abort();

    a.setDelimitedText(text, delim, quote, strict);
    const QStringList read = a.lines();
    const QString written = a.delimitedText(delim, quote);
    pscript::ScriptStrings b;
    b.strictDelimiter = strict;
    b.setDelimitedText(written, delim, quote, strict);
    if (b.lines() != read) std::abort();
    return 0;
}
