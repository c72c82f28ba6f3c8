/*
 * Test double and helper for the two keyword workers. A worker pulls its input from the recording
 * views when it starts, then pushes progress, text, statuses, results and errors into plain
 * members that a test compares afterwards. The address or the settings must therefore be stored
 * before ProcessAction, and the records read after the wait for finished.
 */
#pragma once
// A data folder with a settings store, a loopback site, and views that record what the keyword
// generator's workers hand their window.
#include "foundation/core/AtomicFile.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadObject.h"
#include "settings/SettingsStore.h"
#include "texttools/keygen/KeyGenOptions.h"
#include "texttools/keygen/KeyGenWorkers.h"
#include "texttools/tests/TextDataRoot.h"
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
        // An empty error means success and is not recorded, so the size of errors counts real
        // failures.
        if (!error.isEmpty())
            errors << error;
        finished = true;
    }
    qx::KeyGenSettings GeneratorStarts(TKeyWordsGenerator *) override { return settings; }
    void GeneratorStatus(const QString &status) override { statuses << status; }
    void GeneratorResult(const QString &r) override { results << r; }
    void GeneratorFinished(const QStringList &e) override
    {
        // Appends the entries one by one, before finished is set, so a waiter that sees the flag
        // finds the errors already there.
        errors << e;
        finished = true;
    }
};

class KeyGenFixture : public TextDataRoot {
protected:
    // Runs `script` over `text` with `options`; the views record the outcome.
    void generate(RecordingViews &views, const QString &script, const QString &text,
                  const qx::KeyGenOptions &options = {})
    {
        views.settings = qx::MakeKeyGenSettings(text, options, script);
        auto generator = qx::MakeWorker<TKeyWordsGenerator>(&views, QStringList(), m_tmp.path());
        generator->ProcessAction();
        // On a timeout this leaves generate() only; the calling test goes on with incomplete
        // records.
        ASSERT_TRUE(qx::test::WaitFor([&] { return views.finished; }));
    }
};
