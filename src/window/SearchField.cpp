/*
 * Joins a magnifier label, a frameless line edit and a clear button in one row and passes edits on
 * as the field's own textChanged signal. The line edit holds the text, so text() and setText() go
 * straight to it and no copy is kept. Colours and icon pixmaps are taken from the theme once, in
 * the constructor.
 */
#include "SearchField.h"

#include "ThemeColors.h"
#include "TintedIcon.h"
#include "ViewPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

SearchField::SearchField(QWidget *parent)
    : ChipCapsule(parent), m_icon(new QLabel(this)), m_edit(new QLineEdit(this)),
      m_clear(new QToolButton(this))
{
    const ThemeColors &t = ThemeColors::current();
    const QColor muted = ViewPalette::color(t.secondaryInk);
    // As wide as designed where there is room; on a small screen it gives way to the section tabs.
    setFixedHeight(38);
    setMinimumWidth(narrowestWidth);
    // With the Maximum policy the width from sizeHint() is an upper limit: the field may shrink
    // from 320 down to 130 pixels but does not grow past 320.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(8);
    row->addWidget(m_icon);
    row->addWidget(m_edit, 1);
    row->addWidget(m_clear);

    const int glyph = QFontMetrics(font()).height();
    m_icon->setPixmap(TintedIcon::pixmap(u"magnifyingglass"_s, muted, glyph, devicePixelRatioF()));
    m_edit->setFrame(false);
    QPalette p = m_edit->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, ViewPalette::color(t.primaryInk));
    p.setColor(QPalette::PlaceholderText, muted);
    m_edit->setPalette(p);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);

    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::ArrowCursor);
    m_clear->setIcon(QIcon(TintedIcon::pixmap(u"xmark.circle.fill"_s, muted, glyph, devicePixelRatioF())));
    m_clear->setIconSize(QSize(glyph, glyph));
    // Without focus of its own the button leaves the cursor in the text field, so typing can go on
    // right after a clear.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setVisible(false);
    connect(m_clear, &QToolButton::clicked, m_edit, &QLineEdit::clear);
    // QLineEdit emits this for typing, for setText() and for clear() alike, so the button's
    // visibility follows the text whichever way it changed.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        Q_EMIT textChanged(text);
    });
}

QString SearchField::text() const
{
    return m_edit->text();
}

void SearchField::setText(const QString &text)
{
    m_edit->setText(text);
}

QSize SearchField::sizeHint() const
{
    return {designedWidth, 38};
}

void SearchField::setPlaceholder(const QString &text)
{
    m_edit->setPlaceholderText(text);
    m_edit->setToolTip(text); // the whole hint where a narrow field shortens it
}

QString SearchField::placeholder() const
{
    return m_edit->placeholderText();
}
