// Every field of the record tables, each changed in turn: written and read back by both readers, told apart
// by each equality, rewritten by the case-file encoder and carried by the merge either way. The rows come
// from the tables, so a field added to a table is checked here with no edit.
#include "CaseFileEncoder.h"
#include "CaseListReader.h"
#include "CaseMerge.h"
#include "RecordCoder.h"
#include "RecordFields.h"
#include "TestMain.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(CourtCase)

namespace {

const QDateTime at(int day, int hour = 0)
{
    return QDateTime(QDate(2026, 2, day), QTime(hour, 15, 30), Qt::UTC);
}

// A record of each kind with every field set to something other than its default; every text has a letter
// that can be composed otherwise (й).
template <class R> R full(int n);

template <> Hearing full(int n)
{
    Hearing h = Hearing::create(at(10 + n, 9), false);
    h.room = u"зал Майский %1"_s.arg(n);
    h.kind = u"предварительный"_s;
    h.postponed = true;
    h.note = u"отложено на май %1"_s.arg(n);
    return h;
}

template <> CaseAttachment full(int n)
{
    CaseAttachment a;
    a.id = QUuid::createUuid();
    a.name = u"Определение о взыскании неустойки %1"_s.arg(n);
    a.file = u"act-й-%1.pdf"_s.arg(n);
    a.link = u"https://example.org/й/%1"_s.arg(n);
    a.actType = u"определение (итоговый)"_s;
    a.actDate = at(3 + n);
    a.added = at(4 + n, 8);
    return a;
}

template <> CourtCase full(int)
{
    CourtCase c;
    c.id = QUuid::createUuid();
    c.number = u"А40-1/2026-й"_s;
    c.court = u"Арбитражный суд"_s;
    c.title = u"О взыскании неустойки"_s;
    c.judge = u"Зуйкова А. А."_s;
    c.plaintiff = u"ООО «Первый»"_s;
    c.defendant = u"АО «Второй»"_s;
    c.others = u"третье лицо Гайдай"_s;
    c.notes = u"заметка: май"_s;
    c.hearings = {full<Hearing>(1), full<Hearing>(2)};
    c.attachments = {full<CaseAttachment>(1), full<CaseAttachment>(2)};
    c.archived = true;
    c.created = at(1, 7);
    c.updated = at(2, 7);
    return c;
}

// Values other than `v`, as an edit could leave them; for a text also the same text composed otherwise.
template <class T> QList<T> othersThan(const T &v)
{
    if constexpr (std::is_same_v<T, QUuid>)
        return {QUuid::createUuid()};
    else if constexpr (std::is_same_v<T, QString>)
        return {v + u"ж"_s, QString(), v.normalized(QString::NormalizationForm_D)};
    else if constexpr (std::is_same_v<T, bool>)
        return {!v};
    else if constexpr (std::is_same_v<T, QDateTime>)
        return {v.addSecs(86400 + 61)};
    else if constexpr (std::is_same_v<T, std::optional<QString>>)
        return {*v + u"x"_s, QString(), std::nullopt, v->normalized(QString::NormalizationForm_D)};
    else if constexpr (std::is_same_v<T, std::optional<QDateTime>>)
        return {v->addSecs(3600), std::nullopt};
    else
        static_assert(RecordFields::RecordList<T>, "a field of a type this test cannot change");
}

template <class R, class F> void changes(const R &r, const QString &prefix, F &&each);

QString keyOf(const auto &f)
{
    return QString::fromLatin1(f.key.data(), qsizetype(f.key.size()));
}

// Whether `b` is `a` composed otherwise, a text to the records' == but not to the file.
template <class T> bool composedOtherwise(const T &a, const T &b)
{
    if constexpr (std::is_same_v<T, QString>)
        return a != b &&
               a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
    else if constexpr (std::is_same_v<T, std::optional<QString>>)
        return a && b && composedOtherwise(*a, *b);
    else
        return false;
}

// Calls `each(name, changed, composedOtherwise, inList)` for every way of changing the field `f` of `r`:
// another value, or for a list each field of one element changed, one element fewer and one more.
template <class R, class F> void changesOf(const R &r, const auto &f, const QString &prefix, F &&each)
{
    using T = typename std::decay_t<decltype(f)>::Type;
    const QString name = prefix + keyOf(f);
    if constexpr (RecordFields::RecordList<T>) {
        using E = typename RecordFields::ListOf<T>::Element;
        changes((r.*f.member).at(1), name + u"[1]."_s,
                [&](const QString &what, const E &e, bool composed, bool) {
                    R changed = r;
                    (changed.*f.member)[1] = e;
                    each(what, changed, composed, true);
                });
        R fewer = r;
        (fewer.*f.member).removeFirst();
        each(name + u" one fewer"_s, fewer, false, true);
        R more = r;
        (more.*f.member).append(full<E>(3));
        each(name + u" one more"_s, more, false, true);
    } else {
        int n = 0;
        for (const T &v : othersThan(r.*f.member)) {
            R changed = r;
            changed.*f.member = v;
            each(name + u" #%1"_s.arg(++n), changed, composedOtherwise(r.*f.member, v), false);
        }
    }
}

template <class R, class F> void changes(const R &r, const QString &prefix, F &&each)
{
    RecordFields::forEach<R>([&](const auto &f) { changesOf(r, f, prefix, each); });
}

} // namespace

