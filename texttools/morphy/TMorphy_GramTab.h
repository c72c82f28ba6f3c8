#pragma once
// The grammar table "gramtab_txt_": value-list text whose "ancodes" list gives, per ancode id, the part
// of speech ("pos_id", as text) and the grammemes ("grammem_ids").
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class TValList;
class TMorphy_File;

class TMorphy_GramTab {
public:
    explicit TMorphy_GramTab(TMorphy_File *file);
    ~TMorphy_GramTab();

    // The ancode's grammemes, or null when the id or its list is missing. Raises "No init gram tab
    // ancodes!" when the table has no "ancodes" list.
    const QStringList *GetGrammems(int ancode) const;
    // The ancode's part of speech, or empty.
    QString GetPartOfSpeech(int ancode) const;
    // The table as read (owned by this object).
    TValList *Table() const { return m_table.get(); }

private:
    struct Ancode {
        QString pos;
        QStringList grammems;
        bool hasGrammems = false;
    };
    void requireAncodes() const;

    std::unique_ptr<TValList> m_table;
    bool m_hasAncodes = false;
    QHash<int, Ancode> m_ancodes;
};
