#pragma once

#include "CaseFileEncoder.h"
#include "CourtCase.h"
#include "DBMode.h"
#include "UpcomingHearing.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

// The case list of one workspace (the local database or one online profile), kept in its file in the storage
// root. Every change of the list is written at once, asks the widgets to reload and is reported through the
// change callback (the sync engine's), except while the store loads or replaces its list quietly.
//
// Main thread only. The statics (allFiles, legacyMode, write, allUpcoming, loadFile) touch only files and
// settings and may run on any thread.
class CaseStore : public QObject
{
    Q_OBJECT
public:
    using ChangeCallback = std::function<void(const QList<CourtCase> &before, const QList<CourtCase> &after)>;
    using Provider = std::function<QList<CourtCase>()>;
    using Replacer = std::function<void(const QList<CourtCase> &)>;

    // Loads `file` from the storage root; saves nothing.
    explicit CaseStore(const QString &file, QObject *parent = nullptr);

    const QList<CourtCase> &cases() const { return m_cases; }
    // Saves and reports the change unless the store is loading.
    void setCases(QList<CourtCase> cases);
    bool isLoading() const { return m_loading; }
    QString file() const { return m_file; }
    QString filePath() const;

    void setOnChange(ChangeCallback callback) { m_onChange = std::move(callback); }
    bool hasOnChange() const { return bool(m_onChange); }

    // Writes the list (atomically; a failure keeps the old file and is reported to UnsavedChanges, so the
    // next change or the quit tries again) and asks the widgets to reload, always. False when it could not
    // write.
    bool save();
    // The reason of the last failed save, or empty when the last save worked.
    QString saveError() const { return m_saveError; }
    // Puts a list from the server in place: written once, not reported to the change callback.
    void replaceQuietly(QList<CourtCase> cases);

    // Stamps the case and replaces the first case with its id in place, or appends it.
    void upsert(CourtCase c);
    // Removes every case with this id, then moves the stored act files of the first one to the trash unless
    // another case names them.
    void remove(const QUuid &id);
    void toggleArchive(const QUuid &id);

    QList<UpcomingHearing> upcoming(qsizetype limit) const;
    // The hearings table as ";"-separated text; returns false (with the reason) when the file cannot be
    // written.
    bool exportCSV(const QString &path, QString *error = nullptr) const;
    QByteArray csvData() const;

    // The case files of every profile, shared with the widget host ("caseFiles").
    static QStringList allFiles();
    static void setAllFiles(const QStringList &files);
    static DBMode legacyMode();

    // Hooks to the local database's store, installed by the workspace manager. Main thread only.
    static void setLocalProvider(Provider provider);
    static void setLocalReplacer(Replacer replacer);
    static const Provider &localProvider();
    static const Replacer &localReplacer();

    // Writes a case list to a file of the storage root without any store (restore without a local store).
    static bool write(const QList<CourtCase> &cases, const QString &file);
    // The cases of a file of the storage root; missing or undecodable gives none.
    static QList<CourtCase> loadFile(const QString &file);
    // The next hearings across every file of allFiles(); reads the files afresh on each call.
    static QList<UpcomingHearing> allUpcoming(qsizetype limit);
    static QList<UpcomingHearing> upcomingOf(const QList<CourtCase> &cases, qsizetype limit);

Q_SIGNALS:
    void casesChanged();

private:
    void assign(QList<CourtCase> cases);

    QList<CourtCase> m_cases;
    bool m_loading = false;
    ChangeCallback m_onChange;
    QString m_file;
    CaseFileEncoder m_encoder;
    // The file was there but could not be read or decoded: keep it aside before the first save.
    bool m_keepAside = false;
    QString m_saveError;
};
