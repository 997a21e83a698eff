/*
 * Applies language and theme to the whole application and tells windows when to rebuild. The
 * constructor only subscribes to settings changes, so apply() has to be called once for the first
 * look. Later changes arrive in follow(), which compares the current identity with the one apply()
 * stored and goes on only when they differ.
 */
#include "Appearance.h"

#include "AppTheme.h"
#include "Icons.h"
#include "Lang.h"
#include "SettingsWatch.h"
#include "ViewPalette.h"
#include "ViewStyle.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QStyle>

using namespace Qt::Literals::StringLiterals;

Appearance::Appearance(QObject *parent) : QObject(parent)
{
    connect(&SettingsWatch::shared(), &SettingsWatch::groupChanged, this, &Appearance::follow);
}

QString Appearance::currentIdentity()
{
    return Langs::code(Langs::current()) + AppThemes::raw(AppThemes::current());
}

void Appearance::apply()
{
    Icons::install();
    if (!dynamic_cast<ViewStyle *>(QApplication::style()))
        QApplication::setStyle(new ViewStyle);
    QApplication::setPalette(ViewPalette::palette(AppThemes::current()));
    const Lang lang = Langs::current();
    QApplication::setLayoutDirection(lang == Lang::ar ? Qt::RightToLeft : Qt::LeftToRight);
    QLocale::setDefault(Langs::locale(lang));
    translateQt(Langs::locale(lang));
    m_identity = currentIdentity();
}

void Appearance::translateQt(const QLocale &locale)
{
    // The name is remembered even if no translation loads, so a failed load is not repeated until
    // the locale changes.
    if (locale.name() == m_qtLocale)
        return;
    m_qtLocale = locale.name();
    // Removing the old one first: the toolkit asks the newest translator first.
    if (m_qt)
        QCoreApplication::removeTranslator(m_qt.get());
    m_qt.reset();
    if (locale.language() == QLocale::English)
        return;
    auto next = std::make_unique<QTranslator>();
    if (!next->load(locale, u"qt"_s, u"_"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(next.get());
    m_qt = std::move(next);
}

void Appearance::follow(const QString &key)
{
    if (key != u"lang" && key != u"theme")
        return;
    if (currentIdentity() == m_identity)
        return;
    apply();
    // Sent after apply(), so windows that rebuild in response already find the new palette,
    // direction and identity.
    Q_EMIT rebuild();
}
