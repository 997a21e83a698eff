#include "Appearance.h"

#include "AppTheme.h"
#include "Icons.h"
#include "Lang.h"
#include "SettingsWatch.h"
#include "ViewPalette.h"
#include "ViewStyle.h"

#include <QApplication>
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
    m_identity = currentIdentity();
}

void Appearance::follow(const QString &key)
{
    if (key != u"lang" && key != u"theme")
        return;
    if (currentIdentity() == m_identity)
        return;
    apply();
    Q_EMIT rebuild();
}
