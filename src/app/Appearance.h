#pragma once

#include <QObject>
#include <QString>
#include <QTranslator>
#include <memory>

// The look every window shares: the Fusion style painted with the theme's palette, the reading direction, the
// date locale of the interface language and the toolkit's own texts (file dialogs, standard buttons, context
// menus) in that language where the system has them. When the shared "lang" or "theme" setting changes, from
// this process or another, it applies the new look and asks every window to build its content anew.
class Appearance : public QObject
{
    Q_OBJECT
public:
    explicit Appearance(QObject *parent = nullptr);

    // Sets style, palette, direction and locale from the current settings.
    void apply();
    // The language and theme the content was last built for, their raw values run together ("ruivory").
    QString identity() const { return m_identity; }
    static QString currentIdentity();
    // The toolkit's translation in use; none for English and for languages the system has none for.
    const QTranslator *qtTranslator() const { return m_qt.get(); }

Q_SIGNALS:
    // The language or the theme changed: rebuild every window's content.
    void rebuild();

private:
    void follow(const QString &key);

    void translateQt(const QLocale &locale);

    QString m_identity;
    std::unique_ptr<QTranslator> m_qt;
    QString m_qtLocale;
};
