#pragma once
// The one settings store: every setting of the settings window with its current value, loaded from and
// saved to dataparam.ini in the data folder. Workers, models and windows read settings here (or from a
// snapshot taken when a run starts), never from a widget. The settings window edits the store in place;
// Cancel reloads it from the file and only OK saves it.
//
// Every plain key is listed in SettingsSchema(); code reaches a setting by its typed key
// (SettingId::ConnectData_TimeOut), a window by the name of the control that shows it ("Edit10",
// "CheckBox40"); section and key texts are for what comes from outside. Readers on any thread see
// consistent values: every access takes the store's lock.
//
// Secrets are kept protected in the file. One that cannot be opened at load (another user's key, a
// lost key file) reads as "" and keeps its stored protected text through later saves unless a new
// value is set; a save that cannot protect a secret fails and leaves the file as it was.
#include "SettingsSchema.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <mutex>

class TMemIniFile;

namespace qx {

struct TMimeTypeEntry {
    bool checked = false;
    QString type;
    bool operator==(const TMimeTypeEntry &o) const { return checked == o.checked && type == o.type; }
};

// One row of the default proxy list; the password is plain in memory and protected in the file.
struct TProxyRow {
    QString host;
    QString port;
    QString user;
    QString password;
    int type = 0; // 0 HTTP, 1 SOCKS4, 2 SOCKS5
    // A stored password that cannot be read back (the key of stored secrets cannot be read, or is
    // another installation's): its protected text, written again while `password` stays empty (the
    // row may be edited meanwhile), and why it cannot be read. Both empty otherwise.
    QString keptPassword;
    QString passwordProblem;
    // The row as the user sees it (the kept text and its cause are not compared).
    bool operator==(const TProxyRow &o) const
    {
        return host == o.host && port == o.port && user == o.user && password == o.password && type == o.type;
    }
};

// A program variable as the settings keep it (name, value, description).
struct TProgramVariable {
    QString name;
    QString value;
    QString description;
};

// The XML search API account handed to every worker that may query Yandex.
struct TxmlApiPackeg {
    QString name;
    QString login;
    QString key;
    bool use = false;
    bool abortOnError = false;
    // The XML API is chosen with a login, but its stored key cannot be read back (another user's or
    // installation's key, a key file that cannot be read): why. `use` is then false, and the checks
    // that need the API stop with this instead of going without it.
    QString keyProblem;
};

// One entry of the proxy quick-add menu.
struct TProxyMenuEntry {
    QString name;    // "pr0", "pr1", ...; "no_p" and "psh" for the fixed entries; empty for a separator
    QString caption; // never shows a password
    bool enabled = true;
    bool checked = false;
    bool separator = false;
    bool hasUser = false;
    QString data;    // host, port, user, password and type joined by "<:>"
};

// A copy of the current values, for a run that reads settings on its own thread.
class TSettingsSnapshot {
public:
    QString Value(const QString &section, const QString &key) const;
    bool Bool(const QString &section, const QString &key) const;
    // The value when it is a whole number, else `fallback`.
    int Whole(const QString &section, const QString &key, int fallback) const;

private:
    friend class TSettingsStore;
    QHash<QString, QString> m_values; // folded "section\nkey" -> text
};

class TSettingsStore {
public:
    explicit TSettingsStore(const QString &filePath);
    ~TSettingsStore();
    TSettingsStore(const TSettingsStore &) = delete;
    TSettingsStore &operator=(const TSettingsStore &) = delete;

    // The program-wide store, created at start before any window and freed after the last.
    static TSettingsStore *Instance();
    static void SetInstance(TSettingsStore *store);

    const QString &FilePath() const { return m_filePath; }
    // "" for the Russian interface, "_en" for English: the program variables' section suffix.
    void SetLanguageSuffix(const QString &suffix);

