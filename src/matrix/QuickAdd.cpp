/*
 * Turns a line typed into a card into a task. Return in the field calls submit(), which trims the
 * text, picks a due date by quadrant, hands the new task to the store and clears the field. The
 * store is held by a guarded pointer, so submit() does nothing once the store is gone.
 */
#include "QuickAdd.h"

#include "Clock.h"
#include "L10n.h"
#include "TaskStore.h"
#include "TintedIcon.h"
#include "ViewPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Only spaces and tabs: a line break is part of the title.
QString trimSpacesAndTabs(const QString &text)
{
    // Narrows the range [begin, end) from both sides: " a b " gives 1 and 4, hence "a b". For
    // blank text the first loop reaches end, the second does not run and the result is empty.
    qsizetype begin = 0, end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QuickAdd::QuickAdd(TaskStore *store, Quadrant quadrant, QWidget *parent)
    : QWidget(parent), m_store(store), m_quadrant(quadrant), m_icon(new QLabel(this)),
      m_field(new QLineEdit(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    // Sized from the text height, so that the icon keeps pace with the font.
    const int iconSize = QFontMetrics(font()).height() + 2;
    m_icon->setPixmap(TintedIcon::pixmap(QStringLiteral("plus.circle"), ViewPalette::tint(quadrant), iconSize,
                                         devicePixelRatioF()));
    m_icon->setFixedSize(iconSize, iconSize);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);

    m_field->setPlaceholderText(L(QStringLiteral("newTask")));
    m_field->setFrame(false);
    // Plain: no box of its own on the card.
    QPalette pal = m_field->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(pal);
    m_field->setAutoFillBackground(false);
    // A task row dropped here belongs to the card, not in the text.
    m_field->setAcceptDrops(false);
    m_field->setObjectName(QStringLiteral("quickAddField"));
    m_field->setAccessibleName(L(QStringLiteral("newTask")));
    row->addWidget(m_field, 1);
    connect(m_field, &QLineEdit::returnPressed, this, &QuickAdd::submit);
}

bool QuickAdd::submit()
{
    const QString title = trimSpacesAndTabs(m_field->text());
    // Returns before the field is cleared, so the typed text is not lost when nothing was added.
    if (title.isEmpty() || !m_store)
        return false;
    const std::optional<QDateTime> due =
        m_quadrant == Quadrant::doNow ? std::optional<QDateTime>(Clock::now()) : std::nullopt;
    m_store->add(MatrixTask::create(title, m_quadrant, due));
    m_field->clear();
    return true;
}
