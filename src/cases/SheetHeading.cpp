/*
 * Builds a row of icon and title with a wrapped hint below it and appends both to the caller's
 * column; the labels are children of the sheet, which deletes them.
 */
#include "SheetHeading.h"

#include "TextStyles.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "ViewPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

void SheetHeading::add(QVBoxLayout *column, QWidget *sheet, const QString &icon, const QString &title,
                       const QString &hint)
{
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    QFont titleFont = TextStyles::font(TextStyles::Style::title3, sheet->font());
    titleFont.setBold(true);
    // Measured after setBold(), so the icon is as tall as a line of the font the title is drawn
    // in.
    const int iconSize = QFontMetrics(titleFont).height();
    auto *iconLabel = new QLabel(sheet);
    // The colour is baked into the pixmap here, so a later palette change does not reach the icon.
    iconLabel->setPixmap(TintedIcon::pixmap(icon, sheet->palette().color(QPalette::WindowText), iconSize,
                                            sheet->devicePixelRatioF()));
    auto *titleLabel = new QLabel(title, sheet);
    titleLabel->setFont(titleFont);
    heading->addWidget(iconLabel);
    heading->addWidget(titleLabel, 1);
    column->addLayout(heading);

    auto *hintLabel = new QLabel(hint, sheet);
    hintLabel->setFont(TextStyles::font(TextStyles::Style::callout, sheet->font()));
    hintLabel->setWordWrap(true);
    QPalette muted = hintLabel->palette();
    muted.setColor(QPalette::WindowText, ViewPalette::color(ThemeColors::current().secondaryInk));
    hintLabel->setPalette(muted);
    column->addWidget(hintLabel);
}
