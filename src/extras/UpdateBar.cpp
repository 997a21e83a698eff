/*
 * Paints the update banner and ties its presence to an UpdateChecker. offer() turns the checker's
 * current version into a banner, or null for none, and hands it to the caller's function, again at
 * each availableChanged(). "Later" goes to the checker's skip(), whose signal then comes back
 * through offer() to take the banner away, so the banner does not remove itself.
 */
#include "UpdateBar.h"

#include "L10n.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "UpdateChecker.h"
#include "ViewPalette.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

UpdateBar::UpdateBar(const QString &version, UpdateChecker &checker, QWidget *parent)
    : QWidget(parent), m_text(L(u"upd.title"_s) + u" — "_s + version)
{
    setObjectName(u"updateBar"_s);
    const QColor accent = ViewPalette::color(ThemeColors::current().accent);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(10);
    auto *icon = new QLabel(this);
    QFont font = TextStyles::font(TextStyles::Style::callout, this->font());
    font.setWeight(QFont::DemiBold);
    icon->setPixmap(TintedIcon::pixmap(u"arrow.down.circle.fill"_s, accent, QFontMetrics(font).height(),
                                       devicePixelRatioF()));
    row->addWidget(icon);
    auto *label = new QLabel(m_text, this);
    label->setObjectName(u"updateText"_s);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    row->addWidget(label);
    row->addStretch(1);
    auto *get = new QPushButton(L(u"upd.get"_s), this);
    get->setObjectName(u"updateGet"_s);
    get->setDefault(true);
    // Uses a static function, so this button works even after the checker is gone.
    connect(get, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(UpdateChecker::downloadPage()); });
    row->addWidget(get);
    auto *later = new QPushButton(L(u"upd.later"_s), this);
    later->setObjectName(u"updateLater"_s);
    // The banner does not own the checker and may outlive it, so the click goes through a guarded
    // pointer.
    QPointer<UpdateChecker> owner(&checker);
    connect(later, &QPushButton::clicked, this, [owner] {
        if (owner)
            owner->skip();
    });
    row->addWidget(later);
}

QString UpdateBar::text() const
{
    return m_text;
}

void UpdateBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The widget's own background stays unpainted outside the rounded corners.
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(path, ViewPalette::color(ThemeColors::current().accent, 0.12));
}

// `place` is copied into the connection and runs until `view` or the checker is destroyed, so
// whatever it captures must live as long as `view`.
void UpdateBar::offer(QObject *view, UpdateChecker &checker, std::function<void(QWidget *)> place)
{
    QPointer<UpdateChecker> owner(&checker);
    auto update = [owner, place] {
        if (!owner)
            return;
        const std::optional<QString> version = owner->available();
        // The banner is made without a parent: `place` takes it over and has to give it an owner.
        place(version ? new UpdateBar(*version, *owner) : nullptr);
    };
    // A version found before this view existed would raise no further signal, so the present state
    // is delivered right away.
    update();
    QObject::connect(&checker, &UpdateChecker::availableChanged, view, update);
}
