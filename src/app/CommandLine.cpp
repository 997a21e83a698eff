/*
 * Sorts the launch arguments into unknown options, a help or version request, and known flags,
 * then words the results for the console. One table of options feeds the parser, the help text and
 * the flag list, so a new option is added in one place. Nothing is printed and the process is not
 * ended here; the caller acts on the request and the texts.
 */
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace {
struct Known
{
    QString name;
    QString valueName; // empty for a switch
    QString help;
};

const QList<Known> &known()
{
    static const QList<Known> list{
        {u"demo"_s, {}, u"Replace the local cases with samples (a backup is made first)."_s},
        {u"theme"_s, u"name"_s, u"With --demo: the colour theme."_s},
        {u"clock"_s, u"style"_s, u"With --demo: the clock style."_s},
        {u"lang"_s, u"code"_s, u"With --demo: the interface language."_s},
        {u"demo-profiles"_s, {}, u"With --demo: sample online profiles."_s},
        {u"demo-link"_s, u"url"_s, u"With --demo: take in a court act from a link."_s},
        {u"demo-review"_s, {}, u"With --demo: open the act review."_s},
        {u"demo-account"_s, {}, u"Show the account sheet."_s},
        {u"cloud-test"_s, u"url"_s,
         u"Check the server at url for the account EMAIL (password on standard input)."_s},
        {u"two-windows"_s, {}, u"With --cloud-test: check with two windows."_s},
        {u"cloud-login-test"_s, u"url"_s, u"Check signing in at url for the account EMAIL."_s},
    };
    return list;
}
} // namespace

namespace {
void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(u"Court cases, hearings and tasks of a practising lawyer."_s);
    // "-demo" is one mistyped word, not four short options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    for (const Known &k : known())
        parser.addOption(QCommandLineOption(k.name, k.help, k.valueName));
    parser.addPositionalArgument(u"EMAIL"_s, u"The account of --cloud-test and --cloud-login-test."_s,
                                 u"[EMAIL]"_s);
}
} // namespace

CommandLine::CommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    describe(parser);
    // parse() only records errors and requests, whereas process() would print and exit by itself.
    parser.parse(arguments);
    // Named as typed, with one dash or two.
    for (const QString &name : parser.unknownOptionNames()) {
        // The parser reports names without dashes, so the spelling is recovered from the
        // arguments. For "-demp" the name is "demp": the first guess is "--demp", then the loop
        // finds "-demp" and takes that. The cut at "=" lets "-demp=x" match too.
        QString typed = (name.size() == 1 ? u"-"_s : u"--"_s) + name;
        for (const QString &argument : arguments.mid(1))
            if (argument.section(u'=', 0, 0) == u"-"_s + name) {
                typed = u"-"_s + name;
                break;
            }
        m_unknown.append(typed);
    }
    // Help wins over version when both are given. Either one returns before the flags are
    // collected, but after the unknown options are.
    if (parser.isSet(u"help"_s) || parser.isSet(u"help-all"_s)) {
        m_request = Request::help;
        return;
    }
    if (parser.isSet(u"version"_s)) {
        m_request = Request::version;
        return;
    }
    // Values are not collected: "--demo --lang ru" gives "--demo" and "--lang".
    for (const QString &argument : arguments.mid(1))
        for (const Known &k : known())
            if (argument == u"--"_s + k.name)
                m_flags.append(argument);
}

QString CommandLine::text() const
{
    switch (m_request) {
    case Request::help: {
        // The help depends on the option table and not on the arguments given, so a fresh parser
        // is enough.
        QCommandLineParser parser;
        describe(parser);
        return parser.helpText();
    }
    case Request::version:
        return QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n';
    case Request::run:
        break;
    }
    return {};
}

QString CommandLine::unknownReport() const
{
    if (m_unknown.isEmpty())
        return {};
    return QCoreApplication::applicationName() + u": unknown option "_s + m_unknown.join(u", "_s) +
           u" (see --help)\n"_s;
}

QString CommandLine::ignoredReport(const QStringList &flags)
{
    if (flags.isEmpty())
        return {};
    return QCoreApplication::applicationName() + u": already running; launch flags ignored: "_s +
           flags.join(u' ') + u'\n';
}
