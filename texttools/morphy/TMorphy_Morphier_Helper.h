#pragma once
// Builds forms of a word from its records and its flexion models.
#include "TMorphy_AnnotDecoder.h"

#include <QByteArray>
#include <QVector>

class TMorphy_GramInfoRuntime;
class TMorphy_GramTab;
class TMorphy_FilesBundle;

class TMorphy_Morphier_Helper {
public:
    TMorphy_Morphier_Helper(TMorphy_GramInfoRuntime *gramInfo, TMorphy_GramTab *gramTab,
                            const TMorphy_FilesBundle *bundle)
        : m_gramInfo(gramInfo), m_gramTab(gramTab), m_bundle(bundle)
    {
    }

    struct BaseAndPrefix {
        QByteArray base;
        QByteArray prefix;
    };
    // The word without its first cplen + plen and last flen characters, and its first cplen characters.
    static BaseAndPrefix GetBaseAndPrefix(const QByteArray &word, int cplen, int plen, int flen);

    // Every form of every record (common prefix + p_j + base + s_j), each once, in order.
    QVector<QByteArray> ComposeForms(const QByteArray &word, const TMorphy_AnnotRecords &records);
    // The normal form of every record (records decoded with base affixes), each once, in order.
    QVector<QByteArray> ComposeBaseForms(const QByteArray &word, const TMorphy_AnnotRecords &records);
    const TMorphy_AnnotRecords &DecodeAnnot(const TMorphy_AnnotRecords &records) const { return records; }

    void SetAnnotDecoder(const TMorphy_AnnotDecoder *decoder) { m_decoder = decoder; }
    TMorphy_GramInfoRuntime *GramInfo() const { return m_gramInfo; }
    TMorphy_GramTab *GramTab() const { return m_gramTab; }

private:
    TMorphy_GramInfoRuntime *m_gramInfo;
    TMorphy_GramTab *m_gramTab;
    const TMorphy_FilesBundle *m_bundle;
    const TMorphy_AnnotDecoder *m_decoder = nullptr;
};

// Appends `item` unless it is there already.
template <typename T>
void MorphyAppendOnce(QVector<T> &list, const T &item)
{
    if (!list.contains(item))
        list.append(item);
}
