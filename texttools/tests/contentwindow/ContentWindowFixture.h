#pragma once
// A data folder with a settings store, a loopback site serving the pages of a content analysis, and
// the text windows' questions recorded and answered.
#include "foundation/core/DataFolder.h"
#include "texttools/tests/TextDataRoot.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadObject.h"
#include "settings/SettingsStore.h"
#include "texttools/ui/content/ContentAnalizForm.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A page whose title, keywords, h1 and body share words; "слон" occurs three times in the body text.
inline const QByteArray kElephantPage =
    "<html><head><title>Купить слона</title><meta name=\"keywords\" content=\"слон, игрушка\"></head>"
    "<body><h1>Слон</h1><p>Слон слон большой и серый, купить можно здесь</p></body></html>";

class ContentWindowFixture : public TextDataRoot {
protected:
    void SetUp() override
    {
        TextDataRoot::SetUp();
        m_site.routeBody("/", "text/html; charset=utf-8", kElephantPage);
        qx::TextWindowHooks() = {
            [this](QWidget *, const QString &text) { m_messages << text; },
            [this](QWidget *, const QString &caption, const QString &text) {
                m_questions << caption + "|" + text;
                return m_answer;
            },
            [this](QWidget *, const QString &, const QString &) { return m_openFile; }};
    }
    void TearDown() override
    {
        m_window.reset();
        qx::TextWindowHooks() = {};
        TextDataRoot::TearDown();
    }
    TContentAnalizForm *open()
    {
        m_window = std::make_unique<TContentAnalizForm>();
        m_window->resize(900, 700);
        m_window->show();
        return m_window.get();
    }
    // Types `url` and starts.
    void start(const QString &url)
    {
        m_window->URLBox->setEditText(url);
        m_window->SpeedButton1->click();
    }
    // Starts and waits until the run has ended and its worker is gone.
    void analyse(const QString &url)
    {
        start(url);
        ASSERT_TRUE(qx::test::WaitFor([&] { return !m_window->Worker() && qx::LiveWorkers() == 0; }));
    }

    qx::TFakeHttpService m_site;
    std::unique_ptr<TContentAnalizForm> m_window;
    QStringList m_messages;
    QStringList m_questions;
    bool m_answer = true;
    QString m_openFile;
};
