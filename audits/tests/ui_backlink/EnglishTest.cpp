// With English chosen, the checker, its run window and its dialogs show no Russian text.
#include "audits/ui/backlink/BackLinkDialogs.h"
#include "audits/ui/backlink/CheckLinkSetOnURLForm.h"
#include "shell/tests/ui/LanguageFixture.h"

#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeView>

using namespace qx;

namespace {

// Searches at every depth below the window and leaves out separators. An action without a tooltip
// of its own gives its text again, so a caption may come twice, which does not matter to a search
// for Russian.
QStringList actionTexts(QWidget *window)
{
    QStringList out;
    for (QAction *a : window->findChildren<QAction *>())
        if (!a->isSeparator())
            out << a->text() << a->toolTip();
    for (QMenu *m : window->findChildren<QMenu *>())
        out << m->title();
    return out;
}

} // namespace

TEST(BackLinkWindowEnglish, EveryWindowShowsEnglish)
{
    // Comes before the windows are made, so that captions set in their constructors are already
    // English.
    test::Language english(1);
    QTemporaryDir dir;
    TCheckLinkSetOnURLForm form(nullptr, dir.path() + "/b/", dir.path() + "/l/");
    QStringList texts = test::WidgetCaptions(&form) + actionTexts(&form);
    // Column captions are asked of the model, one for each column.
    for (int c = 0; c < qx::BackLinkPageModel::kColumns; ++c)
        texts << form.Model().headerData(c, Qt::Horizontal).toString();
    texts << form.PanelTexts();
    // Comparing with an empty list makes a failure print the texts still in Russian.
    EXPECT_EQ(test::RussianOf(texts), QStringList());

    TSetRuleOfCheckURLLinkForm rule;
    TAddNewPagesInCheckBackSetLinkForm add(nullptr, dir.path() + "/l/");
    TChangeRuleOfFindBackLinkSetForm change({});
    TSetStringValueForm prompt;
    TSavePagesListOnCheckLinkBackForm save;
    for (QWidget *w : std::initializer_list<QWidget *>{&rule, &add, &change, &prompt, &save})
        EXPECT_EQ(test::RussianOf(test::WidgetCaptions(w) + actionTexts(w)), QStringList()) << w->objectName().toStdString();
}
