#pragma once

#include <QObject>
#include <QString>

// The look every window shares: the Fusion style painted with the theme's palette, the reading direction and
// the date locale of the interface language. When the shared "lang" or "theme" setting changes, from this
// process or another, it applies the new look and asks every window to build its content anew.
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

Q_SIGNALS:
    // The language or the theme changed: rebuild every window's content.
    void rebuild();

private:
    void follow(const QString &key);

    QString m_identity;
};
