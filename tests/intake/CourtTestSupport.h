#pragma once

// What the intake controller's tests share: the user's answers to the panels and the alert (and a record of
// what was handed to other applications), the small HTTP server of tests/support, and court acts as text.

#include "CourtDialogs.h"
#include "LocalHttpServer.h"
#include "TaskStore.h"
#include "Toasts.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QStringList>
#include <QUrl>

// The user's answers, given in advance, and what the controller asked and handed over.
class ScriptedDialogs : public CourtDialogs
{
public:
    struct FilesAsked
    {
        QString message;
        QStringList patterns;
        bool multiple = false;
    };
    struct SaveAsked
    {
        QString proposedName;
        QString filter;
        QString message;
    };
    struct ConfirmAsked
    {
        QString message;
        QString informative;
        QString accept;
        QString cancel;
    };

    // Answers, used front first; none left means cancel.
    QList<QStringList> files;
    QStringList saveLocations;
    QList<bool> confirmations;

    QList<FilesAsked> filesAsked;
    QList<SaveAsked> saveAsked;
    QList<ConfirmAsked> confirmAsked;
    QList<QUrl> opened;
    QStringList revealed;

    QStringList chooseFiles(const QString &message, const QStringList &patterns, bool multiple) override
    {
        filesAsked.append({message, patterns, multiple});
        return files.isEmpty() ? QStringList() : files.takeFirst();
    }
    QString chooseSaveLocation(const QString &proposedName, const QString &filter,
                               const QString &message) override
    {
        saveAsked.append({proposedName, filter, message});
        return saveLocations.isEmpty() ? QString() : saveLocations.takeFirst();
    }
    bool confirm(const QString &message, const QString &informative, const QString &accept,
                 const QString &cancel) override
    {
        confirmAsked.append({message, informative, accept, cancel});
        return !confirmations.isEmpty() && confirmations.takeFirst();
    }
    bool openExternally(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    void reveal(const QString &path) override { revealed.append(path); }
};

// Lets queued toasts (the shared store's first daily backup among them) arrive, then clears the toast.
inline void clearToast()
{
    Toasts &toasts = Toasts::shared();
    QCoreApplication::processEvents();
    toasts.expire(toasts.message());
}

namespace CourtActs {

// A ruling that sets a first hearing in case А40-215566/2023.
inline QString ruling()
{
    return QStringLiteral(
        "Арбитражный суд города Кедровска\n"
        "ОПРЕДЕЛЕНИЕ\n"
        "о назначении дела к судебному разбирательству\n"
        "г. Кедровск Дело № А40-215566/2023\n"
        "05 февраля 2026 г.\n"
        "Арбитражный суд города Кедровска в составе судьи Тихоновой Е.Л., рассмотрев в предварительном "
        "судебном заседании дело по иску АО «Кедровская энергосбытовая компания» к ООО «Управляющая компания "
        "«Лесной квартал» о взыскании 3 412 118 руб. 40 коп.,\n"
        "ОПРЕДЕЛИЛ:\n"
        "Назначить дело к судебному разбирательству в заседании арбитражного суда первой инстанции на "
        "11.03.2026 в 12 час. 45 мин. в помещении суда, зал 7017.\n"
        "Судья Е.Л. Тихонова\n");
}

// The same case moved to a later hearing.
inline QString postponement()
{
    return QStringLiteral(
        "Арбитражный суд города Кедровска\n"
        "ОПРЕДЕЛЕНИЕ\n"
        "об отложении судебного разбирательства\n"
        "г. Кедровск Дело № А40-215566/2023\n"
        "11 марта 2026 года\n"
        "Арбитражный суд города Кедровска в составе судьи Тихоновой Е.Л., рассмотрев в открытом судебном "
        "заседании дело по иску АО «Кедровская энергосбытовая компания» к ООО «Управляющая компания «Лесной "
        "квартал» о взыскании 3 412 118 руб. 40 коп.,\n"
        "ОПРЕДЕЛИЛ:\n"
        "Отложить судебное разбирательство на 20 апреля 2026 года в 10 час. 30 мин. в помещении суда, зал № "
        "305.\n"
        "Судья Е.Л. Тихонова\n");
}

} // namespace CourtActs
