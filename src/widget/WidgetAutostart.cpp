/*
 * Keeps the host's autostart file in step with whether widgets are placed. update() checks the
 * user's switch-off first, then either removes the file or compares it with entry() and rewrites
 * it only when the text differs. The switch-off is recorded in that same file, so the check has to
 * come before any change to it.
 */
#include "WidgetAutostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace {
// A desktop entry's Exec line quotes the program as a whole; inside the quotes these need a backslash, and
// a percent sign is written twice.
QString quoted(const QString &program)
{
    // For example, /opt/50%/host becomes "/opt/50%%/host", quotes included.
    QString out;
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            out += u'\\';
        if (c == u'%')
            out += u'%';
        out += c;
    }
    return u'"' + out + u'"';
}
} // namespace

WidgetAutostart::WidgetAutostart(QString program) : m_program(std::move(program)), m_file(defaultFile()) {}

QString WidgetAutostart::defaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           u"/autostart/tavrin-host.desktop"_s;
}

QString WidgetAutostart::entry() const
{
    return u"[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Pellanor widgets\n"
           "Comment=Shows the Pellanor desktop widgets\n"
           "Icon=velmora\n"
           "Exec="_s +
           quoted(m_program) + u"\nTerminal=false\nX-GNOME-Autostart-enabled=true\n"_s;
}

bool WidgetAutostart::isSwitchedOff() const
{
    QFile in(m_file);
    // A file that is missing or unreadable counts as not switched off, so a first start can write
    // one.
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Desktops switch an entry off with one of these two keys in its main group.
    bool mainGroup = false;
    for (const QByteArray &raw : in.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            mainGroup = line == "[Desktop Entry]";
            continue;
        }
        // Spaces are dropped so that "Hidden = true" matches as well; the comparison stays
        // case-sensitive.
        const QByteArray setting = QByteArray(line).replace(' ', "");
        if (mainGroup && (setting == "Hidden=true" || setting == "X-GNOME-Autostart-enabled=false"))
            return true;
    }
    return false;
}

bool WidgetAutostart::update(bool widgetsPlaced) const
{
    if (isSwitchedOff())
        return true;
    // Having no file to remove is success too.
    if (!widgetsPlaced)
        return !QFileInfo::exists(m_file) || QFile::remove(m_file);
    QFile current(m_file);
    if (current.open(QIODevice::ReadOnly) && QString::fromUtf8(current.readAll()) == entry())
        return true;
    current.close();
    if (!QDir().mkpath(QFileInfo(m_file).absolutePath()))
        return false;
    // The new text replaces the file only on commit(), so a failed write leaves the previous entry
    // whole.
    QSaveFile out(m_file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(entry().toUtf8());
    return out.commit();
}
