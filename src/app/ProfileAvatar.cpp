/*
 * Paints a disc in the profile's colour with a white symbol in its middle, one symbol for the
 * local profile and another for the rest.
 */
#include "ProfileAvatar.h"

#include "ProfileColor.h"
#include "TintedIcon.h"
#include "ViewPalette.h"
#include "Workspace.h"

#include <QPainter>

using namespace Qt::Literals::StringLiterals;

// The colour is looked up once, so a changed profile list needs a new widget.
ProfileAvatar::ProfileAvatar(const QString &id, const QList<SavedProfile> &profiles, int size,
                             QWidget *parent)
    : QWidget(parent), m_id(id), m_color(ProfileColor::of(id, profiles)), m_size(size)
{
    setObjectName(u"profileAvatar"_s);
    setFixedSize(size, size);
    // Clicks pass through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString ProfileAvatar::symbol() const
{
    return m_id == Workspace::localID ? u"internaldrive"_s : u"cloud"_s;
}

void ProfileAvatar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ViewPalette::color(m_color));
    p.drawEllipse(QRectF(rect()));
    const int glyph = qRound(m_size * 0.5);
    const QPixmap icon = TintedIcon::pixmap(symbol(), Qt::white, glyph, devicePixelRatioF());
    // A pixmap's size is in device pixels: 32 at ratio 2 draws as 16, which in a 32-wide avatar
    // starts at 8.
    const QSizeF drawn = QSizeF(icon.size()) / icon.devicePixelRatio();
    p.drawPixmap(QPointF((m_size - drawn.width()) / 2, (m_size - drawn.height()) / 2), icon);
}
