#pragma once
// Collectors of annotations met by TMorphy_FSA::Collect.
#include "TMorphy_AnnotDecoder.h"

#include <QByteArray>
#include <QHash>
#include <QVector>

class TMorphy_Fsa_WordsCollector {
public:
    explicit TMorphy_Fsa_WordsCollector(int limit) : m_limit(limit) {}
    virtual ~TMorphy_Fsa_WordsCollector() = default;

    virtual void Clear() { m_items.clear(); }
    // Stores (path, annotation) while fewer than the limit are held; false refuses (the walk stops).
    virtual bool Collect(const QByteArray &path, const QByteArray &annot);

    const QVector<QPair<QByteArray, QByteArray>> &Items() const { return m_items; }

protected:
    int m_limit;
    QVector<QPair<QByteArray, QByteArray>> m_items;
};

// Keeps the first record of each part of speech out of at most 33 annotations.
class TMorphy_Morphier_PredictCollector : public TMorphy_Fsa_WordsCollector {
public:
    TMorphy_Morphier_PredictCollector(int limit, const TMorphy_AnnotDecoder *decoder)
        : TMorphy_Fsa_WordsCollector(limit), m_decoder(decoder)
    {
    }

    void Clear() override;
    bool Collect(const QByteArray &path, const QByteArray &annot) override;

    const TMorphy_AnnotRecords &Records() const { return m_records; }
    int Taken() const { return m_count; }

private:
    const TMorphy_AnnotDecoder *m_decoder;
    int m_count = 0;
    QHash<uint16_t, int> m_byPos;
    TMorphy_AnnotRecords m_records;
};
