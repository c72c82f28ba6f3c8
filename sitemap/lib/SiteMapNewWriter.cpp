/*
 * Turns sitemap entries, index entries, template blocks and raw text into lines of one output
 * file. Each write method goes through line(), which encodes to UTF-8 and appends to a buffer;
 * flush() hands the buffer to the file when it has grown to the limit, and Close() hands over the
 * rest. Nothing here checks nesting, so the caller must write header, blocks and footer in that
 * order.
 */
#include "SiteMapNewWriter.h"

#include "SiteMapOutFile.h"

#include <utility>

namespace {
constexpr qsizetype kFlushAt = 256 * 1024;
const QByteArray kCrLf = QByteArrayLiteral("\r\n");
} // namespace

TSiteMapNewWriter::TSiteMapNewWriter(const QString &fileName)
    : m_file(std::make_unique<qx::SiteMapOutFile>(fileName)), m_fileName(fileName)
{
    m_open = true;
}

TSiteMapNewWriter::~TSiteMapNewWriter()
{
    // An exception must not leave a destructor, so a failed last write is dropped here. A caller
    // that has to know about it calls Close() itself beforehand.
    try {
        Close();
    } catch (...) {
    }
}

void TSiteMapNewWriter::flush()
{
    if (m_buffer.isEmpty())
        return;
    // Cleared first: a write that failed is not tried again by a later Close.
    const QByteArray bytes = std::exchange(m_buffer, QByteArray());
    m_file->Write(bytes);
}

void TSiteMapNewWriter::line(const QString &text)
{
    if (!m_open)
        return;
    const QByteArray bytes = text.toUtf8();
    m_buffer += bytes;
    m_buffer += kCrLf;
    // The size counts encoded bytes plus 2 for CR LF: "abc" adds 5, a single Cyrillic letter adds
    // 4.
    m_size += bytes.size() + 2;
    if (m_buffer.size() >= kFlushAt)
        flush();
}

void TSiteMapNewWriter::Close()
{
    if (!m_open)
        return;
    // Marked closed before the flush: if that throws, the Close() in the destructor returns at
    // once, and the descriptor is released by the destructor of m_file.
    m_open = false;
    flush();
    m_file->Close();
}

void TSiteMapNewWriter::WriteXMLHeader()
{
    line(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    line(QStringLiteral(" <urlset xmlns=\"%1\">").arg(QLatin1String(qx::kSitemapNamespace)));
}

void TSiteMapNewWriter::WriteXMLFileBlock(const QString &loc, const QString &lastmod, const QString &changefreq,
                                          const QString &priority, bool omitEmpty)
{
    line(QStringLiteral(" <url>"));
    line(QStringLiteral("   <loc>") + loc + QStringLiteral("</loc>"));
    if (!omitEmpty || !lastmod.isEmpty())
        line(QStringLiteral("   <lastmod>") + lastmod + QStringLiteral("</lastmod>"));
    if (!omitEmpty || !changefreq.isEmpty())
        line(QStringLiteral("   <changefreq>") + changefreq + QStringLiteral("</changefreq>"));
    if (!omitEmpty || !priority.isEmpty())
        line(QStringLiteral("   <priority>") + priority + QStringLiteral("</priority>"));
    line(QStringLiteral(" </url>"));
}

void TSiteMapNewWriter::WriteXMLFooter() { line(QStringLiteral(" </urlset>")); }

void TSiteMapNewWriter::WriteIndexXMLHeader()
{
    line(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    line(QStringLiteral(" <sitemapindex xmlns=\"%1\">").arg(QLatin1String(qx::kSitemapNamespace)));
}

void TSiteMapNewWriter::WriteIndexXMLFileBlock(const QString &loc, const QString &lastmod, bool omitEmpty)
{
    line(QStringLiteral("  <sitemap>"));
    line(QStringLiteral("   <loc>") + loc + QStringLiteral("</loc>"));
    if (!omitEmpty || !lastmod.isEmpty())
        line(QStringLiteral("   <lastmod>") + lastmod + QStringLiteral("</lastmod>"));
    line(QStringLiteral("  </sitemap>"));
}

void TSiteMapNewWriter::WriteIndexXMLFooter() { line(QStringLiteral(" </sitemapindex>")); }

void TSiteMapNewWriter::WriteBloclByTemplate(const QString &templ, const QStringList &placeholders,
                                             const QStringList &values)
{
    QString out;
    out.reserve(templ.size() + 128);
    qsizetype i = 0;
    while (i < templ.size()) {
        bool replaced = false;
        if (templ[i] == QLatin1Char('[')) {
            // The first placeholder in list order that matches at this position wins, and one
            // without a value stays as text. With "[a]" = "[b]" and "[b]" = "1", the template
            // "[a][b]" gives "[b]1".
            for (qsizetype k = 0; k < placeholders.size() && k < values.size(); ++k) {
                const QString &ph = placeholders[k];
                if (QStringView(templ).mid(i, ph.size()) == ph) {
                    out += values[k];
                    i += ph.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += templ[i++];
    }
    line(out);
}

void TSiteMapNewWriter::WriteData(const QString &text) { line(text); }

TSiteMapIndexFileItem::TSiteMapIndexFileItem(const QString &fileName, bool isIndex)
    : FileName(fileName), IsIndex(isIndex), m_writer(std::make_unique<TSiteMapNewWriter>(fileName))
{
}

TSiteMapIndexFileItem::~TSiteMapIndexFileItem() = default;

void TSiteMapIndexFileItem::CloseFile()
{
    if (m_writer)
        m_writer->Close();
    // Writer() returns null from here on, and a second CloseFile() does nothing.
    m_writer.reset();
}

TSiteMapIndexFileItems::TSiteMapIndexFileItems() = default;
TSiteMapIndexFileItems::~TSiteMapIndexFileItems() = default;

TSiteMapIndexFileItem *TSiteMapIndexFileItems::Add(const QString &fileName, bool isIndex)
{
    auto *item = new TSiteMapIndexFileItem(fileName, isIndex);
    AddItem(item);
    return item;
}

TSiteMapIndexFileItem *TSiteMapIndexFileItems::GetFileItem(int index) const
{
    // The cast is unchecked, so the list must hold nothing but the items that Add() creates.
    return static_cast<TSiteMapIndexFileItem *>(GetItem(index));
}
