/*
 * Turns a symbol into a QIcon: a drawing from the program's own resources when there is one,
 * otherwise the first name in table() that the icon theme can supply. registerBundled() prepares
 * the resources and the theme settings once; install(), ownFile(), stamp() and icon() all call it,
 * so none of them depends on another having run first. install() then picks the light or dark set,
 * and icon() remembers its results under the theme's name, so that a switch leads to new lookups.
 * stamp() describes the same sources for IconCache, which uses it to tell whether pictures from an
 * earlier run still hold.
 */
#include "Icons.h"

#include "AppTheme.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QResource>

// Outside any namespace, as the resource initialiser must be.
static void initOwnIcons()
{
    // Makes the compiled-in resources available even when they are linked from a static library,
    // where the linker could otherwise leave them out.
    Q_INIT_RESOURCE(icons);
}

namespace {

// Theme names for each symbol, in order of preference: icon() takes the first that exists, so the
// order within a list matters while the order of the rows does not. Symbols may share a list, as
// "plus" and "plus.circle" do, and then look the same unless one has a drawing of its own. A
// symbol without a row here needs its own drawing, or icon() returns a null icon for it.
const QHash<QString, QStringList> &table()
{
    static const QHash<QString, QStringList> map{
        {QStringLiteral("arrow.clockwise"), {QStringLiteral("view-refresh")}},
        {QStringLiteral("arrow.counterclockwise"),
         {QStringLiteral("edit-undo"), QStringLiteral("document-revert")}},
        {QStringLiteral("arrow.down.circle.fill"), {QStringLiteral("download"), QStringLiteral("go-down")}},
        {QStringLiteral("arrow.down.doc"), {QStringLiteral("document-import"), QStringLiteral("download")}},
        {QStringLiteral("arrow.triangle.2.circlepath.doc.on.clipboard"), {QStringLiteral("edit-paste")}},
        {QStringLiteral("arrow.uturn.right"), {QStringLiteral("go-jump"), QStringLiteral("edit-redo")}},
        {QStringLiteral("bolt.fill"), {QStringLiteral("flash"), QStringLiteral("emblem-important")}},
        {QStringLiteral("building.columns"),
         {QStringLiteral("view-bank"), QStringLiteral("applications-office")}},
        {QStringLiteral("building.columns.fill"),
         {QStringLiteral("view-bank"), QStringLiteral("applications-office")}},
        {QStringLiteral("calendar"), {QStringLiteral("view-calendar"), QStringLiteral("x-office-calendar")}},
        {QStringLiteral("calendar.badge.plus"),
         {QStringLiteral("appointment-new"), QStringLiteral("view-calendar")}},
        {QStringLiteral("checkmark"), {QStringLiteral("checkmark"), QStringLiteral("dialog-ok")}},
        {QStringLiteral("checkmark.circle"),
         {QStringLiteral("dialog-ok-apply"), QStringLiteral("checkmark")}},
        {QStringLiteral("checkmark.circle.fill"),
         {QStringLiteral("dialog-ok-apply"), QStringLiteral("checkmark")}},
        {QStringLiteral("chevron.up.chevron.down"),
         {QStringLiteral("arrow-down-double"), QStringLiteral("go-down")}},
        {QStringLiteral("circle.fill"), {QStringLiteral("media-record")}},
        {QStringLiteral("clock"), {QStringLiteral("clock"), QStringLiteral("chronometer")}},
        {QStringLiteral("cloud"),
         {QStringLiteral("cloudstatus"), QStringLiteral("weather-overcast"), QStringLiteral("folder-cloud")}},
        {QStringLiteral("doc.badge.plus"), {QStringLiteral("document-new")}},
        {QStringLiteral("doc.on.clipboard"), {QStringLiteral("edit-paste")}},
        {QStringLiteral("doc.on.doc"), {QStringLiteral("edit-copy")}},
        {QStringLiteral("doc.richtext"),
         {QStringLiteral("x-office-document"), QStringLiteral("text-x-generic")}},
        {QStringLiteral("doc.text.magnifyingglass"),
         {QStringLiteral("document-preview"), QStringLiteral("edit-find")}},
        {QStringLiteral("doc.text.viewfinder"), {QStringLiteral("document-scan"), QStringLiteral("scanner")}},
        {QStringLiteral("ellipsis"), {QStringLiteral("overflow-menu"), QStringLiteral("application-menu")}},
        {QStringLiteral("ellipsis.circle"),
         {QStringLiteral("overflow-menu"), QStringLiteral("application-menu")}},
        {QStringLiteral("exclamationmark.triangle.fill"), {QStringLiteral("dialog-warning")}},
        {QStringLiteral("externaldrive.badge.checkmark"),
         {QStringLiteral("drive-harddisk"), QStringLiteral("document-save")}},
        {QStringLiteral("flag"), {QStringLiteral("flag"), QStringLiteral("emblem-important")}},
        {QStringLiteral("folder"), {QStringLiteral("document-open-folder"), QStringLiteral("folder-open")}},
        {QStringLiteral("folder.badge.plus"), {QStringLiteral("folder-new")}},
        {QStringLiteral("globe"), {QStringLiteral("globe"), QStringLiteral("internet-web-browser")}},
        {QStringLiteral("info.circle"), {QStringLiteral("dialog-information"), QStringLiteral("help-about")}},
        {QStringLiteral("internaldrive"),
         {QStringLiteral("drive-harddisk"), QStringLiteral("drive-harddisk-symbolic")}},
        {QStringLiteral("lightbulb"), {QStringLiteral("help-hint"), QStringLiteral("dialog-information")}},
        {QStringLiteral("link"), {QStringLiteral("insert-link"), QStringLiteral("link")}},
        {QStringLiteral("list.bullet.rectangle"), {QStringLiteral("view-list-details")}},
        {QStringLiteral("macwindow.badge.plus"), {QStringLiteral("window-new")}},
        {QStringLiteral("magnifyingglass"), {QStringLiteral("edit-find"), QStringLiteral("search")}},
        {QStringLiteral("paintpalette"),
         {QStringLiteral("color-management"), QStringLiteral("preferences-desktop-color")}},
        {QStringLiteral("person.2.fill"), {QStringLiteral("system-users"), QStringLiteral("group")}},
        {QStringLiteral("person.badge.plus"),
         {QStringLiteral("list-add-user"), QStringLiteral("contact-new")}},
        {QStringLiteral("person.crop.circle"), {QStringLiteral("user-identity"), QStringLiteral("im-user")}},
        {QStringLiteral("person.crop.circle.badge.checkmark"),
         {QStringLiteral("user-identity"), QStringLiteral("im-user")}},
        {QStringLiteral("plus"), {QStringLiteral("list-add")}},
        {QStringLiteral("plus.circle"), {QStringLiteral("list-add")}},
        {QStringLiteral("safari"), {QStringLiteral("internet-web-browser"), QStringLiteral("globe")}},
        {QStringLiteral("square"), {QStringLiteral("draw-rectangle")}},
        {QStringLiteral("square.and.pencil"),
         {QStringLiteral("document-edit"), QStringLiteral("edit-entry")}},
        {QStringLiteral("square.grid.2x2"), {QStringLiteral("view-grid"), QStringLiteral("view-list-icons")}},
        {QStringLiteral("square.grid.2x2.fill"),
         {QStringLiteral("view-grid"), QStringLiteral("view-list-icons")}},
        {QStringLiteral("star.fill"), {QStringLiteral("starred"), QStringLiteral("rating")}},
        {QStringLiteral("trash"), {QStringLiteral("edit-delete"), QStringLiteral("user-trash")}},
        {QStringLiteral("xmark.circle"), {QStringLiteral("dialog-cancel"), QStringLiteral("window-close")}},
        {QStringLiteral("xmark.circle.fill"),
         {QStringLiteral("dialog-cancel"), QStringLiteral("window-close")}},
    };
    return map;
}

// Binary resource files, mounted below under /icons, so that the light set is found as the theme
// folder :/icons/breeze. stamp() lists both paths as well, so a new version of either changes the
// stamp.
const QString bundledLight = QStringLiteral("/usr/share/icons/breeze/breeze-icons.rcc");
const QString bundledDark = QStringLiteral("/usr/share/icons/breeze-dark/breeze-icons-dark.rcc");

bool registerBundled()
{
    // The lambda runs on the first call only; later calls return its stored result. That result
    // says whether the current theme is a Breeze one, not whether anything was registered: under
    // another desktop theme it is false although the fallback is in place.
    static const bool bundled = [] {
        // Comes before the first return, so that our own drawings work even where the Breeze file
        // is missing.
        initOwnIcons();
        if (!QFile::exists(bundledLight) ||
            !QResource::registerResource(bundledLight, QStringLiteral("/icons/breeze")))
            return false;
        // The dark set draws light strokes: what the toolkit shows untinted (file panels, menus) stays
        // visible on the dark themes.
        QResource::registerResource(bundledDark, QStringLiteral("/icons/breeze-dark"));
        // The resource folder goes to the end of the list, so themes in the folders before it are
        // found first.
        QStringList paths = QIcon::themeSearchPaths();
        if (!paths.contains(QStringLiteral(":/icons")))
            paths.append(QStringLiteral(":/icons"));
        QIcon::setThemeSearchPaths(paths);
        QIcon::setFallbackThemeName(QStringLiteral("breeze"));
        // hicolor is merely the base that other themes fall back to, so it counts as no choice of
        // theme. A real choice by the desktop is kept, with Breeze filling its gaps through the
        // fallback name set above.
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == u"hicolor")
            QIcon::setThemeName(QStringLiteral("breeze"));
        // A desktop that already uses breeze or breeze-dark passes too, so install() switches
        // between the two sets there as well.
        return QIcon::themeName().startsWith(u"breeze");
    }();
    return bundled;
}

} // namespace

