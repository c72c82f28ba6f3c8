#pragma once
// A data folder with a settings store, a loopback site, and views that record what the keyword
// generator's workers hand their window.
#include "foundation/core/AtomicFile.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadObject.h"
#include "settings/SettingsStore.h"
#include "texttools/keygen/KeyGenOptions.h"
#include "texttools/keygen/KeyGenWorkers.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class RecordingViews : public qx::KeyGenLoaderView, public qx::KeyGenGeneratorView {
public:
    QString address, text, result;
    qx::KeyGenSettings settings;
    QStringList statuses, results, errors;
    QList<int> percents;
    bool finished = false;

    QString LoaderStarts(TContSourceLoader *) override { return address; }
    void LoaderProgress(int64_t, int percent) override { percents << percent; }
    void LoaderText(const QString &t) override { text = t; }
    void LoaderFinished(const QString &error) override
    {
        if (!error.isEmpty())
            errors << error;
        finished = true;
    }
    qx::KeyGenSettings GeneratorStarts(TKeyWordsGenerator *) override { return settings; }
    void GeneratorStatus(const QString &status) override { statuses << status; }
    void GeneratorResult(const QString &r) override { results << r; }
    void GeneratorFinished(const QStringList &e) override
    {
        errors << e;
        finished = true;
    }
};

class KeyGenFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        qputenv("QUORVEX_HOME", m_tmp.path().toUtf8());
        ASSERT_TRUE(QDir().mkpath(m_tmp.path() + "/projects/list"));
        ASSERT_TRUE(QDir().mkpath(m_tmp.path() + "/projects/content_analiz"));
        m_store = std::make_unique<qx::TSettingsStore>(m_tmp.path() + "/dataparam.ini");
        qx::TSettingsStore::SetInstance(m_store.get());
    }
    void TearDown() override
    {
        EXPECT_EQ(qx::LiveWorkers(), 0);
        qx::TSettingsStore::SetInstance(nullptr);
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
    // Runs `script` over `text` with `options`; the views record the outcome.
    void generate(RecordingViews &views, const QString &script, const QString &text,
                  const qx::KeyGenOptions &options = {})
    {
        views.settings = qx::MakeKeyGenSettings(text, options, script);
        auto generator = qx::MakeWorker<TKeyWordsGenerator>(&views, QStringList(), m_tmp.path());
        generator->ProcessAction();
        ASSERT_TRUE(qx::test::WaitFor([&] { return views.finished; }));
    }

    QTemporaryDir m_tmp;
    std::unique_ptr<qx::TSettingsStore> m_store;
};
