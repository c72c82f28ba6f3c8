#pragma once
// A data folder with a settings store, a loopback site serving the pages of a content analysis, and
// the text windows' questions recorded and answered.
#include "foundation/core/DataFolder.h"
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

class ContentWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        qputenv("QUORVEX_HOME", m_tmp.path().toUtf8());
        ASSERT_TRUE(QDir().mkpath(m_tmp.path() + "/projects/list"));
        ASSERT_TRUE(QDir().mkpath(m_tmp.path() + "/projects/content_analiz"));
        m_store = std::make_unique<qx::TSettingsStore>(m_tmp.path() + "/dataparam.ini");
        qx::TSettingsStore::SetInstance(m_store.get());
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
        EXPECT_EQ(qx::LiveWorkers(), 0);
        qx::TextWindowHooks() = {};
        qx::TSettingsStore::SetInstance(nullptr);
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
    QString path(const QString &relative) const { return m_tmp.path() + "/" + relative; }
    void write(const QString &relative, const QByteArray &bytes)
    {
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString &relative) const
    {
        QFile f(path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_tmp;
    std::unique_ptr<qx::TSettingsStore> m_store;
    qx::TFakeHttpService m_site;
    std::unique_ptr<TContentAnalizForm> m_window;
    QStringList m_messages;
    QStringList m_questions;
    bool m_answer = true;
    QString m_openFile;
};
