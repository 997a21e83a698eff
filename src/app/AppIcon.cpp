/*
 * Builds one icon from eight PNG sizes embedded as Qt resources.
 */
#include "AppIcon.h"

QIcon AppIcon::icon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/velmora/velmora-%1.png").arg(size), QSize(size, size));
    return icon;
}
