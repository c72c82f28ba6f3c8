#pragma once
// The grammemes a transform carries from the pattern word: every group of "gram_list", flattened.
#include <QString>
#include <QStringList>

class TMorphy_FilesBundle;

class TMorphy_GrammemsProvider {
public:
    // Raises "File not found! [%s]" when the file is missing for ru_ru; other languages get an empty list.
    explicit TMorphy_GrammemsProvider(const TMorphy_FilesBundle &bundle);

    const QStringList &GetGrammems() const { return m_grammems; }

private:
    QStringList m_grammems;
};