class tst_RecordFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyField_data()
    {
        QTest::addColumn<CourtCase>("before");
        QTest::addColumn<CourtCase>("after");
        QTest::addColumn<uint>("flags");
        QTest::addColumn<bool>("composedOtherwise");
        QTest::addColumn<bool>("inList");
        QTest::addColumn<CourtCase>("merged");

        const CourtCase before = full<CourtCase>(0);
        RecordFields::forEach<CourtCase>([&](const auto &f) {
            changesOf(before, f, u"case."_s,
                      [&](const QString &name, const CourtCase &after, bool composed, bool inList) {
                          // Stamps are not picked: the merge keeps the earlier made and the later changed.
                          CourtCase merged = after;
                          using T = typename std::decay_t<decltype(f)>::Type;
                          if constexpr (std::is_same_v<T, QDateTime>) {
                              if (f.flags & RecordFields::made)
                                  merged.*f.member = std::min(before.*f.member, after.*f.member);
                              if (f.flags & RecordFields::changed)
                                  merged.*f.member = std::max(before.*f.member, after.*f.member);
                          }
                          QTest::newRow(qPrintable(name))
                              << before << after << uint(f.flags) << composed << inList << merged;
                      });
        });
    }

    void everyField()
    {
        QFETCH(CourtCase, before);
        QFETCH(CourtCase, after);
        QFETCH(uint, flags);
        QFETCH(bool, composedOtherwise);
        QFETCH(bool, inList);
        QFETCH(CourtCase, merged);
        // Every field, every text as it is: what the coder writes.
        const auto bytes = [](const CourtCase &c) {
            return RecordCoder::encodeCase(c, RecordCoder::Style::Compact);
        };

        // Coded: written differently, read back the same by the general decode and by the fast reader.
        QVERIFY(bytes(before) != bytes(after));
        const std::optional<CourtCase> decoded = RecordCoder::decodeCase(RecordCoder::encodeCase(after));
        QVERIFY(decoded);
        QCOMPARE(bytes(*decoded), bytes(after));
        const std::optional<QList<CourtCase>> quick = CaseListReader::read(RecordCoder::encodeCases({after}));
        QVERIFY(quick);
        QCOMPARE(quick->size(), 1);
        QCOMPARE(bytes(quick->first()), bytes(after));

        // Compared: apart under the records' == unless only composed otherwise; under the merge's unless a
        // stamp, or a hearing or act only composed otherwise (they are compared by their ==).
        QCOMPARE(before == after, composedOtherwise);
        if (composedOtherwise)
            QCOMPARE(qHash(before), qHash(after)); // the hash agrees with ==
        const CourtCase copy = before;
        QVERIFY(RecordFields::same<RecordFields::sharedCopies>(before, copy));
        QVERIFY(!RecordFields::same<RecordFields::sharedCopies>(before, after));
        const bool stamp = flags & (RecordFields::made | RecordFields::changed);
        QCOMPARE(CaseMerge::sameContent(before, after), stamp || (composedOtherwise && inList));

        // The case-file encoder does not reuse the bytes it wrote for the case before.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"cases.json"_s);
        CaseFileEncoder encoder;
        const QList<CourtCase> was{before};
        const std::shared_ptr<CaseFileEncoder::Job> job = encoder.job(was);
        QFile first(path);
        QVERIFY(first.open(QIODevice::WriteOnly));
        QVERIFY(CaseFileEncoder::write(*job, first));
        first.close();
        CaseFileEncoder::landed(*job, path);
        QVERIFY(!encoder.finished(*job, true));
        const QList<CourtCase> now{after};
        encoder.replaced(was, now);
        const std::shared_ptr<CaseFileEncoder::Job> next = encoder.job(now);
        QVERIFY(!next->whole); // the unchanged rest would be copied from the file
        QBuffer second;
        second.open(QIODevice::WriteOnly);
        QVERIFY(CaseFileEncoder::write(*next, second));
        QVERIFY(!encoder.finished(*next, true));
        QCOMPARE(second.data(), RecordCoder::encodeCases({after}));

        // Merged: an edit on either side alone is carried, with no conflict.
        if ((flags & RecordFields::key) || (composedOtherwise && inList))
            return; // another id is another case; an element the same to its == is not an edit
        for (const bool here : {true, false}) {
            const CaseMerge::ThreeWay m =
                CaseMerge::threeWay(before, here ? after : before, here ? before : after, at(20), at(21));
            QCOMPARE(bytes(m.merged), bytes(merged));
            QVERIFY(!m.lost);
        }
    }
};

PELLANOR_TEST_MAIN(tst_RecordFields)
#include "tst_RecordFields.moc"
