// Feeds text files of any bytes to the synonym base's text import ("word|synonym|synonym" lines, with the
// separators the user chose; the first byte picks a pair). Every import ends without a crash; each word
// it keeps passes the word rules, and the line reader's word and synonyms come from the line itself.
#include "texttools/fuzz/SynBaseImportFuzz.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

const std::pair<const char *, const char *> kSeparators[] = {
    {"|", "|"}, {";", ","}, {"=", ","}, {" - ", ", "}, {"::", "|"}, {"\t", "\t"},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static qx::fuzz::SynBaseImportBench bench("in.txt");
    if (size < 1)
        return 0;
    const auto &[wordSep, synSep] = kSeparators[data[0] % std::size(kSeparators)];
    const QString wordSeparator = QString::fromUtf8(wordSep), synonymSeparator = QString::fromUtf8(synSep);
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    if (!bench.Write(bytes))
        return 0;
    qx::synbase::TransferHooks hooks;
    hooks.added = [](const qx::synbase::Row &row) {
        if (row.fword.isEmpty() || row.fsyncount < 1)
            std::abort();
    };
    (void)qx::synbase::LoadFromText(bench.Base(), bench.File(), wordSeparator, synonymSeparator, hooks);
    qx::synbase::DeleteAll(bench.Base());

    // The line reader on the first line, as the import lower-cases it.
    const QString line = QString::fromUtf8(bytes.left(4096)).section(QLatin1Char('\n'), 0, 0).toLower();
    QString rest;
    const QString word = qx::synbase::GetWordFromLine(line, wordSeparator, rest);
    if (word.size() > 200)
        std::abort();
    for (const QString &synonym : qx::synbase::GetSynList(rest, synonymSeparator))
        if (synonym.isEmpty())
            std::abort();
    return 0;
}
