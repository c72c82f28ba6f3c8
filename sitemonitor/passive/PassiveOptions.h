#pragma once
// The passive run's options: "monitor.ini" in the data root, written by the companion program. Only the
// day of the last complete run (LActionData) is written back by this program.
//
//   [Monitor]          ShowTopMost, AutoExitOnContinue (0/1), LActionData ("dd.MM.yyyy")
//   [Monitor\chMprt]   Enabled, UseAllUrlList, UseAllParamsList (0/1)
//
// A missing file or value keeps the default; a value that does not read (a text in a Boolean, a date
// that is no "dd.MM.yyyy") counts as missing.
#include <QDate>
#include <QString>

namespace qx {

struct PassiveOptions {
    bool ShowTopMost = false;
    bool AutoExitOnContinue = false;
    bool Enabled = true;
    bool UseAllUrlList = true;
    bool UseAllParamsList = true;
    QDate LActionData; // invalid: no complete run yet
};

// Where the options come from and where the day goes.
class PassiveOptionStore {
public:
    virtual ~PassiveOptionStore() = default;
    virtual PassiveOptions Read() = 0;
    // Writes the day of a complete run; false with the reason when it could not be written.
    virtual bool WriteLastRun(const QDate &day, QString *error) = 0;
};

// The options file. Every other key of the file stays as it was; a file that exists but cannot be read
// is never rewritten.
class MonitorIniStore : public PassiveOptionStore {
public:
    // `fileName` empty: "monitor.ini" in the data root.
    explicit MonitorIniStore(QString fileName = QString());
    PassiveOptions Read() override;
    bool WriteLastRun(const QDate &day, QString *error) override;
    const QString &FileName() const { return m_fileName; }

private:
    QString m_fileName;
};

} // namespace qx
