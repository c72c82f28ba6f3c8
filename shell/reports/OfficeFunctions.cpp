/*
 * Turns text into an RTF file and opens it with the desktop's handler. SentDataToWord first asks
 * whether such a handler exists, then takes rich text as it is or converts plain text, saves it
 * under a new name in the temporary folder and opens it. The handler check is made once and its
 * answer is kept under a mutex until SetRtfHandlerProbe clears it. StyledTextToRtf does the
 * conversion for both plain and styled text.
 */
#include "OfficeFunctions.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/helpers/FileHelpers.h"
#include "shell/reports/DocumentOpener.h"

#include <QDateTime>
#include <QMimeData>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>
#include <mutex>
#include <optional>

namespace {

std::mutex g_probeLock;
std::function<bool()> g_probe;
std::optional<bool> g_rtfHandler;

bool askDesktopForRtfHandler()
{
    QProcess p;
    p.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/rtf")});
    // A tool that is absent, or that hangs and has to be killed, counts as no handler. The caller
    // can be held up for the whole of these waits.
    if (!p.waitForStarted(10000))
        return false;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        return false;
    }
    // The tool prints the name of the default program, or nothing when there is none, so empty
    // output means no handler.
    return p.exitStatus() == QProcess::NormalExit && !p.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

bool MSExcelInstalled()
{
    return true;
}

bool MSWordIsInstallrd()
{
    std::lock_guard<std::mutex> guard(g_probeLock);
    // The probe runs with the lock held, so it must not call this function or SetRtfHandlerProbe:
    // the mutex is not recursive and the thread would block itself.
    if (g_probe)
        return g_probe();
    // A negative answer is kept too, so a handler installed later goes unnoticed until the stored
    // answer is reset.
    if (!g_rtfHandler)
        g_rtfHandler = askDesktopForRtfHandler();
    return *g_rtfHandler;
}

bool GetRTFFormat(const QMimeData *data, QString *format)
{
    if (!data)
        return false;
    // text/rtf wins when both types are offered. The format is left unchanged when neither is.
    for (const QString &type : {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")}) {
        if (data->hasFormat(type)) {
            if (format)
                *format = type;
            return true;
        }
    }
    return false;
}

namespace qx {

void SetRtfHandlerProbe(std::function<bool()> probe)
{
    std::lock_guard<std::mutex> guard(g_probeLock);
    g_probe = std::move(probe);
    g_rtfHandler.reset();
}

namespace {

// Appends text[from, to) to the document body.
void appendRtfText(QByteArray &out, const QString &text, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        const char16_t ch = text.at(i).unicode();
        if (ch == u'\r') {
            // A carriage return and line feed pair makes one paragraph, not two.
            if (i + 1 < to && text.at(i + 1) == u'\n')
                ++i;
            out += "\\par\n";
        } else if (ch == u'\n') {
            out += "\\par\n";
        } else if (ch == u'\t') {
            // The space ends the control word and is not shown; without it the next letters would
            // be read as part of the word.
            out += "\\tab ";
        } else if (ch == u'\\' || ch == u'{' || ch == u'}') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch < 0x20) {
            continue; // other control characters have no place in a document
        } else if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else {
            out += "\\u" + QByteArray::number(static_cast<int16_t>(ch)) + '?';
        }
    }
}

} // namespace

QByteArray PlainTextToRtf(const QString &text)
{
    return StyledTextToRtf(text, {});
}

QByteArray StyledTextToRtf(const QString &text, const QVector<RtfRun> &runs)
{
    // The colour table: entry 0 is the default colour, then every colour the runs use, once each.
    QVector<uint32_t> colours;
    auto colourIndex = [&colours](uint32_t rgb) {
        // Only the low 24 bits count, so colours that differ in the top byte share an entry. The
        // first colour gets index 1, as entry 0 is the default.
        const qsizetype at = colours.indexOf(rgb & 0xFFFFFFu);
        if (at >= 0)
            return at + 1;
        colours.push_back(rgb & 0xFFFFFFu);
        return colours.size();
    };
    QByteArray body;
    body.reserve(text.size() * 2 + 16);
    qsizetype pos = 0;
    for (const RtfRun &run : runs) {
        // Runs are expected in order of position. Clamping to pos keeps text from appearing twice:
        // after a run ending at 5, a run from 3 with length 4 shrinks to 5..7, and one that lies
        // wholly before 5 becomes empty and is skipped.
        const qsizetype start = std::clamp(run.start, pos, text.size());
        const qsizetype end = std::clamp(run.start + run.length, start, text.size());
        if (start == end)
            continue;
        appendRtfText(body, text, pos, start);
        // The braces confine the run's colours and styles, so the text after it returns to the
        // defaults without any codes to switch them off.
        body += "{\\cf" + QByteArray::number(colourIndex(run.foreground));
        if (run.background)
            body += "\\highlight" + QByteArray::number(colourIndex(*run.background));
        if (run.bold)
            body += "\\b";
        if (run.italic)
            body += "\\i";
        if (run.underline)
            body += "\\ul";
        if (run.strikeOut)
            body += "\\strike";
        // Ends the last control word; otherwise the run's first letters or digits would be read as
        // part of it.
        body += ' ';
        appendRtfText(body, text, start, end);
        body += '}';
        pos = end;
    }
    appendRtfText(body, text, pos, text.size());

    // The header is put together after the body because the colour table is complete only once all
    // runs have been handled.
    QByteArray out("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}");
    if (!colours.isEmpty()) {
        out += "{\\colortbl;";
        for (uint32_t c : colours)
            out += "\\red" + QByteArray::number((c >> 16) & 0xFF) + "\\green" + QByteArray::number((c >> 8) & 0xFF) +
                   "\\blue" + QByteArray::number(c & 0xFF) + ';';
        out += '}';
    }
    // The size is in half-points, so 22 means 11 points.
    out += "\\f0\\fs22 ";
    out += body;
    out += "\\par\n}";
    return out;
}

QString WordTempFolder()
{
    return TempFolder();
}

} // namespace qx

bool SentDataToWord(const QString &text, bool rich)
{
    try {
        if (!MSWordIsInstallrd())
            return false;
        QByteArray bytes;
        if (rich) {
            // Rich text handed over as text keeps its bytes as Latin-1 code points; anything wider is UTF-8.
            bool narrow = true;
            for (QChar ch : text)
                narrow = narrow && ch.unicode() <= 0xFF;
            bytes = narrow ? text.toLatin1() : text.toUtf8();
            // The trimming serves the test only; the bytes are saved as they came.
            if (!bytes.trimmed().startsWith("{\\rtf"))
                return false; // not a rich-text document
        } else {
            bytes = qx::PlainTextToRtf(text);
        }
        const QString folder = qx::WordTempFolder();
        if (!qx::MakeDir(folder))
            return false;
        // The time in milliseconds and the random part keep two sends in quick succession from
        // sharing a file. The file is not deleted here, as the program that opens it may still be
        // reading it.
        const QString name = folder + QStringLiteral("word_")
                             + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss_zzz")) + u'_'
                             + QString::number(QRandomGenerator::global()->bounded(1u << 30), 36) + QStringLiteral(".rtf");
        if (!qx::SaveFileAtomic(name, bytes))
            return false;
        return qx::OpenDocument(name);
    } catch (...) {
        // Callers get false for an exception as well as for a refusal, so nothing is thrown out of
        // this function.
        return false;
    }
}
