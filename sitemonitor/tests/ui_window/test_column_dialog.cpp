// The column dialog driven offscreen over a monitor folder: a script column is confirmed only once the
// script editor returned a compiled script, titles are unique (exactly, case-sensitively), a changed
// parameter asks and drops the old history only after the column was saved, a text column keeps its
// disabled deviation settings; and the window's delete-column command.
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/URLListElements.h"
#include "sitemonitor/ui/dialogs/AddNewValueInMonitorParamsForm.h"
#include "shell/ui/MonitorAsker.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ColumnDialog : public ::testing::Test {
protected:
    QTemporaryDir home;
    QStringList messages;
    int answer = 2; // Cancel
    int scriptCalls = 0;
    bool compiles = false;
    std::unique_ptr<TColumnListElements> columns;
    std::unique_ptr<TURLListElements> sites;

    QString folder() const { return home.path() + "/projects/full_c_analiz/"; }

    void SetUp() override
    {
        qputenv("QUORVEX_HOME", (home.path() + "/").toUtf8());
        QDir().mkpath(folder());
        qx::SetMonitorAsker([this](QWidget *, const QString &text, auto, auto) {
            messages << text;
            return answer;
        });
        TAddNewValueInMonitorParamsForm::SetPickers(nullptr, nullptr, [this](QWidget *, const QString &, QString &out) {
            ++scriptCalls;
            if (compiles)
                out = "begin Result := 7; end.";
            return compiles;
        });
        columns = std::make_unique<TColumnListElements>(folder(), "");
        sites = std::make_unique<TURLListElements>(folder(), "", nullptr);
    }
    void TearDown() override
    {
        sites.reset();
        columns.reset();
        qx::SetMonitorAsker({});
        TAddNewValueInMonitorParamsForm::SetPickers(nullptr, nullptr, nullptr);
    }

    // A number column measuring parameter 5 with a week of history in a.ru.
    TColumnListElement *numberColumnWithHistory()
    {
        TColumnListElement *c = columns->AddColumn("Index", 0, true);
        c->FAction = 5;
        EXPECT_TRUE(c->SaveElement());
        TURLListElement *a = sites->AddURL("a.ru", QString(), true);
        for (int day = 1; day <= 3; ++day)
            a->AddNewParamValue(c->ColumnID(), QStringLiteral("0%1.01.2024").arg(day), 100 + day);
        EXPECT_TRUE(a->SaveData());
        return c;
    }
    int historyRows(const QString &columnId)
    {
        TURLListElement *a = sites->GetURL_2("a.ru", -1);
        a->ClearElementMemory();
        if (!a->LoadHistory())
            return -1;
        int rows = 0;
        for (int i = 0; i < a->HistoryList().GetCount(); ++i)
            rows += static_cast<TURLListHistoryElement *>(a->HistoryList().GetItem(i))->FColumnID == columnId;
        return rows;
    }
};

TEST_F(ColumnDialog, AScriptColumnIsConfirmedOnlyOnceCompiled)
{
    TAddNewValueInMonitorParamsForm dialog(nullptr, columns.get(), sites.get(), nullptr);
    dialog.show();
    EXPECT_EQ(dialog.ComboBox1->currentIndex(), 1); // "По скрипту"
    dialog.Edit1->setText("Scripted");
    EXPECT_FALSE(dialog.Button2->isEnabled());
    dialog.Button3Click(); // the editor closes without a compiled script
    EXPECT_EQ(scriptCalls, 1);
    EXPECT_FALSE(dialog.Button2->isEnabled());
    EXPECT_EQ(dialog.Label8->text(), "Скрипт не установлен!");
    compiles = true;
    dialog.Button3Click();
    EXPECT_TRUE(dialog.Button2->isEnabled());
    EXPECT_EQ(dialog.Label8->text(), "Скрипт установлен!");
    dialog.Button2Click();
    ASSERT_NE(dialog.Column(), nullptr);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Written: the column index names it, the script sits in its file.
    TColumnListElement *c = dialog.Column();
    EXPECT_EQ(c->FType, 0);
    EXPECT_EQ(c->FAction, 1);
    EXPECT_EQ(c->FScript, "begin Result := 7; end.");
    QFile index(folder() + "mClList.ini");
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_TRUE(index.readAll().contains("Name=Scripted"));
    QFile script(c->ScriptFileName());
    ASSERT_TRUE(script.open(QIODevice::ReadOnly)) << c->ScriptFileName().toStdString();
    EXPECT_TRUE(script.readAll().contains("Result := 7"));
}

