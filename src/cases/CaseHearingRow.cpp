/*
 * Builds a one-line editor for a hearing and keeps a working copy of it in m_hearing. The
 * constructor lays out the fields, fills them through display() and then connects them. Each edit
 * by the user goes first into m_hearing and then out, whole, through report(). Values coming from
 * outside take the other path, setHearing() to display(), which holds back the fields' signals so
 * that they do not return as edits.
 */
#include "CaseHearingRow.h"

#include "CaseWorkingCopy.h"
#include "ElidedLabel.h"
#include "L10n.h"
#include "Lang.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "ViewPalette.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QWheelEvent>

using namespace Qt::Literals::StringLiterals;

CaseHearingRow::CaseHearingRow(const Hearing &h, QWidget *parent)
    : QWidget(parent), m_hearing(h), m_date(new QDateTimeEdit(this)),
      m_hasTime(new QCheckBox(L(u"rv.hasTime"_s), this)), m_room(new QLineEdit(this)),
      m_postponed(new QCheckBox(L(u"postponed"_s), this)), m_kind(new ElidedLabel({}, this)),
      m_remove(new QToolButton(this)), m_dim(new QGraphicsOpacityEffect(this))
{
    setObjectName(u"hearingRow"_s);
    const ThemeColors &t = ThemeColors::current();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    // Must come before display(), which builds the picker's format from this locale.
    m_date->setLocale(Langs::locale(Langs::current()));
    // UTC has no daylight-saving gaps, so the picker accepts every time of day. The conversion to
    // and from the hearing's date is left to CaseWorkingCopy.
    m_date->setTimeSpec(Qt::UTC);
    m_date->setCalendarPopup(true);
    m_date->setAccessibleName(L(u"when"_s));
    m_date->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_room->setPlaceholderText(L(u"room"_s));
    m_room->setFixedWidth(70);
    m_kind->setFont(TextStyles::font(TextStyles::Style::caption, font()));
    m_kind->setTextFormat(Qt::PlainText);
    QPalette muted = m_kind->palette();
    muted.setColor(QPalette::WindowText, ViewPalette::color(t.secondaryInk));
    m_kind->setPalette(muted);
    // Ignored together with the stretch of 1 gives the kind whatever width is left, so a long text
    // cannot widen the row.
    m_kind->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_remove->setAutoRaise(true);
    m_remove->setIcon(
        QIcon(TintedIcon::pixmap(u"trash"_s, ViewPalette::color(t.secondaryInk), 16, devicePixelRatioF())));
    m_remove->setToolTip(L(u"delete"_s));
    m_remove->setAccessibleName(L(u"delete"_s));

    row->addWidget(m_date);
    row->addWidget(m_hasTime);
    row->addWidget(m_room);
    row->addWidget(m_postponed);
    row->addWidget(m_kind, 1);
    row->addWidget(m_remove);
    setGraphicsEffect(m_dim);
    // Unlike the default policy of a date picker, this one gives no focus on a wheel turn;
    // otherwise the focus test in eventFilter() would let scrolling through.
    m_date->setFocusPolicy(Qt::StrongFocus);
    m_date->installEventFilter(this);

    display(h);

    connect(m_date, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &wall) {
        m_hearing = CaseWorkingCopy::withWallClock(m_hearing, wall);
        report();
    });
    connect(m_hasTime, &QCheckBox::toggled, this, [this](bool on) {
        m_hearing.hasTime = on;
        // Keeps the change of format from arriving as a date edit as well; the toggle is reported
        // once, below.
        const QSignalBlocker quiet(m_date);
        m_date->setDisplayFormat(pickerFormat(m_date->locale(), on));
        report();
    });
    connect(m_room, &QLineEdit::textEdited, this, [this](const QString &room) {
        m_hearing.room = room;
        report();
    });
    connect(m_postponed, &QCheckBox::toggled, this, [this](bool on) {
        m_hearing.postponed = on;
        m_dim->setOpacity(opacity());
        report();
    });
    connect(m_remove, &QToolButton::clicked, this, [this] { Q_EMIT removeRequested(m_hearing.id); });
}

QString CaseHearingRow::pickerFormat(const QLocale &locale, bool withTime)
{
    QString date = locale.dateFormat(QLocale::ShortFormat);
    // "M/d/yy" becomes "M/d/yyyy". Without the test, a format that already has four would end up
    // with eight.
    if (!date.contains(u"yyyy"_s))
        date.replace(u"yy"_s, u"yyyy"_s);
    return withTime ? date + u' ' + locale.timeFormat(QLocale::ShortFormat) : date;
}

void CaseHearingRow::setHearing(const Hearing &h)
{
    display(h);
}

void CaseHearingRow::display(const Hearing &h)
{
    // Comes first because opacity(), called at the end, reads m_hearing.
    m_hearing = h;
    const QSignalBlocker a(m_date), b(m_hasTime), c(m_room), d(m_postponed);
    m_date->setDisplayFormat(pickerFormat(m_date->locale(), h.hasTime));
    m_date->setDateTime(CaseWorkingCopy::toWallClock(h.date));
    m_hasTime->setChecked(h.hasTime);
    // setText() moves the cursor to the end and drops the undo history, so an unchanged room is
    // left alone.
    if (m_room->text() != h.room)
        m_room->setText(h.room);
    m_postponed->setChecked(h.postponed);
    m_kind->setFullText(h.kind);
    m_dim->setOpacity(opacity());
}

bool CaseHearingRow::eventFilter(QObject *watched, QEvent *event)
{
    // Scrolling the card over a picker must not move a hearing: the wheel goes to the list unless the
    // picker has the focus.
    if (watched == m_date && event->type() == QEvent::Wheel && !m_date->hasFocus()) {
        // An ignored wheel event travels on to the parent widget, while returning true keeps the
        // picker from acting on it.
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

qreal CaseHearingRow::opacity() const
{
    return m_hearing.postponed ? 0.6 : 1.0;
}

void CaseHearingRow::report()
{
    Q_EMIT edited(m_hearing);
}
