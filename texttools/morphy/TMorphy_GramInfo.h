#pragma once
// Flexion models of "morph_data": for a decoded record, its ancode groups and its affix list. The header
// record comes from the header cache file when there is one, else it is built in for ru_ru and en_en.
#include "TMorphy_AnnotDecoder.h"
#include "TMorphy_File.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <cstdint>
#include <memory>

class TValList;
class TMorphy_FilesBundle;

// Ancode ids of each packed form, in order.
using TMorphy_AncodeGroups = QVector<QVector<uint16_t>>;

class TMorphy_GramInfo {
public:
    // Raises "Unknow language [%s]" or "Can`t load [%s] header file [%s]".
    TMorphy_GramInfo(TMorphy_File *file, const TMorphy_FilesBundle &bundle);
    virtual ~TMorphy_GramInfo();

    TMorphy_AncodeGroups ReadAncodes(const TMorphy_AnnotRecord &record);
    int GetCharSize() const { return m_charSize; }
    QString GetEncoding() const { return m_encoding; }
    // The header record (owned by this object).
    TValList *Header() const { return m_header.get(); }

    // The built-in header record of "ru_ru" or "en_en"; null for any other id.
    static TValList *BuiltInHeader(const QString &lang);

protected:
    // The whole model block of a record; it must lie inside the file.
    QByteArray readBlock(const TMorphy_AnnotRecord &record);
    static TMorphy_AncodeGroups groupsOf(const QByteArray &block, const TMorphy_AnnotRecord &record);

    TMorphy_File *m_file;
    std::unique_ptr<TValList> m_header;
    int m_charSize = 1;
    QString m_encoding;
};

class TMorphy_GramInfoRuntime : public TMorphy_GramInfo {
public:
    using TMorphy_GramInfo::TMorphy_GramInfo;

    // p0, s0, p1, s1, ... of the record's model; kept by model offset for the life of the object.
    const QVector<QByteArray> &ReadFlexiaData(const TMorphy_AnnotRecord &record);
    // The ancode groups, also kept by model offset.
    const TMorphy_AncodeGroups &ReadAncodesKept(const TMorphy_AnnotRecord &record);
    // How many model blocks were read from the file (each offset once).
    int BlocksRead() const { return m_blocksRead; }

private:
    struct Model {
        bool hasAffixes = false;
        bool hasGroups = false;
        QVector<QByteArray> affixes;
        TMorphy_AncodeGroups groups;
    };
    Model &model(const TMorphy_AnnotRecord &record, bool affixes);

    QHash<uint32_t, Model> m_models;
    int m_blocksRead = 0;
};