namespace Icons {

void install()
{
    // Only our own bundled theme follows the colour theme; a desktop's own icon theme is left as it is.
    if (!registerBundled())
        return;
    // The dark set's registration is not part of registerBundled()'s result, so its index file is
    // looked for here; without it a dark colour theme gets the light set's icons.
    const bool dark = AppThemes::isDark(AppThemes::current()) &&
                      QFile::exists(QStringLiteral(":/icons/breeze-dark/index.theme"));
    const QString name = dark ? QStringLiteral("breeze-dark") : QStringLiteral("breeze");
    // The theme name is part of the keys in icon() and in TintedIcon::key(), so after a switch
    // both look under new keys, and switching back finds the earlier entries again.
    if (QIcon::themeName() != name)
        QIcon::setThemeName(name);
}

QString ownFile(const QString &symbol)
{
    // The path below lies in the resources that this call makes available; without it an early
    // caller would find no drawing at all.
    registerBundled();
    const QString path = QStringLiteral(":/pellanor/icons/") + symbol + QStringLiteral(".svg");
    return QFile::exists(path) ? path : QString();
}

// Collects names, sizes and times into one byte string that is compared as a whole. No file
// contents are read, which keeps it cheap enough for a launch.
QByteArray stamp()
{
    // Registration changes the search paths and the fallback name, both written below. Without
    // this call the stamp would depend on whether install() had run before it.
    registerBundled();
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    const auto changed = [](const QFileInfo &info) {
        // A missing file gives -1, so that its later appearance changes the stamp.
        return info.exists() ? info.lastModified().toMSecsSinceEpoch() : qint64(-1);
    };
    // Our own drawings and the symbol table come with the program.
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // The version is that of the Qt library running now, which can be updated without the program
    // file changing.
    s << program.absoluteFilePath() << program.size() << changed(program) << QString::fromLatin1(qVersion());
    for (const QString &rcc : {bundledLight, bundledDark}) {
        const QFileInfo info(rcc);
        s << rcc << info.size() << changed(info);
    }
    // A theme installed, removed or updated anywhere the lookup goes.
    s << QIcon::fallbackThemeName();
    for (const QString &root : QIcon::themeSearchPaths()) {
        const QDir dir(root);
        s << root << changed(QFileInfo(root));
        // Sorted by name, because the same folders listed in another order would give another
        // stamp.
        for (const QString &theme : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString folder = dir.filePath(theme);
            s << theme << changed(QFileInfo(folder))
              << changed(QFileInfo(folder + QStringLiteral("/index.theme")));
        }
    }
    return out;
}

QStringList themeNames(const QString &symbol)
{
    return table().value(symbol);
}

QIcon icon(const QString &symbol)
{
    // Looked up once per theme: a theme lookup asks the file system along the theme's whole inheritance, and
    // one icon serves every row, tab and size (a theme icon itself follows a later change of theme).
    static QHash<QString, QIcon> found;
    // The theme comes first: "trash" under breeze-dark is kept as "breeze-dark/trash", apart from
    // the entry for breeze.
    const QString key = QIcon::themeName() + u'/' + symbol;
    if (const auto it = found.constFind(key); it != found.constEnd())
        return *it;
    QIcon out;
    // Our own drawing wins even when the theme has an icon under one of the table's names.
    if (const QString own = ownFile(symbol); !own.isEmpty()) {
        out = QIcon(own);
    } else {
        registerBundled();
        // For "calendar" this asks for view-calendar first and turns to x-office-calendar only
        // when the theme lacks it.
        for (const QString &name : table().value(symbol))
            if (QIcon::hasThemeIcon(name)) {
                out = QIcon::fromTheme(name);
                break;
            }
    }
    // A null icon is kept as well, so that a symbol without a picture does not repeat the whole
    // search on each paint.
    found.insert(key, out);
    return out;
}

} // namespace Icons