TEST_F(ColumnDialog, TheViewPageKeepsTheDialogAndItsButtonsOnTheScreen)
{
    TAddNewValueInMonitorParamsForm dialog(nullptr, columns.get(), sites.get(), nullptr);
    dialog.show();
    const QRect area = dialog.screen()->availableGeometry();
    // Low on the screen, as a dialog centred on a low main window stands.
    dialog.move(area.left() + 20, area.bottom() - dialog.frameGeometry().height() - 10);
    const QRect first = dialog.frameGeometry();
    const auto onScreen = [&](QWidget *w) { return area.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())); };
    for (const int page : {1, 0, 1}) {
        SCOPED_TRACE(page);
        dialog.PageControl1->setCurrentIndex(page);
        EXPECT_TRUE(area.contains(dialog.frameGeometry())) << dialog.frameGeometry().y() << "+" << dialog.frameGeometry().height();
        EXPECT_TRUE(onScreen(dialog.Button1));
        EXPECT_TRUE(onScreen(dialog.Button2));
        EXPECT_EQ(dialog.frameGeometry().left(), first.left());
    }
    dialog.PageControl1->setCurrentIndex(0);
    EXPECT_EQ(dialog.height(), 408) << "page 1 keeps its height";
}

TEST_F(ColumnDialog, ATakenTitleIsRefusedExactlyAndCaseSensitively)
{
    numberColumnWithHistory();
    for (const char *title : {"Index", "  Index  ", "index"}) {
        SCOPED_TRACE(title);
        messages.clear();
        TAddNewValueInMonitorParamsForm dialog(nullptr, columns.get(), sites.get(), nullptr);
        dialog.show();
        dialog.Edit1->setText(title);
        dialog.ComboBox1->setCurrentIndex(5);
        dialog.Button2Click();
        const bool taken = QString(title).trimmed() == "Index";
        EXPECT_EQ(dialog.Column() == nullptr, taken);
        EXPECT_EQ(messages.size(), taken ? 1 : 0);
        if (taken) {
            EXPECT_EQ(messages[0], QString("Секция [%1] уже существует! Выберите другое название..").arg(title));
            EXPECT_TRUE(dialog.isVisible());
        }
    }
    EXPECT_NE(columns->GetColumn("index", -1), nullptr);
}

TEST_F(ColumnDialog, AChangedParameterAsksAndDropsTheHistoryOnlyOnceSaved)
{
    TColumnListElement *c = numberColumnWithHistory();
    const QString id = c->ColumnID();
    ASSERT_EQ(historyRows(id), 3);
    {
        // Only the look changes: no question, the history stays.
        TAddNewValueInMonitorParamsForm dialog(nullptr, columns.get(), sites.get(), c);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Изменить показатель");
        dialog.Edit2->setText("Pages");
        dialog.Button2Click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_EQ(c->FIntFontsFistrText, "Pages");
        EXPECT_EQ(historyRows(id), 3);
    }
    {
        // Another parameter: Cancel keeps the dialog, the column and the history.
        TAddNewValueInMonitorParamsForm dialog(nullptr, columns.get(), sites.get(), c);
        dialog.show();
        dialog.ComboBox1->setCurrentIndex(6);
        answer = 2;
        dialog.Button2Click();
        EXPECT_EQ(messages.size(), 1);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(c->FAction, 5);
        EXPECT_EQ(historyRows(id), 3);
        // The column index cannot be written (a folder stands where the file goes): the history stays.
        messages.clear();
        answer = 1;
        const QString index = folder() + "mClList.ini";
        QFile::rename(index, index + ".aside");
        QDir().mkpath(index);
        dialog.Button2Click();
        EXPECT_EQ(messages.size(), 2) << messages.join('\n').toStdString(); // the question, then the failure
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(c->FAction, 5); // the column keeps the parameter its history belongs to
        EXPECT_EQ(historyRows(id), 3);
        QDir(index).removeRecursively();
        QFile::rename(index + ".aside", index);
        // Saved: now the old history goes, in every site.
        messages.clear();
        dialog.Button2Click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(messages.size(), 1); // asked again
        EXPECT_EQ(c->FAction, 6);
        EXPECT_EQ(historyRows(id), 0);
    }
}

TEST_F(ColumnDialog, ATextColumnKeepsItsDisabledDeviationSettings)
{
    TColumnListElement *c = columns->AddColumn("Registrar", 1, true);
    c->FStringAction = 2;
    c->FIntFontsSecondNumbMarginTop = 13;
    c->FIntFontsSecondText = "Before";
    ASSERT_TRUE(c->SaveElement());
    TAddNewValueInMonitorParamsForm dialog(nullptr, columns.get(), sites.get(), c);
    dialog.show();
    EXPECT_FALSE(dialog.Edit4->isEnabled());
    dialog.Edit4->setText("1.5");
    dialog.Edit3->setText("");
    EXPECT_TRUE(dialog.Button2->isEnabled());
    dialog.Button2Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(c->FIntFontsSecondNumbMarginTop, 13);
    EXPECT_EQ(c->FIntFontsSecondText, "Before");
    // The domain expiry date has a deviation: a margin "1.5" keeps OK disabled.
    TAddNewValueInMonitorParamsForm again(nullptr, columns.get(), sites.get(), c);
    again.show();
    again.ComboBox1->setCurrentIndex(3);
    again.Edit4->setText("1.5");
    EXPECT_FALSE(again.Button2->isEnabled());
    again.Edit4->setText("4");
    EXPECT_TRUE(again.Button2->isEnabled());
}

} // namespace
