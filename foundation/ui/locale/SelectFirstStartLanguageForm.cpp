/*
 * Asks for the program language at start-up and stores the answer. SelectFirstStartLanguage shows
 * the dialog only while the selection file is absent; the OK button's slot turns the checked radio
 * button into a language value, has TLacaleAppObject write it and closes the dialog. The
 * constructor builds the whole window in code.
 */
#include "SelectFirstStartLanguageForm.h"

#include "foundation/locale/LacaleAppObject.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Small flag pictures drawn in code: three stripes (Russian), a red cross on white (English).
QPixmap russianFlag()
{
    // A new pixmap has undefined content, so the stripes must cover all 20 rows: 7 + 6 + 7.
    QPixmap pm(30, 20);
    QPainter p(&pm);
    p.fillRect(0, 0, 30, 7, Qt::white);
    p.fillRect(0, 7, 30, 6, QColor(0, 57, 166));
    p.fillRect(0, 13, 30, 7, QColor(213, 43, 30));
    return pm;
}

QPixmap englishFlag()
{
    QPixmap pm(30, 20);
    QPainter p(&pm);
    p.fillRect(0, 0, 30, 20, Qt::white);
    // Both bars are centred: 12 + 6 + 12 columns across and 7 + 6 + 7 rows down.
    p.fillRect(12, 0, 6, 20, QColor(200, 16, 46));
    p.fillRect(0, 7, 30, 6, QColor(200, 16, 46));
    return pm;
}

} // namespace

TSelectFirstStartLanguageForm::TSelectFirstStartLanguageForm(const QString &projectsFolder, QWidget *parent)
    : QDialog(parent), m_projectsFolder(projectsFolder)
{
    setObjectName(QStringLiteral("SelectFirstStartLanguageForm"));
    setWindowTitle(QStringLiteral("Select Language"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    auto *html = new QLabel(QStringLiteral("<B>You first start Quorvex! Which version of program you wish to use?</B>"), this);
    html->setObjectName(QStringLiteral("HTMLabel1"));
    html->setTextFormat(Qt::RichText);
    html->setWordWrap(true);
    auto *label = new QLabel(QStringLiteral("Select Language"), this);
    label->setObjectName(QStringLiteral("Label1"));

    auto *image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setPixmap(russianFlag());
    auto *image2 = new QLabel(this);
    image2->setObjectName(QStringLiteral("Image2"));
    image2->setPixmap(englishFlag());

    RadioButton1 = new QRadioButton(QStringLiteral("Russian"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setCursor(Qt::PointingHandCursor);
    // One choice is checked from the start, so OK without a click stores Russian.
    RadioButton1->setChecked(true);
    // Radio buttons exclude each other through their common parent. Both belong to the dialog, so
    // this works although they sit in separate row layouts.
    RadioButton2 = new QRadioButton(QStringLiteral("English"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setCursor(Qt::PointingHandCursor);

    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TSelectFirstStartLanguageForm::Button1Click);

    auto *rus = new QHBoxLayout;
    rus->addWidget(image1);
    rus->addWidget(RadioButton1, 1);
    auto *eng = new QHBoxLayout;
    eng->addWidget(image2);
    eng->addWidget(RadioButton2, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    auto *main = new QVBoxLayout(this);
    main->addWidget(html);
    main->addWidget(label);
    main->addLayout(rus);
    main->addLayout(eng);
    main->addLayout(bottom);
}

void TSelectFirstStartLanguageForm::Button1Click()
{
    const int32_t lang = RadioButton2->isChecked() ? TLacaleAppObject::English : TLacaleAppObject::Russian;
    // The dialog closes whether or not the write succeeded; Saved() gives the outcome.
    m_saved = TLacaleAppObject::SaveLanguageSelection(m_projectsFolder, lang);
    accept();
}

void SelectFirstStartLanguage(const QString &projectsFolder)
{
    // Only the file's existence counts here, its content is not read.
    if (QFileInfo::exists(TLacaleAppObject::SelectionFilePath(projectsFolder)))
        return;
    TSelectFirstStartLanguageForm form(projectsFolder);
    // exec() runs its own event loop, so the QApplication must already exist, and start-up waits
    // here until the window is closed.
    form.exec();
}
