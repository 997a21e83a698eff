#include "SettingsWindow.h"

#include "L10n.h"

#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

SettingsWindow::SettingsWindow(QWidget *parent) : QWidget(parent, Qt::Window), m_column(new QVBoxLayout(this))
{
    setObjectName(u"settingsWindow"_s);
    setFixedSize(width, height);
    m_column->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

QString SettingsWindow::title()
{
    QString text = L(u"w.settings"_s);
    // The menu item's text ends with an ellipsis; the window's title does not.
    while (text.endsWith(u'…') || text.endsWith(u'.'))
        text.chop(1);
    return text.trimmed();
}

void SettingsWindow::rebuild()
{
    setWindowTitle(title());
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    m_content->setObjectName(u"settingsContent"_s);
    m_column->addWidget(m_content);
}
