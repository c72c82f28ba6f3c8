#pragma once
// Office output besides workbooks: whether the desktop can show a spreadsheet or a word-processor
// document, and sending a text "to Word" as an RTF document opened with the desktop's handler.
#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>
#include <optional>

class QMimeData;

// Workbooks are written by the program itself: always true.
bool MSExcelInstalled();
// True when the desktop has a handler for RTF documents ("xdg-mime query default application/rtf"
// answers a non-empty name); asked once and remembered.
bool MSWordIsInstallrd();
// True when the data offers rich text ("text/rtf" or "application/rtf"); `format` gets the type found.
bool GetRTFFormat(const QMimeData *data, QString *format = nullptr);
// Writes the text as a new .rtf document into projects/freeTemp/ and opens it with the desktop's
// handler (shell/reports/DocumentOpener.h). `rich`: the text is an RTF document already (its bytes
// are written as they are); else a plain text, which becomes a minimal RTF document. True only when
// the file was written and opened; never throws.
bool SentDataToWord(const QString &text, bool rich);

namespace qx {

// The answer MSWordIsInstallrd gives from now on (tests); an empty function asks the desktop again.
void SetRtfHandlerProbe(std::function<bool()> probe);
// A plain text as an RTF document: pure ASCII, backslash and braces escaped, non-ASCII characters as
// \uN? (N the signed 16-bit code unit), each line break (CR LF, CR or LF) as \par, tabs as \tab.
QByteArray PlainTextToRtf(const QString &text);
// A run of characters [start, start + length) with its own look. Colours are 0xRRGGBB; no background
// keeps the page's.
struct RtfRun {
    qsizetype start = 0;
    qsizetype length = 0;
    uint32_t foreground = 0;
    std::optional<uint32_t> background;
    bool bold = false, italic = false, underline = false, strikeOut = false;
};
// The text as PlainTextToRtf writes it, with the runs (in text order, not overlapping) in their looks;
// the colours the runs use make the document's colour table.
QByteArray StyledTextToRtf(const QString &text, const QVector<RtfRun> &runs);
// Where SentDataToWord writes its documents.
QString WordTempFolder();

} // namespace qx