    // Plain settings -------------------------------------------------------------------------------
    QString Value(SettingId id) const;
    void SetValue(SettingId id, const QString &value);
    bool Bool(SettingId id) const;
    void SetBool(SettingId id, bool value);
    int Whole(SettingId id, int fallback) const;
    QString Value(const QString &section, const QString &key) const;
    void SetValue(const QString &section, const QString &key, const QString &value);
    bool Bool(const QString &section, const QString &key) const;
    void SetBool(const QString &section, const QString &key, bool value);
    int Whole(const QString &section, const QString &key, int fallback) const;
    // By the settings window's control name; empty / false for an unknown control.
    QString ValueOf(const QString &control) const;
    void SetValueOf(const QString &control, const QString &value);
    bool BoolOf(const QString &control) const;
    static const SettingDef *Find(const QString &section, const QString &key);
    static const SettingDef *FindControl(const QString &control);
    // Why a secret setting's stored value cannot be read back (it is then empty, and kept as stored
    // while it stays empty); empty when it can, or when a new value was given.
    QString SecretProblem(SettingId id) const;
    QString SecretProblemOf(const QString &control) const;

    // Lists ------------------------------------------------------------------------------------------
    QVector<TMimeTypeEntry> MimeTypes() const;
    void SetMimeTypes(const QVector<TMimeTypeEntry> &list);
    QVector<TProxyRow> ProxyList() const;
    void SetProxyList(const QVector<TProxyRow> &list);
    QStringList UsesList() const;
    void SetUsesList(const QStringList &list);
    // The program variables, in their list's order. The owner of the variables declares them (with
    // their built-in values) before the first load.
    QVector<TProgramVariable> Variables() const;
    void SetVariables(const QVector<TProgramVariable> &list);

    // External addresses ----------------------------------------------------------------------------
    // Every address the program fetches from has a name and a default; a saved override in the
    // section "Endpoints" replaces the default (tests point them at 127.0.0.1).
    void RegisterEndpoint(const QString &name, const QString &defaultAddress);
    QString Endpoint(const QString &name) const;
    // The registered endpoint names, in the order they were registered.
    QStringList EndpointNames() const;
    void SetEndpoint(const QString &name, const QString &address);

    // File -------------------------------------------------------------------------------------------
    // Reads the file into the current values; a missing file gives every default. Runs the one-time
    // clean-up the first time (the only write a load makes).
    void LoadAll();
    enum class SaveResult { Saved, ValueRefused, WriteFailed };
    // WriteFailed also when a secret could not be protected (the key could not be read or made).
    // Checks first, then writes every section in one atomic replacement of the file: a refused or
    // failed save leaves the file exactly as it was. ValueRefused: a whole-number setting outside its
    // range (the first in the schema's order goes to `refused`, why to `error`, naming its caption and
    // range).
    [[nodiscard]] SaveResult SaveAll(QString *error = nullptr, SettingId *refused = nullptr);

    // Accessors the other parts call ---------------------------------------------------------------
    QStringList GetMimeTypesList() const;
    QStringList GetUsesPaths(const QString &programFolder) const;
    static QString GetCurrectPath(const QString &entry, const QString &programFolder);
    void GetYandexApiKeyInfo(TxmlApiPackeg &out) const;
    QVector<TProxyMenuEntry> ProxyMenuData(const QString &currentHost) const;
    TSettingsSnapshot Snapshot() const;

    // Where the unit search list lives: projects/redactor/uses_list.inc beside dataparam.ini.
    QString UsesListPath() const;

private:
    static QString slot(const QString &section, const QString &key);
    void resetToDefaults();
    void readFrom(const TMemIniFile &ini);
    [[nodiscard]] bool writeTo(TMemIniFile &ini, QString *error) const;
    QString valueLocked(const QString &section, const QString &key) const;

    QString m_filePath;
    QString m_langSuffix;
    mutable std::recursive_mutex m_lock;
    QHash<QString, QString> m_values;
    QVector<TMimeTypeEntry> m_mimeTypes;
    QVector<TProxyRow> m_proxies;
    QStringList m_uses;
    QVector<TProgramVariable> m_variables;
    QVector<QPair<QString, QString>> m_endpointDefaults;
    QHash<QString, QString> m_endpoints;
    QString secretProblemAt(const QString &slot) const;

    // Protected texts of secret settings that could not be opened at load, and why: schema slot -> text.
    // (A proxy row keeps its own.)
    QHash<QString, QString> m_keptSecrets;
    QHash<QString, QString> m_secretProblems;
};

} // namespace qx
