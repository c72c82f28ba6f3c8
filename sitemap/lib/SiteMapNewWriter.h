#pragma once
// One output file of a generation run: Sitemaps 0.9 XML (entries and index), template lines or plain
// text, each write UTF-8 without a byte-order mark and ended by CR LF. Leading blanks are part of the
// format. A failed create or write throws qx::SiteMapIoError with the system's reason; after Close every
// write does nothing.
#include "foundation/core/ElementLists.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

namespace qx {
class SiteMapIoError : public std::runtime_error {
public:
    explicit SiteMapIoError(const QString &message) : std::runtime_error(message.toStdString()) {}
};
class SiteMapOutFile;
// The Sitemaps protocol's namespace.
inline constexpr const char *kSitemapNamespace = "http://www.sitemaps.org/schemas/sitemap/0.9";
} // namespace qx

class TSiteMapNewWriter {
public:
    // Creates the file empty (an existing one of that name is emptied).
    explicit TSiteMapNewWriter(const QString &fileName);
    ~TSiteMapNewWriter();
    TSiteMapNewWriter(const TSiteMapNewWriter &) = delete;
    TSiteMapNewWriter &operator=(const TSiteMapNewWriter &) = delete;

    void WriteXMLHeader();
    // Values are written as given (the caller escapes them); with `omitEmpty` an empty one leaves its
    // line out.
    void WriteXMLFileBlock(const QString &loc, const QString &lastmod, const QString &changefreq,
                           const QString &priority, bool omitEmpty);
    void WriteXMLFooter();
    void WriteIndexXMLHeader();
    void WriteIndexXMLFileBlock(const QString &loc, const QString &lastmod, bool omitEmpty);
    void WriteIndexXMLFooter();
    // The template with every placeholder replaced by its value in one pass (a value is never searched
    // for further placeholders).
    void WriteBloclByTemplate(const QString &templ, const QStringList &placeholders, const QStringList &values);
    void WriteData(const QString &text);
    void Close();

    bool IsOpen() const { return m_open; }
    const QString &FileName() const { return m_fileName; }
    // Bytes written so far (also those still buffered).
    qint64 Size() const { return m_size; }

private:
    void line(const QString &text);
    void flush();

    std::unique_ptr<qx::SiteMapOutFile> m_file;
    QString m_fileName;
    QByteArray m_buffer;
    qint64 m_size = 0;
    bool m_open = false;
};

// One file of a run: its writer (open until CloseFile), its name and whether it is the index.
class TSiteMapIndexFileItem : public TElementItemList {
    QX_OBJECT(TSiteMapIndexFileItem, TElementItemList)
public:
    TSiteMapIndexFileItem(const QString &fileName, bool isIndex);
    ~TSiteMapIndexFileItem() override;
    TSiteMapNewWriter *Writer() const { return m_writer.get(); }
    void CloseFile();
    QString FileName;
    bool IsIndex;
    bool HasXmlHeader = false;
    int Entries = 0;

private:
    std::unique_ptr<TSiteMapNewWriter> m_writer;
};

class TSiteMapIndexFileItems : public TElementsListx {
    QX_OBJECT(TSiteMapIndexFileItems, TElementsListx)
public:
    TSiteMapIndexFileItems();
    ~TSiteMapIndexFileItems() override;
    TSiteMapIndexFileItem *Add(const QString &fileName, bool isIndex);
    TSiteMapIndexFileItem *GetFileItem(int index) const;
};
