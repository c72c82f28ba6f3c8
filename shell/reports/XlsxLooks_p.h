#pragma once
// Cell looks of a workbook: the library takes one format per cell, so every distinct look (font,
// fill, borders, alignment) becomes one format, made once and found again by its look.
#include <QByteArray>
#include <QHash>
#include <cstdint>

struct lxw_workbook;
struct lxw_format;

namespace qx {

// Colours are the program's colour numbers, 0x00BBGGRR; kNone leaves a fill or a border out.
struct CellLook {
    static constexpr int32_t kNone = -1;

    int32_t fontColor = 0;
    double fontSize = 11.0;
    bool bold = false;
    bool underline = false;
    bool superscript = false;
    bool italic = false;
    int32_t fill = kNone;
    int32_t left = kNone;
    int32_t top = kNone;
    int32_t bottom = kNone;
    int32_t right = kNone;
    bool centre = false;   // horizontally
    bool vcentre = false;  // vertically
    QByteArray numberFormat; // of a number or date cell ("0", "dd.mm.yyyy"); empty: the general one

    QByteArray key() const;
};

// 0x00BBGGRR to the library's RGB (black has a value of its own there).
uint32_t XlsxColor(int32_t bgr);

class XlsxLooks {
public:
    explicit XlsxLooks(lxw_workbook *workbook) : m_workbook(workbook) {}
    lxw_format *format(const CellLook &look);
    int count() const { return static_cast<int>(m_formats.size()); }

private:
    lxw_workbook *m_workbook;
    QHash<QByteArray, lxw_format *> m_formats; // owned by the workbook
};

} // namespace qx
