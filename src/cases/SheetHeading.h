#pragma once

class QString;
class QVBoxLayout;
class QWidget;

// The top of the intake controller's entry sheets: the icon named `icon` tinted in the text colour beside the
// bold title, then the hint in the secondary ink.
namespace SheetHeading {
void add(QVBoxLayout *column, QWidget *sheet, const QString &icon, const QString &title, const QString &hint);
}
