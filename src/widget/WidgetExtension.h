#pragma once

// What the widget host and a widget plug-in know of each other. The host loads the plug-in, asks it for its
// widgets, runs their timeline providers on worker threads, shows each entry through the widget's view and
// runs the intents of the view's buttons back in the plug-in. Nothing of the application crosses this line.

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>
#include <QtPlugin>
#include <memory>
#include <optional>

class QWidget;

enum class WidgetFamily
{
    systemSmall,
    systemMedium,
    systemLarge,
    systemExtraLarge
};

namespace WidgetFamilies {
inline const QList<WidgetFamily> &all()
{
    static const QList<WidgetFamily> families{WidgetFamily::systemSmall, WidgetFamily::systemMedium,
                                              WidgetFamily::systemLarge, WidgetFamily::systemExtraLarge};
    return families;
}
// The outer size of a placed widget.
inline QSize size(WidgetFamily f)
{
    switch (f) {
    case WidgetFamily::systemSmall:
        return {170, 170};
    case WidgetFamily::systemMedium:
        return {364, 170};
    case WidgetFamily::systemLarge:
        return {364, 382};
    case WidgetFamily::systemExtraLarge:
        return {764, 382};
    }
    return {170, 170};
}
inline QString raw(WidgetFamily f)
{
    switch (f) {
    case WidgetFamily::systemSmall:
        return QStringLiteral("systemSmall");
    case WidgetFamily::systemMedium:
        return QStringLiteral("systemMedium");
    case WidgetFamily::systemLarge:
        return QStringLiteral("systemLarge");
    case WidgetFamily::systemExtraLarge:
        return QStringLiteral("systemExtraLarge");
    }
    return {};
}
inline std::optional<WidgetFamily> fromRaw(const QString &text)
{
    for (WidgetFamily f : all())
        if (raw(f) == text)
            return f;
    return std::nullopt;
}
} // namespace WidgetFamilies

// One moment of a widget's timeline. Each widget derives its own entry with the data its view draws.
struct WidgetEntry
{
    explicit WidgetEntry(QDateTime at) : date(std::move(at)) {}
    virtual ~WidgetEntry() = default;
    // Whether a view made for the entry on show (the argument) shows this one as it is, so the host keeps
    // that view rather than building another. By default every new entry gets a new view.
    virtual bool showsSameAs(const WidgetEntry &) const { return false; }
    QDateTime date; // when the entry was made; the host shows the latest entry whose date has come
};
using WidgetEntryPtr = std::shared_ptr<const WidgetEntry>;

// When the host asks for the next timeline.
struct WidgetReloadPolicy
{
    enum class Kind
    {
        atEnd,
        after,
        never
    };
    Kind kind = Kind::atEnd;
    QDateTime date; // for `after`

    static WidgetReloadPolicy after(const QDateTime &when) { return {Kind::after, when}; }
};

struct WidgetTimeline
{
    QList<WidgetEntryPtr> entries;
    WidgetReloadPolicy policy;
};

// A call of the host back into the plug-in, made by a button of a widget's view: the action's name and its
// one text parameter. The host performs it on a worker thread through WidgetExtension::perform().
struct WidgetIntent
{
    QString action;
    QString parameter;
};

class IntentRunner
{
public:
    virtual ~IntentRunner() = default;
    virtual void run(const WidgetIntent &intent) = 0;
};

// Called on the host's worker threads; every call stands alone (no state is shared between calls).
class WidgetTimelineProvider
{
public:
    virtual ~WidgetTimelineProvider() = default;
    // Shown at once while real data is read; reads no file.
    virtual WidgetEntryPtr placeholder() const = 0;
    // One entry for a preview.
    virtual WidgetEntryPtr snapshot() const = 0;
    virtual WidgetTimeline timeline() const = 0;
};

class WidgetDescriptor
{
public:
    virtual ~WidgetDescriptor() = default;
    virtual QString kind() const = 0;
    // In the interface language at the moment of the call.
    virtual QString displayName() const = 0;
    virtual QString description() const = 0;
    virtual QList<WidgetFamily> supportedFamilies() const = 0;
    virtual std::unique_ptr<WidgetTimelineProvider> makeProvider() const = 0;
    // The view of one entry at one size (main thread). Its buttons run their intents through `runner`, which
    // outlives the view.
    virtual QWidget *makeView(const WidgetEntryPtr &entry, WidgetFamily family, IntentRunner &runner,
                              QWidget *parent) const = 0;
    // What the host paints behind the view, and whether the view is drawn dark; both read anew on every call.
    virtual QColor containerBackground() const = 0;
    virtual bool isDark() const = 0;
};

class WidgetExtension
{
public:
    virtual ~WidgetExtension() = default;
    // In the order the host offers them.
    virtual QList<const WidgetDescriptor *> widgets() const = 0;
    // Performs an intent of one of the views; any thread. False when it changed nothing.
    virtual bool perform(const WidgetIntent &intent) = 0;
};

#define WidgetExtension_iid "org.pellanor.WidgetExtension/1"
Q_DECLARE_INTERFACE(WidgetExtension, WidgetExtension_iid)
