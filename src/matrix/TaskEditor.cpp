#include "TaskEditor.h"

#include "Clock.h"
#include "L10n.h"
#include "Lang.h"
#include "TaskStore.h"
#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtMath>

namespace {

// The picker edits wall-clock time in the user's zone; it holds that time as if it were UTC so that neither
// the system zone nor a daylight-saving gap moves what the user typed.
QDateTime toPicker(const QDateTime &instant)
{
    const QDateTime local = instant.toTimeZone(Clock::timeZone());
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

QDateTime fromPicker(const QDateTime &wall)
{
    return QDateTime(wall.date(), wall.time(), Clock::timeZone());
}

} // namespace

TaskEditor::TaskEditor(TaskStore *store, const MatrixTask &task, QWidget *parent)
    : QDialog(parent), m_store(store), m_task(task), m_title(new QLineEdit(this)),
      m_quadrant(new QComboBox(this)), m_hasDue(new QCheckBox(this)), m_whenLabel(nullptr),
      m_when(new QDateTimeEdit(this)), m_notes(new QPlainTextEdit(this)),
      m_delete(new QPushButton(L(QStringLiteral("delete")), this)),
      m_cancel(new QPushButton(L(QStringLiteral("cancel")), this)),
      m_save(new QPushButton(L(QStringLiteral("save")), this))
{
    setObjectName(QStringLiteral("taskEditor"));
    setWindowTitle(L(QStringLiteral("task")));
    // Light or dark with the theme, whatever the desktop uses.
    setPalette(ViewPalette::palette());
    setFixedWidth(440);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    column->addLayout(form);

    m_title->setText(task.title);
    form->addRow(L(QStringLiteral("task")), m_title);

    for (Quadrant q : Quadrants::all())
        m_quadrant->addItem(L(Quadrants::titleKey(q)), Quadrants::number(q));
    m_quadrant->setCurrentIndex(Quadrants::number(task.quadrant) - 1);
    form->addRow(L(QStringLiteral("quadrant")), m_quadrant);

    m_hasDue->setAccessibleName(L(QStringLiteral("due")));
    form->addRow(L(QStringLiteral("due")), m_hasDue);

    const QLocale locale = Langs::locale(Langs::current());
    m_when->setLocale(locale);
    m_when->setTimeSpec(Qt::UTC);
    m_when->setDisplayFormat(pickerFormat(locale));
    m_when->setCalendarPopup(true);
    m_when->setAccessibleName(L(QStringLiteral("when")));
    form->addRow(L(QStringLiteral("when")), m_when);
    m_whenLabel = qobject_cast<QLabel *>(form->labelForField(m_when));

    m_notes->setPlainText(task.notes);
    m_notes->setTabChangesFocus(true);
    m_notes->setAccessibleName(L(QStringLiteral("notes")));
    form->addRow(L(QStringLiteral("notes")), m_notes);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    QPalette danger = m_delete->palette();
    danger.setColor(QPalette::ButtonText, ViewPalette::tint(Quadrant::doNow));
    m_delete->setPalette(danger);
    m_delete->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    m_save->setDefault(true);

    connect(m_title, &QLineEdit::textChanged, this, [this](const QString &t) { m_task.title = t; });
    connect(m_quadrant, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (const auto q = Quadrants::fromNumber(m_quadrant->itemData(i).toInt()))
            m_task.quadrant = *q;
    });
    connect(m_hasDue, &QCheckBox::toggled, this, &TaskEditor::showDue);
    connect(m_when, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime &v) { m_task.due = fromPicker(v); });
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        m_task.notes = m_notes->toPlainText();
        fitNotes();
    });
    connect(m_delete, &QPushButton::clicked, this, &TaskEditor::deleteTask);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &TaskEditor::save);

    // The switch starts off and then follows the task, so a dated task opens with its picker shown.
    m_hasDue->setChecked(false);
    showDue(false);
    m_hasDue->setChecked(task.due.has_value());
    fitNotes();
    m_title->setFocus();
}

bool TaskEditor::hasDue() const
{
    return m_hasDue->isChecked();
}

QString TaskEditor::pickerFormat(const QLocale &locale)
{
    QString date = locale.dateFormat(QLocale::ShortFormat);
    if (!date.contains(QStringLiteral("yyyy")))
        date.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return date + u' ' + locale.timeFormat(QLocale::ShortFormat);
}

void TaskEditor::showDue(bool on)
{
    if (on) {
        // The task's own date, or now for a task that has none yet.
        const QSignalBlocker quiet(m_when);
        m_when->setDateTime(toPicker(m_task.due.value_or(Clock::now())));
    }
    m_when->setVisible(on);
    if (m_whenLabel)
        m_whenLabel->setVisible(on);
    fitHeight();
}

void TaskEditor::fitHeight()
{
    if (layout())
        layout()->activate();
    resize(width(), sizeHint().height());
}

void TaskEditor::showEvent(QShowEvent *event)
{
    // The style's fonts and frames are known only now.
    fitNotes();
    fitHeight();
    QDialog::showEvent(event);
}

void TaskEditor::fitNotes()
{
    // Three lines at least, eight at most; more scroll. The editor lays lines out on whole pixels.
    const int line = qCeil(QFontMetricsF(m_notes->font()).lineSpacing());
    const int lines = qBound(3, m_notes->document()->lineCount(), 8);
    const int h =
        lines * line + qCeil(2 * m_notes->document()->documentMargin()) + 2 * m_notes->frameWidth() + 4;
    if (m_notes->height() != h) {
        m_notes->setFixedHeight(h);
        fitHeight();
    }
}

void TaskEditor::save()
{
    MatrixTask task = m_task;
    if (!hasDue())
        task.due.reset();
    else if (!task.due)
        task.due = Clock::now(); // the picker was not touched: what it showed
    if (m_store) {
        QList<MatrixTask> list = m_store->tasks();
        const auto it =
            std::find_if(list.begin(), list.end(), [&](const MatrixTask &t) { return t.id == task.id; });
        // A task deleted meanwhile (another window, a sync) is not brought back.
        if (it != list.end()) {
            *it = task;
            m_store->setTasks(std::move(list));
        }
    }
    accept();
}

void TaskEditor::deleteTask()
{
    if (m_store)
        m_store->remove(m_task.id);
    accept();
}
