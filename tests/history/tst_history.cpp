// The visit history against real stores: an SQLite file and a PostgreSQL server started by the
// test. Visits come from whole-unit read-outs of the simulated unit through `quilo read all`,
// with the unit's state changed between them.

#include "cliapp.h"
#include "commandtable.h"
#include "comparison.h"
#include "history.h"
#include "historyservice.h"
#include "historysql.h"
#include "historystore.h"
#include "pgserver.h"
#include "quilofile.h"
#include "resultcheck.h"
#include "simulatedunit.h"
#include "stringtable.h"
#include "tarveldoc.h"
#include "unitclock.h"
#include "unitgenerator.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace Quilo;

namespace {

// What Record() did, as a number to compare; -1 when it failed.
int recorded(const Result<CHistoryStore::Recorded> &r)
{
    return r ? int(*r) : -1;
}

struct CliResult
{
    int exit = -1;
    QString out;
    QString err;
};

CliResult cli(const QStringList &args)
{
    QBuffer out, err, in;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    in.open(QIODevice::ReadOnly);
    CliResult r;
    r.exit = QuiloCli::RunCli(args, QuiloCli::CCliStreams{&out, &err, &in, false});
    r.out = QString::fromUtf8(out.data());
    r.err = QString::fromUtf8(err.data());
    return r;
}

// The generated unit with its clock on the PC's, so that only what a test changes is flagged.
QuiloSim::UnitState baseState()
{
    QuiloSim::UnitState s = QuiloSim::generateState(3);
    s.clock.set(PlainLocalNow());
    return s;
}

qint64 count(CHistoryStore &store, const QString &table)
{
    QSqlQuery q(store.Database());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && q.next() ? q.value(0).toLongLong() : -1;
}

// A visit whose records differ from `records` by the counters' cash in.
Visit variant(const QList<RecordOutcome> &records, int n)
{
    Visit v;
    v.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    v.unitType = QStringLiteral("QUILO-3M");
    v.unitNumber = QStringLiteral("Q3M-TEST");
    v.pcTime = QDateTime::currentDateTimeUtc().addSecs(n);
    v.source = QStringLiteral("read");
    v.records = records;
    for (RecordOutcome &r : v.records)
        if (r.dataSet == dsCounters)
            r.bytes[0] = static_cast<char>(n);
    return v;
}

} // namespace

class TestHistory : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    CPgServer m_pg;
    QString m_pgError;
    int m_serial = 0;
    QList<RecordOutcome> m_records; // one whole-unit read-out

    QString m_storeError; // why freshStore() failed

    // A new, empty store of the kind in *url. False when PostgreSQL cannot run here: the case
    // fails, with how to install it, and the SQLite cases go on.
    bool freshStore(const QString &kind, QString *url)
    {
        const QString name = QStringLiteral("history%1").arg(++m_serial);
        if (kind == QLatin1String("sqlite")) {
            *url = m_dir.filePath(name + QStringLiteral(".sqlite"));
            return true;
        }
        QString error;
        if (!m_pgError.isEmpty() || !m_pg.CreateDatabase(name, &error)) {
            m_storeError = QStringLiteral("PostgreSQL server: ") + m_pgError + error;
            return false;
        }
        *url = m_pg.Url(name);
        return true;
    }

    // The default store, which holds the outbox, emptied.
    static void resetOutbox()
    {
        for (const char *end : {"", "-wal", "-shm"})
            QFile::remove(DefaultHistoryFile() + QLatin1String(end));
    }

    static qint64 visitsIn(const QString &url)
    {
        CHistoryStore store(ParseHistoryLocation(url));
        QString error;
        return store.Open() ? count(store, QStringLiteral("visits")) : -1;
    }

    static void storeRows()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
    }

    // Until the service has answered every request (false: it did not within the time).
    static bool settle(const CHistoryService &service)
    {
        QDeadlineTimer give(20000);
        while (service.IsBusy() && !give.hasExpired())
            QTest::qWait(5);
        return !service.IsBusy();
    }

    // `visit` kept in the default outbox for the history at `url`.
    static bool queueFor(const QString &url, const Visit &visit)
    {
        CHistoryStore outbox(DefaultHistoryLocation());
        QString error;
        return outbox.Open() && outbox.Queue(visit, ParseHistoryLocation(url), QStringLiteral("away"));
    }

    CliResult readAll(QuiloSim::CSimulatedUnit &unit, const QString &url)
    {
        return cli({QStringLiteral("read"), QStringLiteral("all"), QStringLiteral("--port"), unit.slavePath(),
                    QStringLiteral("--history"), url, QStringLiteral("-o"), QStringLiteral("/dev/null")});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The default store and its outbox, and the settings, away from the user's own; the
        // `quilo` processes started here inherit them.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        qunsetenv(kHistoryEnvironment);
        if (!m_pg.Start(&m_pgError))
            m_pgError = QStringLiteral("cannot start: ") + m_pgError;

        QuiloSim::CSimulatedUnit unit(baseState());
        QVERIFY(unit.start());
        const QString scratch = m_dir.filePath(QStringLiteral("scratch.sqlite"));
        const CliResult r = readAll(unit, scratch);
        QCOMPARE(r.exit, 0);
        CHistoryStore store(ParseHistoryLocation(scratch));
        QUILO_VERIFY(store.Open());
        const Result<StoredVisit> visit = store.LoadVisit(1);
        QUILO_VERIFY(visit);
        m_records = visit->records;
        QVERIFY(m_records.size() > 300);
    }

    void recordsOnceAndStoresWhatChangedOnly_data() { storeRows(); }
    void recordsOnceAndStoresWhatChangedOnly()
    {
        QFETCH(QString, kind);
        QString url;
        QVERIFY2(freshStore(kind, &url), qPrintable(m_storeError));
        QuiloSim::UnitState state = baseState();
        QuiloSim::CSimulatedUnit unit(state);
        QVERIFY(unit.start());
        CliResult r = readAll(unit, url);
        QCOMPARE(r.exit, 0);
        QVERIFY2(r.err.contains(QStringLiteral("recorded")), qPrintable(r.err));

        CHistoryStore store(ParseHistoryLocation(url));
        QString error;
        QUILO_VERIFY(store.Open());
        QCOMPARE(store.SchemaVersion(), CHistoryStore::kSchemaVersion);
        const qint64 blobsAfterFirst = count(store, QStringLiteral("blobs"));

        // The unit played on: only the sets that changed are stored again.
        state.counters.games += 7;
        state.counters.cashIn += 100;
        unit.setState(state);
        r = readAll(unit, url);
        QCOMPARE(r.exit, 0);
        // Counters and clock are a few bytes, kept with the visit: no new blob at all.
        QCOMPARE(count(store, QStringLiteral("blobs")), blobsAfterFirst);

        QList<UnitEntry> units = store.Units().valueOr({});
        QCOMPARE(units.size(), 1);
        QCOMPARE(units.first().visits, 2);
        const QList<VisitEntry> visits = store.Visits(units.first().id).valueOr({});
        QCOMPARE(visits.size(), 2);
        QVERIFY(visits.at(0).counters.has_value());
        QCOMPARE(visits.at(0).counters->games, state.counters.games);
        QCOMPARE(visits.at(0).counters->cashIn, state.counters.cashIn);
        QCOMPARE(visits.at(0).source, QStringLiteral("read"));
        QVERIFY(visits.at(0).clockOffset.has_value() && std::llabs(*visits.at(0).clockOffset) < 120);

        // Loaded back, the records decode as the unit holds them.
        const Result<StoredVisit> latest = store.LoadVisit(visits.at(0).uuid.left(8));
        QUILO_VERIFY(latest);
        CTarvelDoc doc;
        doc.ApplyRecords(latest->records);
        QCOMPARE(doc.m_counters.m_games.m_nValue, state.counters.games);
        QCOMPARE(doc.m_config.m_mfgNo.GetText(), state.config.mfgNo);
        QCOMPARE(doc.m_aDaily[0].m_cashIn.m_nValue, state.daily[0].cashIn);

        // The same read-out saved to a file and imported is not a second visit; a damaged file
        // is refused with its reason and does not stop the others.
        const QString file = m_dir.filePath(QStringLiteral("same%1.quilo").arg(m_serial));
        const QString bad = m_dir.filePath(QStringLiteral("bad%1.quilo").arg(m_serial));
        QVERIFY(WriteFileAtomically(file, SaveReadOut(doc.ReadOut(), ReadOutInfo{QStringLiteral("Com2"), QDateTime::currentDateTimeUtc(), {}, {}, {}, {}, false})));
        QVERIFY(WriteFileAtomically(bad, QByteArrayLiteral("{\"format\": \"quilo-readout\"")));
        r = cli({QStringLiteral("history"), QStringLiteral("import"), bad, file, QStringLiteral("--history"), url});
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.err.contains(QStringLiteral("in the history already")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("bad%1.quilo: not a Quilo read-out").arg(m_serial)), qPrintable(r.err));
        units = store.Units().valueOr({});
        QCOMPARE(units.first().visits, 2);

        // Listing from the command line, in JSON for scripts.
        r = cli({QStringLiteral("history"), units.first().name(), QStringLiteral("-f"), QStringLiteral("json"),
                 QStringLiteral("--history"), url});
        QCOMPARE(r.exit, 0);
        QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).array().size(), 2);
    }

    // Each change of the unit between two visits raises its flag, with the values that raised
    // it, and no other: `flags` is the whole list the comparison gives, in its order.
    void flags_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("flag");     // empty: none
        QTest::addColumn<QString>("values");   // a text the flag's values hold
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("flags"); // "flag: what" of every flag raised
        const QString sqlite = QStringLiteral("sqlite");
        const auto one = [](const char *flag, const char *what) {
            return QStringList{QLatin1String(flag) + QStringLiteral(": ") + QLatin1String(what)};
        };
        QTest::newRow("played a day") << 0 << QString() << QString() << sqlite << QStringList();
        QTest::newRow("counter lowered") << 1 << QStringLiteral("counter-lower") << QStringLiteral("Cash in") << sqlite
                                         << one("counter-lower", "Cash in");
        QTest::newRow("closed day altered") << 2 << QStringLiteral("closed-period-changed") << QStringLiteral("Daily log") << sqlite
                                            << one("closed-period-changed", "Daily log");
        QTest::newRow("closed month altered") << 3 << QStringLiteral("closed-period-changed") << QStringLiteral("Monthly log") << sqlite
                                              << one("closed-period-changed", "Monthly log");
        QTest::newRow("configuration changed") << 4 << QStringLiteral("configuration-changed") << QStringLiteral("Elsewhere") << sqlite
                                               << one("configuration-changed", "Address");
        QTest::newRow("configuration event") << 5 << QStringLiteral("new-configuration-event") << QString() << sqlite
                                             << one("new-configuration-event", "");
        QTest::newRow("clock set") << 6 << QStringLiteral("clock-set") << QString() << sqlite << one("clock-set", "");
        QTest::newRow("key changed") << 7 << QStringLiteral("key-changed") << QStringLiteral("SZF 3.") << sqlite
                                     << one("key-changed", "SZF");
        QTest::newRow("clock off") << 8 << QStringLiteral("clock-off") << QString() << sqlite << one("clock-off", "");
        QTest::newRow("counter lowered, PostgreSQL") << 1 << QStringLiteral("counter-lower") << QStringLiteral("Cash in")
                                                     << QStringLiteral("postgresql") << one("counter-lower", "Cash in");
        QTest::newRow("game counter wrapped") << 9 << QStringLiteral("counter-lower") << QStringLiteral("Game counter") << sqlite
                                              << one("counter-lower", "Game counter");
        QTest::newRow("closed quarter altered") << 10 << QStringLiteral("closed-period-changed") << QStringLiteral("Quarterly log")
                                                << sqlite << one("closed-period-changed", "Quarterly log");
        QTest::newRow("closed year altered") << 11 << QStringLiteral("closed-period-changed") << QStringLiteral("Yearly log")
                                             << sqlite << one("closed-period-changed", "Yearly log");
        // Counters are unsigned: past 2^31 they go on up, and a fall up there is still a fall.
        QTest::newRow("counters cross 2^31") << 12 << QString() << QString() << sqlite << QStringList();
        QTest::newRow("counter lowered above 2^31") << 13 << QStringLiteral("counter-lower") << QStringLiteral("Cash out")
                                                    << sqlite << one("counter-lower", "Cash out");
    }
    void flags()
    {
        QFETCH(int, change);
        QFETCH(QString, flag);
        QFETCH(QString, values);
        QFETCH(QString, kind);
        QFETCH(QStringList, flags);
        QString url;
        QVERIFY2(freshStore(kind, &url), qPrintable(m_storeError));
        QuiloSim::UnitState state = baseState();
        if (change == 12 || change == 13) {
            state.counters.cashIn = 0x7FFFFF00u;
            state.counters.cashOut = 0x80000100u;
        }
        QuiloSim::CSimulatedUnit unit(state);
        QVERIFY(unit.start());
        QCOMPARE(readAll(unit, url).exit, 0);

        QuiloSim::UnitState s = unit.state();
        switch (change) {
        case 0: { // a new day: the log moves on, the counters add it up
            std::rotate(s.daily.rbegin(), s.daily.rbegin() + 1, s.daily.rend());
            s.daily[0] = s.daily[1];
            s.daily[0].date[2] = BinToBcd(BcdToBin(s.daily[1].date[2]) + 1);
            s.daily[0].cashIn = 700;
            s.daily[0].cashOut = 200;
            s.counters.cashIn += 700;
            s.counters.cashOut += 200;
            s.counters.stake += 900;
            s.counters.win += 400;
            s.counters.games += 30;
            break;
        }
        case 1: s.counters.cashIn -= 1000; break;
        case 2: s.daily[3].cashIn += 10; break;
        case 3: s.monthly[2].win += 5; break;
        case 4: s.config.address = QStringLiteral("Elsewhere 1"); break;
        case 5:
            std::rotate(s.confEvents.rbegin(), s.confEvents.rbegin() + 1, s.confEvents.rend());
            s.confEvents[0].config.note = QStringLiteral("new note");
            break;
        case 6: break; // below, through the line, as a technician does
        case 7: s.keyTable[64 + 2][5] ^= 0x5A; break;
        case 8: s.clock.set(PlainLocalNow().addSecs(11 * 60)); break;
        case 9: s.counters.games = 3; break;
        case 10: s.quarterly[2].stake += 5; break;
        case 11: s.yearly[1].cashOut += 5; break;
        case 12: s.counters.cashIn += 0x200; s.counters.cashOut += 0x100; break;
        case 13: s.counters.cashOut -= 0x100; break;
        }
        unit.setState(s);
        if (change == 6) {
            const CliResult set = cli({QStringLiteral("set-clock"), QStringLiteral("now"), QStringLiteral("--yes"),
                                       QStringLiteral("--port"), unit.slavePath()});
            QCOMPARE(set.exit, 0);
        }
        QCOMPARE(readAll(unit, url).exit, 0);

        const CliResult r = cli({QStringLiteral("compare"), QStringLiteral("-f"), QStringLiteral("json"),
                                 QStringLiteral("--history"), url});
        const QJsonObject c = QJsonDocument::fromJson(r.out.toUtf8()).object();
        const QJsonArray raised = c.value(QStringLiteral("flags")).toArray();
        QStringList got;
        for (const QJsonValue &f : raised) {
            const QString what = f.toObject().value(QStringLiteral("what")).toString();
            got << f.toObject().value(QStringLiteral("flag")).toString() + QStringLiteral(": ") + what;
        }
        // "what" is pinned by its beginning (a day's date, a key's row follow it), and not at all
        // where the expected text leaves it empty (a time).
        QCOMPARE(got.size(), flags.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            QVERIFY2(got.at(i).startsWith(flags.at(i)), qPrintable(got.join(QLatin1Char('\n'))));
        if (change == 12) {
            const QJsonObject counters = c.value(QStringLiteral("counters")).toObject();
            QCOMPARE(counters.value(QStringLiteral("cashIn")).toObject().value(QStringLiteral("difference")).toInteger(), 0x200);
            QCOMPARE(counters.value(QStringLiteral("cashOut")).toObject().value(QStringLiteral("later")).toInteger(),
                     qint64(0x80000200u));
            QCOMPARE(c.value(QStringLiteral("cashInMinusCashOut")).toInteger(), 0x100);
            return;
        }
        const QJsonArray &flagList = raised;
        QCOMPARE(r.exit, flag.isEmpty() ? 0 : 1);
        if (flag.isEmpty()) {
            QVERIFY2(flagList.isEmpty(), qPrintable(QString::fromUtf8(QJsonDocument(flagList).toJson())));
            const QJsonObject counters = c.value(QStringLiteral("counters")).toObject();
            QCOMPARE(counters.value(QStringLiteral("cashIn")).toObject().value(QStringLiteral("difference")).toInt(), 700);
            QCOMPARE(counters.value(QStringLiteral("games")).toObject().value(QStringLiteral("difference")).toInt(), 30);
            QCOMPARE(c.value(QStringLiteral("cashInMinusCashOut")).toInt(), 500);
            QCOMPARE(c.value(QStringLiteral("stakeMinusWin")).toInt(), 500);
            const QJsonArray added = c.value(QStringLiteral("added")).toArray();
            QCOMPARE(added.size(), 1);
            QCOMPARE(added.first().toObject().value(QStringLiteral("set")).toString(), QStringLiteral("daily"));
            return;
        }
        QVERIFY2(r.err.contains(QStringLiteral("flag(s) raised")), qPrintable(r.err));
        bool found = false;
        for (const QJsonValue &f : flagList) {
            const QJsonObject o = f.toObject();
            QVERIFY2(o.value(QStringLiteral("flag")).toString() == flag,
                     qPrintable(QString::fromUtf8(QJsonDocument(flagList).toJson())));
            found = found || (o.value(QStringLiteral("what")).toString() + o.value(QStringLiteral("earlier")).toString()
                              + o.value(QStringLiteral("later")).toString()).contains(values);
        }
        QVERIFY2(found && !flagList.isEmpty(), qPrintable(QString::fromUtf8(QJsonDocument(flagList).toJson())));
        // The table names the flag too, before anything else.
        const CliResult table = cli({QStringLiteral("compare"), QStringLiteral("--history"), url});
        QCOMPARE(table.exit, 1);
        QVERIFY(table.out.section(QLatin1Char('\n'), 2, 2).contains(QLatin1Char(':')));
    }

    // A store made by the first schema, with a visit in it, is brought up to date and keeps it.
    void migratesFromTheFirstSchema_data() { storeRows(); }
    void migratesFromTheFirstSchema()
    {
        QFETCH(QString, kind);
        QString url;
        QVERIFY2(freshStore(kind, &url), qPrintable(m_storeError));
        const HistoryLocation location = ParseHistoryLocation(url);
        QString error;
        {
            CHistoryStore old(location);
            QUILO_VERIFY(old.OpenAt(1));
            QCOMPARE(old.SchemaVersion(), 1);
            // Written as the first schema's program wrote a visit.
            QSqlQuery q(old.Database());
            QVERIFY(q.exec(QStringLiteral("INSERT INTO units (unit_type, unit_number) VALUES ('QUILO-3M', 'Q3M-1')")));
            QByteArray manifest;
            for (int set : {int(dsCounters), int(dsConfig)}) {
                QList<RecordOutcome> records;
                for (const RecordOutcome &r : m_records)
                    if (r.dataSet == set)
                        records << r;
                const QByteArray content = EncodeSet(records);
                const QByteArray hash = QCryptographicHash::hash(content, QCryptographicHash::Sha256).left(20);
                q.prepare(QStringLiteral("INSERT INTO blobs (hash, data) VALUES (?, ?)"));
                q.bindValue(0, hash);
                q.bindValue(1, qCompress(content));
                QVERIFY(q.exec());
                manifest += static_cast<char>(set) + hash;
            }
            q.prepare(QStringLiteral("INSERT INTO visits (uuid, unit_id, fingerprint, pc_time, unit_clock, source, manifest) "
                                     "VALUES ('0123abcd-0000-4000-8000-000000000001', 1, ?, 1700000000000, '2024-01-12 09:59', 'read', ?)"));
            q.bindValue(0, QByteArray(16, 'x'));
            q.bindValue(1, manifest);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        CHistoryStore store(location);
        QUILO_VERIFY(store.Open());
        QCOMPARE(store.SchemaVersion(), CHistoryStore::kSchemaVersion);
        const Result<StoredVisit> visit = store.LoadVisit(QStringLiteral("0123abcd"));
        QUILO_VERIFY(visit);
        const std::optional<CounterValues> counters = CountersOf(m_records);
        QVERIFY(counters && visit->entry.counters);
        QCOMPARE(visit->entry.counters->cashIn, counters->cashIn);
        QCOMPARE(visit->entry.counters->games, counters->games);
        // Opening it again changes nothing.
        CHistoryStore again(location);
        QUILO_VERIFY(again.Open());
        QCOMPARE(count(again, QStringLiteral("visits")), 1);
    }

    // Two programs importing the same files at once: every visit once, nothing lost.
    void twoProcessesAtOnce_data() { storeRows(); }
    void twoProcessesAtOnce()
    {
        QFETCH(QString, kind);
        QString url;
        QVERIFY2(freshStore(kind, &url), qPrintable(m_storeError));
        QStringList files;
        for (int i = 0; i < 16; ++i) {
            CTarvelDoc doc;
            doc.ApplyRecords(variant(m_records, i + 1).records);
            const QString path = m_dir.filePath(QStringLiteral("v%1-%2.quilo").arg(m_serial).arg(i));
            QString error;
            QVERIFY(WriteFileAtomically(path, SaveReadOut(doc.ReadOut(), ReadOutInfo{QStringLiteral("Com2"), QDateTime::currentDateTimeUtc().addSecs(i), {}, {}, {}, {}, false})));
            files << path;
        }
        const QString exe = qEnvironmentVariable("QUILO_BINARY_DIR") + QStringLiteral("/src/cli/quilo");
        QStringList reversed = files;
        std::reverse(reversed.begin(), reversed.end());
        QProcess a, b;
        a.start(exe, QStringList{QStringLiteral("history"), QStringLiteral("import"), QStringLiteral("--history"), url} + files);
        b.start(exe, QStringList{QStringLiteral("history"), QStringLiteral("import"), QStringLiteral("--history"), url} + reversed);
        QVERIFY2(a.waitForStarted(), qPrintable(exe + QStringLiteral(": ") + a.errorString()));
        QVERIFY(a.waitForFinished(120000) && b.waitForFinished(120000));
        QVERIFY2(a.exitCode() == 0, a.readAllStandardError().constData());
        QVERIFY2(b.exitCode() == 0, b.readAllStandardError().constData());
        CHistoryStore store(ParseHistoryLocation(url));
        QString error;
        QUILO_VERIFY(store.Open());
        QCOMPARE(count(store, QStringLiteral("visits")), 16);
        QCOMPARE(count(store, QStringLiteral("units")), 1);
    }

    // The server goes away during a visit: the visit waits on this PC and arrives once when the
    // server is back.
    void serverAwayThenBack()
    {
        QString url;
        QVERIFY2(freshStore(QStringLiteral("postgresql"), &url), qPrintable(m_storeError));
        const HistoryLocation location = ParseHistoryLocation(url);
        const QString outbox = m_dir.filePath(QStringLiteral("outbox-away.sqlite"));
        QCOMPARE(int(RecordVisit(location, variant(m_records, 1), outbox).outcome), int(RecordReport::Outcome::Recorded));

        QString error;
        QVERIFY2(m_pg.Stop(&error), qPrintable(error));
        const Visit away = variant(m_records, 2);
        RecordReport report = RecordVisit(location, away, outbox);
        QVERIFY2(m_pg.Start(&error), qPrintable(error));
        QCOMPARE(int(report.outcome), int(RecordReport::Outcome::Queued));
        QVERIFY2(report.message.contains(QStringLiteral("kept on this PC")), qPrintable(report.message));
        QVERIFY2(!report.message.contains(QLatin1String(CPgServer::kPassword)), qPrintable(report.message));
        QCOMPARE(report.waiting, 1);

        report = RecordVisit(location, variant(m_records, 3), outbox);
        QCOMPARE(int(report.outcome), int(RecordReport::Outcome::Recorded));
        QCOMPARE(report.sent, 1);
        QCOMPARE(report.waiting, 0);
        // Sent again (an answer lost on the way): still once.
        QCOMPARE(int(RecordVisit(location, away, outbox).outcome), int(RecordReport::Outcome::AlreadyThere));
        CHistoryStore store(location);
        QUILO_VERIFY(store.Open());
        QCOMPARE(count(store, QStringLiteral("visits")), 3);
    }

    // A location that names nothing usable, a refused login, a server that is not there: a
    // clear message, and the visit is kept on this PC.
    void unusableLocations_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("message");
        QTest::newRow("no host") << QStringLiteral("postgresql:///history") << QStringLiteral("names no server");
        QTest::newRow("no database") << QStringLiteral("postgresql://h:5432/") << QStringLiteral("names no database");
        QTest::newRow("unknown kind") << QStringLiteral("mysql://h/history") << QStringLiteral("\"mysql\" is not a kind of store");
        QTest::newRow("relative file") << QStringLiteral("sqlite:history.db") << QStringLiteral("absolute file path");
        QTest::newRow("unknown option") << QStringLiteral("postgresql://h/db?foo=1") << QStringLiteral("\"foo\" is not known");
        QTest::newRow("nobody there") << QStringLiteral("postgresql://quilo:x@127.0.0.1:1/history") << QStringLiteral("refused");
        QTest::newRow("wrong password") << QStringLiteral("PG:wrong") << QStringLiteral("password authentication failed");
    }
    void unusableLocations()
    {
        QFETCH(QString, url);
        QFETCH(QString, message);
        if (url == QLatin1String("PG:wrong")) {
            QVERIFY2(freshStore(QStringLiteral("postgresql"), &url), qPrintable(m_storeError));
            url = QStringLiteral("postgresql://quilo:wrong@127.0.0.1:%1/postgres").arg(m_pg.Port());
        }
        const QString outbox = m_dir.filePath(QStringLiteral("outbox%1.sqlite").arg(++m_serial));
        const Visit visit = variant(m_records, 9);
        const RecordReport report = RecordVisit(ParseHistoryLocation(url), visit, outbox);
        QCOMPARE(int(report.outcome), int(RecordReport::Outcome::Queued));
        QVERIFY2(report.message.contains(message), qPrintable(report.message));
        QVERIFY2(!report.message.contains(QStringLiteral(":x@")) && !report.message.contains(QStringLiteral("wrong@")),
                 qPrintable(report.message));
        CHistoryStore local(ParseHistoryLocation(outbox));
        QUILO_VERIFY(local.Open());
        const QList<Visit> queued = local.QueuedVisits().valueOr({});
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued.first().uuid, visit.uuid);
        QCOMPARE(queued.first().records.size(), visit.records.size());
    }

    // A visit is named by its number or its id's beginning, also when that beginning is all digits.
    void visitReferences()
    {
        QString url;
        QVERIFY2(freshStore(QStringLiteral("sqlite"), &url), qPrintable(m_storeError));
        CHistoryStore store(ParseHistoryLocation(url));
        QString error;
        QUILO_VERIFY(store.Open());
        Visit digits = variant(m_records, 1);
        digits.uuid = QStringLiteral("53892997-0000-4000-8000-000000000001");
        Visit twin = variant(m_records, 2);
        twin.uuid = QStringLiteral("53892997-1111-4000-8000-000000000002");
        QCOMPARE(recorded(store.Record(digits)), int(CHistoryStore::Recorded::New));
        QCOMPARE(recorded(store.Record(twin)), int(CHistoryStore::Recorded::New));
        const auto uuidOf = [&](const QString &reference) {
            const Result<StoredVisit> v = store.LoadVisit(reference);
            return v ? v->entry.uuid : v.error();
        };
        QCOMPARE(uuidOf(QStringLiteral("53892997-0")), digits.uuid);
        QCOMPARE(uuidOf(QStringLiteral("2")), twin.uuid);
        QCOMPARE(uuidOf(QStringLiteral("53892997")), LoadString(Str::HistErrVisitAmbiguous).arg(QStringLiteral("53892997")));
        QCOMPARE(uuidOf(QStringLiteral("abc")), LoadString(Str::HistErrNoVisit).arg(QStringLiteral("abc")));
    }

    // A read-out without the configuration cannot be filed: nothing is kept half.
    void noIdentityNoVisit()
    {
        QList<RecordOutcome> records;
        for (const RecordOutcome &r : m_records)
            if (r.dataSet != dsConfig)
                records << r;
        CTarvelDoc doc;
        doc.ApplyRecords(records);
        const Result<Visit> visit = VisitFromDocument(doc.ReadOut(), QStringLiteral("Com2"), QDateTime::currentDateTimeUtc());
        QVERIFY(!visit);
        QVERIFY2(visit.error().contains(QStringLiteral("cannot be filed under a unit")), qPrintable(visit.error()));
    }

    // Each queued visit waits for the history it was meant for and goes there only: not into
    // another history opened, listed, synced or recorded into meanwhile.
    void outboxKeepsEachVisitsHistory_data() { storeRows(); }
    void outboxKeepsEachVisitsHistory()
    {
        QFETCH(QString, kind);
        resetOutbox();
        QString fleet;
        QVERIFY2(freshStore(kind, &fleet), qPrintable(m_storeError));
        const QString fleetTarget = ParseHistoryLocation(fleet).target;
        const QString scratch = m_dir.filePath(QStringLiteral("scratch%1.sqlite").arg(++m_serial));
        const QString other = m_dir.filePath(QStringLiteral("other%1.sqlite").arg(m_serial));
        const Visit meant = variant(m_records, 21);
        {
            // Queued while the fleet's history was away; the same visit also waits for another.
            CHistoryStore outbox(DefaultHistoryLocation());
            QString error;
            QUILO_VERIFY(outbox.Open());
            QUILO_VERIFY(outbox.Queue(meant, ParseHistoryLocation(fleet), QStringLiteral("away")));
            QUILO_VERIFY(outbox.Queue(meant, ParseHistoryLocation(other), QStringLiteral("away")));
        }
        CliResult r = cli({QStringLiteral("history"), QStringLiteral("--history"), scratch});
        QCOMPARE(r.exit, 0);
        QVERIFY2(r.err.contains(QStringLiteral("2 visit(s) wait")) && r.err.contains(QStringLiteral("1 for ") + fleetTarget),
                 qPrintable(r.err));
        r = cli({QStringLiteral("history"), QStringLiteral("sync"), QStringLiteral("--history"), scratch});
        QVERIFY2(r.exit == 0, qPrintable(r.err)); // nothing waits for the scratch history
        QCOMPARE(RecordVisit(ParseHistoryLocation(scratch), variant(m_records, 22)).sent, 0);
        QCOMPARE(visitsIn(scratch), 1);
        // The outbox's own file is no history to send them to: it says where they wait.
        r = cli({QStringLiteral("history"), QStringLiteral("sync")});
        QCOMPARE(r.exit, 69);
        QVERIFY2(r.err.contains(fleetTarget) && r.err.contains(other), qPrintable(r.err));

        r = cli({QStringLiteral("history"), QStringLiteral("sync"), QStringLiteral("--history"), fleet});
        QVERIFY2(r.exit == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("1 visit(s) kept on this PC were sent")), qPrintable(r.err));
        QCOMPARE(visitsIn(fleet), 1);
        QList<Waiting> waiting = WaitingVisits(DefaultHistoryFile()).valueOr({});
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(waiting.first().target, other);
        // Recording into the other history takes it there as well, once.
        QCOMPARE(RecordVisit(ParseHistoryLocation(other), variant(m_records, 23)).sent, 1);
        QCOMPARE(visitsIn(other), 2);
        waiting = WaitingVisits(DefaultHistoryFile()).valueOr({Waiting{}});
        QVERIFY(waiting.isEmpty());
    }

    // Visits queued before the outbox kept their history: the migration keeps them, without a
    // reason that could quote a password, and they go only to a history named for them.
    void outboxRowsOfUnknownHistory()
    {
        resetOutbox();
        const Visit old = variant(m_records, 31);
        QString error;
        {
            CHistoryStore before(DefaultHistoryLocation());
            QUILO_VERIFY(before.OpenAt(2));
            QSqlQuery q(before.Database());
            q.prepare(QStringLiteral("INSERT INTO outbox (uuid, queued, reason, visit) VALUES (?, 1, ?, ?)"));
            q.bindValue(0, old.uuid);
            q.bindValue(1, QStringLiteral("the history at postgresql://quilo:Old-Secret-9@h/db cannot be opened"));
            q.bindValue(2, PackVisit(old));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        {
            CHistoryStore outbox(DefaultHistoryLocation());
            QUILO_VERIFY(outbox.Open());
            QSqlQuery q(outbox.Database());
            QVERIFY(q.exec(QStringLiteral("SELECT target, reason FROM outbox")) && q.next());
            QVERIFY(q.value(0).isNull() && q.value(1).isNull());
        }
        const QString named = m_dir.filePath(QStringLiteral("named%1.sqlite").arg(++m_serial));
        qputenv(kHistoryEnvironment, QFile::encodeName(named));
        CliResult listed = cli({QStringLiteral("history")});
        CliResult synced = cli({QStringLiteral("history"), QStringLiteral("sync")});
        qunsetenv(kHistoryEnvironment);
        QCOMPARE(listed.exit, 0);
        QVERIFY2(listed.err.contains(QStringLiteral("1 for a history not known")), qPrintable(listed.err));
        QCOMPARE(synced.exit, 69); // it may be meant for this one: not done
        QCOMPARE(visitsIn(named), 0);
        synced = cli({QStringLiteral("history"), QStringLiteral("sync"), QStringLiteral("--history"), named});
        QVERIFY2(synced.exit == 0, qPrintable(synced.err));
        QCOMPARE(visitsIn(named), 1);
        QVERIFY(WaitingVisits(DefaultHistoryFile()).valueOr({Waiting{}}).isEmpty());
    }

    // However the URL is written, its password shows nowhere: not in messages, output, the
    // outbox, nor the location's texts.
    void passwordNeverShown_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("secrets"); // every form it might show in
        const QStringList pw{QStringLiteral("Zq7-secret-Pw")};
        QTest::newRow("user and password") << QStringLiteral("postgresql://quilo:Zq7-secret-Pw@127.0.0.1:1/fleet") << pw;
        QTest::newRow("password option") << QStringLiteral("postgresql://quilo@127.0.0.1:1/fleet?password=Zq7-secret-Pw") << pw;
        QTest::newRow("password option first")
            << QStringLiteral("postgres://quilo@127.0.0.1:1/fleet?password=Zq7-secret-Pw&sslmode=disable") << pw;
        QTest::newRow("without //") << QStringLiteral("postgresql:quilo:Zq7-secret-Pw@127.0.0.1:1/fleet") << pw;
        QTest::newRow("without scheme's colon") << QStringLiteral("postgresql//quilo:Zq7-secret-Pw@127.0.0.1:1/fleet") << pw;
        QTest::newRow("percent-encoded")
            << QStringLiteral("postgresql://quilo:Zq7%40se%3Acret@127.0.0.1:1/fleet")
            << QStringList{QStringLiteral("Zq7@se:cret"), QStringLiteral("Zq7%40se%3Acret"), QStringLiteral("se:cret")};
        QTest::newRow("unknown option") << QStringLiteral("postgresql://quilo:Zq7-secret-Pw@127.0.0.1:1/fleet?foo=1") << pw;
        QTest::newRow("wrong password") << QStringLiteral("PG:Zq7-secret-Pw") << pw;
    }
    void passwordNeverShown()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, secrets);
        if (url.startsWith(QLatin1String("PG:"))) {
            QString ignored;
            QVERIFY2(freshStore(QStringLiteral("postgresql"), &ignored), qPrintable(m_storeError));
            url = QStringLiteral("postgresql://quilo:%1@127.0.0.1:%2/postgres").arg(url.mid(3)).arg(m_pg.Port());
        }
        resetOutbox();
        const HistoryLocation location = ParseHistoryLocation(url);
        QStringList seen{location.shown, location.target, location.error};
        const RecordReport report = RecordVisit(location, variant(m_records, 41));
        QCOMPARE(int(report.outcome), int(RecordReport::Outcome::Queued));
        seen << report.message;
        const QString file = m_dir.filePath(QStringLiteral("pw%1.quilo").arg(++m_serial));
        CTarvelDoc doc;
        doc.ApplyRecords(variant(m_records, 42).records);
        QString error;
        QVERIFY(WriteFileAtomically(file, SaveReadOut(doc.ReadOut(), ReadOutInfo{QStringLiteral("Com2"), QDateTime::currentDateTimeUtc(), {}, {}, {}, {}, false})));
        for (const QStringList &args : {QStringList{QStringLiteral("history")}, QStringList{QStringLiteral("history"), QStringLiteral("sync")},
                                        QStringList{QStringLiteral("compare")}, QStringList{QStringLiteral("history"), QStringLiteral("import"), file}}) {
            const CliResult r = cli(args + QStringList{QStringLiteral("--history"), url});
            QVERIFY2(r.exit != 0 || args.contains(QStringLiteral("import")), qPrintable(r.err));
            seen << r.out << r.err;
        }
        CHistoryStore outbox(DefaultHistoryLocation());
        QUILO_VERIFY(outbox.Open());
        QSqlQuery q(outbox.Database());
        QVERIFY(q.exec(QStringLiteral("SELECT target, reason FROM outbox")));
        int rows = 0;
        for (; q.next(); ++rows)
            seen << q.value(0).toString() << q.value(1).toString();
        QCOMPARE(rows, 2); // the visit and the imported file
        for (const QString &text : seen)
            for (const QString &secret : secrets)
                QVERIFY2(!text.contains(secret), qPrintable(text));
    }

    // A .quilo whose configuration is marked read but whose type or number did not come names
    // no unit for sure: not filed, as `show` does not name one either.
    void importNeedsTheUnitsIdentity_data()
    {
        QTest::addColumn<QList<int>>("failedChunks");
        QTest::addColumn<int>("exit");
        QTest::newRow("every chunk failed") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17} << 1;
        QTest::newRow("the number failed") << QList<int>{1} << 1;
        QTest::newRow("the type failed") << QList<int>{0} << 1;
        QTest::newRow("the note failed") << QList<int>{17} << 0;
        QTest::newRow("all came") << QList<int>{} << 0;
    }
    void importNeedsTheUnitsIdentity()
    {
        QFETCH(QList<int>, failedChunks);
        QFETCH(int, exit);
        QList<RecordOutcome> records = variant(m_records, 50 + m_serial % 50).records;
        for (RecordOutcome &r : records) {
            if (r.dataSet != dsConfig)
                continue;
            QVERIFY(r.chunkStatus.size() == 18);
            for (int k : failedChunks)
                r.chunkStatus[k] = RecordStatus::AfterRead(ResultBadChecksum);
        }
        CTarvelDoc doc;
        doc.ApplyRecords(records);
        const QString file = m_dir.filePath(QStringLiteral("chunks%1.quilo").arg(++m_serial));
        const QString url = m_dir.filePath(QStringLiteral("chunks%1.sqlite").arg(m_serial));
        QString error;
        QVERIFY(WriteFileAtomically(file, SaveReadOut(doc.ReadOut(), ReadOutInfo{QStringLiteral("Com2"), QDateTime::currentDateTimeUtc(), {}, {}, {}, {}, false})));
        const CliResult r = cli({QStringLiteral("history"), QStringLiteral("import"), file, QStringLiteral("--history"), url});
        QVERIFY2(r.exit == exit, qPrintable(r.err));
        QCOMPARE(visitsIn(url), exit == 0 ? 1 : 0);
        if (exit != 0)
            QVERIFY2(r.err.contains(QStringLiteral("cannot be filed under a unit")), qPrintable(r.err));
    }

    // A damaged store is "cannot be reached" (69) for every command; a unit or visit that is not
    // there is a bad command line (64).
    void damagedStore_data()
    {
        QTest::addColumn<QString>("damage"); // SQL run on the store
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exit");
        const QString unit = QStringLiteral("QUILO-3M/Q3M-TEST");
        QTest::newRow("compare, blobs gone") << QStringLiteral("DELETE FROM blobs") << QStringList{QStringLiteral("compare")} << 69;
        QTest::newRow("compare unit, blobs gone") << QStringLiteral("DELETE FROM blobs")
                                                  << QStringList{QStringLiteral("compare"), unit} << 69;
        QTest::newRow("compare two, blobs gone") << QStringLiteral("DELETE FROM blobs")
                                                 << QStringList{QStringLiteral("compare"), QStringLiteral("1"), QStringLiteral("2")} << 69;
        QTest::newRow("history unit, units gone") << QStringLiteral("ALTER TABLE units RENAME TO units_gone")
                                                  << QStringList{QStringLiteral("history"), unit} << 69;
        QTest::newRow("compare unit, units gone") << QStringLiteral("ALTER TABLE units RENAME TO units_gone")
                                                  << QStringList{QStringLiteral("compare"), unit} << 69;
        QTest::newRow("compare, visits gone") << QStringLiteral("ALTER TABLE visits RENAME TO visits_gone")
                                              << QStringList{QStringLiteral("compare")} << 69;
        QTest::newRow("no such unit") << QString() << QStringList{QStringLiteral("history"), QStringLiteral("NOPE")} << 64;
        QTest::newRow("no such visit") << QString() << QStringList{QStringLiteral("compare"), QStringLiteral("1"), QStringLiteral("99")} << 64;
    }
    void damagedStore()
    {
        QFETCH(QString, damage);
        QFETCH(QStringList, args);
        QFETCH(int, exit);
        QString url;
        QVERIFY2(freshStore(QStringLiteral("sqlite"), &url), qPrintable(m_storeError));
        {
            CHistoryStore store(ParseHistoryLocation(url));
            QString error;
            QUILO_VERIFY(store.Open());
            QCOMPARE(recorded(store.Record(variant(m_records, 1))), int(CHistoryStore::Recorded::New));
            QCOMPARE(recorded(store.Record(variant(m_records, 2))), int(CHistoryStore::Recorded::New));
            QSqlQuery q(store.Database());
            QVERIFY2(damage.isEmpty() || q.exec(damage), qPrintable(q.lastError().text()));
        }
        const CliResult r = cli(args + QStringList{QStringLiteral("--history"), url});
        QVERIFY2(r.exit == exit, qPrintable(r.err));
    }

    // A unit whose number (or type) holds "/" is named TYPE/NUMBER whole, or by its number
    // alone; the JSON gives counts as numbers.
    void unitNamesWithSlash_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("visits"); // -1: not one unit
        QTest::newRow("type and number") << QStringLiteral("QUILO-3M/A/17") << 2;
        QTest::newRow("number alone") << QStringLiteral("A/17") << 2;
        QTest::newRow("type with slash") << QStringLiteral("QUILO/3M/B7") << 1;
        QTest::newRow("plain") << QStringLiteral("QUILO-3M/Q3M-TEST") << 1;
        QTest::newRow("number's end only") << QStringLiteral("17") << -1;
        QTest::newRow("two units, one name") << QStringLiteral("X/Y/Z") << -1;
    }
    void unitNamesWithSlash()
    {
        QFETCH(QString, name);
        QFETCH(int, visits);
        QString url;
        QVERIFY2(freshStore(QStringLiteral("sqlite"), &url), qPrintable(m_storeError));
        {
            CHistoryStore store(ParseHistoryLocation(url));
            QString error;
            QUILO_VERIFY(store.Open());
            const auto record = [&](const QString &type, const QString &number, int n) {
                Visit v = variant(m_records, n);
                v.unitType = type;
                v.unitNumber = number;
                return recorded(store.Record(v)) == int(CHistoryStore::Recorded::New);
            };
            QVERIFY(record(QStringLiteral("QUILO-3M"), QStringLiteral("A/17"), 1) && record(QStringLiteral("QUILO-3M"), QStringLiteral("A/17"), 2)
                    && record(QStringLiteral("QUILO/3M"), QStringLiteral("B7"), 3)
                    && record(QStringLiteral("QUILO-3M"), QStringLiteral("Q3M-TEST"), 4)
                    && record(QStringLiteral("X/Y"), QStringLiteral("Z"), 5) && record(QStringLiteral("X"), QStringLiteral("Y/Z"), 6));
        }
        CliResult r = cli({QStringLiteral("history"), name, QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("--history"), url});
        if (visits < 0) {
            QVERIFY2(r.exit == 64, qPrintable(r.err));
            return;
        }
        QVERIFY2(r.exit == 0, qPrintable(r.err));
        const QJsonArray list = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QCOMPARE(list.size(), visits);
        QVERIFY(list.first().toObject().value(QStringLiteral("visit")).isDouble());
        r = cli({QStringLiteral("history"), QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("--history"), url});
        for (const QJsonValue &u : QJsonDocument::fromJson(r.out.toUtf8()).array()) {
            const QJsonObject o = u.toObject();
            QVERIFY2(o.value(QStringLiteral("visits")).isDouble(), qPrintable(r.out));
            if (o.value(QStringLiteral("type")).toString() + QLatin1Char('/') + o.value(QStringLiteral("manufacturingNumber")).toString() == name)
                QCOMPARE(o.value(QStringLiteral("visits")).toInt(), visits);
        }
    }

    // What one visit did not read (a whole record, or one field of the configuration) is not
    // compared: it raises no flag, and the comparison lists it, in lines and in JSON alike.
    void notReadIsNotCompared_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("chunk"); // -1: the whole record failed
        QTest::addColumn<bool>("atEarlier");
        QTest::addColumn<QString>("listed");
        QTest::newRow("a configuration field, earlier") << int(dsConfig) << 0 << 0 << true << u"config"_qs;
        QTest::newRow("a configuration field, later") << int(dsConfig) << 0 << 5 << false << u"config"_qs;
        QTest::newRow("the configuration, later") << int(dsConfig) << 0 << -1 << false << u"config"_qs;
        QTest::newRow("the counters, later") << int(dsCounters) << 0 << -1 << false << u"counters"_qs;
        QTest::newRow("an event, earlier") << int(dsConfEvents) << 0 << -1 << true << u"conf-event"_qs;
        QTest::newRow("an event's part, earlier") << int(dsConfEvents) << 1 << 19 << true << u"conf-event"_qs;
        QTest::newRow("a date change, earlier") << int(dsDateLog) << 0 << -1 << true << u"date-log"_qs;
        QTest::newRow("a day, earlier") << int(dsDaily) << 2 << -1 << true << u"daily"_qs;
        QTest::newRow("a key, later") << int(dsKeyTable) << 40 << -1 << false << u"key-table"_qs;
    }
    void notReadIsNotCompared()
    {
        QFETCH(int, set);
        QFETCH(int, index);
        QFETCH(int, chunk);
        QFETCH(bool, atEarlier);
        QFETCH(QString, listed);
        StoredVisit a;
        a.records = m_records;
        a.entry.id = 1;
        a.entry.pcTime = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        StoredVisit b = a;
        b.entry.id = 2;
        b.entry.pcTime = a.entry.pcTime.addDays(7);
        QList<RecordOutcome> &records = atEarlier ? a.records : b.records;
        bool found = false;
        for (RecordOutcome &r : records) {
            if (r.dataSet != set || r.index != static_cast<unsigned>(index))
                continue;
            found = true;
            QVERIFY(!r.bytes.isEmpty() && r.bytes.count('\0') < r.bytes.size()); // it held something to compare
            if (chunk < 0) {
                r.status = RecordStatus::AfterRead(48);
                r.bytes.clear();
                continue;
            }
            // the chunk's bytes read as zeros, as a chunk that did not come leaves them
            qsizetype at = 0;
            for (int k = 0; k < chunk; ++k)
                at += kChunkLengths[static_cast<std::size_t>(k)];
            r.bytes.replace(at, kChunkLengths[static_cast<std::size_t>(chunk)],
                            QByteArray(kChunkLengths[static_cast<std::size_t>(chunk)], '\0'));
            r.chunkStatus[chunk] = RecordStatus::AfterRead(48);
        }
        QVERIFY(found);
        const Comparison c = CompareVisits(a, b);
        QStringList kinds;
        for (const ComparisonFlag &f : c.flags)
            kinds << QLatin1String(ComparisonFlag::Name(f.kind)) + u": "_qs + f.what;
        QCOMPARE(kinds, QStringList());
        const qint64 visit = atEarlier ? 1 : 2;
        QStringList named;
        for (const NotCompared &n : c.notCompared)
            named << QLatin1String(n.set) + u"@"_qs + QString::number(n.visit);
        QCOMPARE(named, QStringList{listed + u"@"_qs + QString::number(visit)});
        bool inLines = false;
        for (const ComparisonLine &l : ComparisonLines(c))
            inLines = inLines || (l.section == u"not-compared"_qs && l.difference == LoadString(Str::HistNotReadAt).arg(visit));
        QVERIFY(inLines);
        const QJsonArray json = ComparisonJson(c).value(u"notCompared"_qs).toArray();
        QCOMPARE(json.size(), 1);
        QCOMPARE(json.at(0).toObject().value(u"set"_qs).toString(), listed);
        QCOMPARE(json.at(0).toObject().value(u"notReadAtVisit"_qs).toInteger(), visit);
    }

    // The clock's drift is worked out over visits at least a day apart, per day; the clock is
    // flagged only past the tolerance.
    void clockDrift_data()
    {
        QTest::addColumn<qint64>("apartSeconds");
        QTest::addColumn<qint64>("earlierOffset");
        QTest::addColumn<qint64>("laterOffset");
        QTest::addColumn<double>("drift"); // seconds a day; NaN: none given
        QTest::addColumn<bool>("clockOff");
        const double none = std::nan("");
        QTest::newRow("three days, a minute gained") << qint64(3 * 86400) << qint64(10) << qint64(70) << 20.0 << false;
        QTest::newRow("ten days, slow") << qint64(10 * 86400) << qint64(0) << qint64(-250) << -25.0 << false;
        QTest::newRow("a year, within tolerance") << qint64(365 * 86400) << qint64(-300) << qint64(300) << 600.0 / 365 << false;
        QTest::newRow("a day exactly") << qint64(86400) << qint64(5) << qint64(17) << 12.0 << false;
        QTest::newRow("under a day") << qint64(86399) << qint64(0) << qint64(200) << none << false;
        QTest::newRow("just past tolerance") << qint64(2 * 86400) << qint64(0) << qint64(301) << 150.5 << true;
        QTest::newRow("far behind") << qint64(2 * 86400) << qint64(0) << qint64(-3600) << -1800.0 << true;
    }
    void clockDrift()
    {
        QFETCH(qint64, apartSeconds);
        QFETCH(qint64, earlierOffset);
        QFETCH(qint64, laterOffset);
        QFETCH(double, drift);
        QFETCH(bool, clockOff);
        StoredVisit a;
        a.records = m_records;
        a.entry.pcTime = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        a.entry.clockOffset = earlierOffset;
        StoredVisit b = a;
        b.entry.pcTime = a.entry.pcTime.addSecs(apartSeconds);
        b.entry.clockOffset = laterOffset;
        const Comparison c = CompareVisits(a, b);
        QCOMPARE(c.periodSeconds, apartSeconds);
        QCOMPARE(c.driftSecondsPerDay.has_value(), !std::isnan(drift));
        if (c.driftSecondsPerDay)
            QVERIFY2(std::abs(*c.driftSecondsPerDay - drift) < 1e-9, qPrintable(QString::number(*c.driftSecondsPerDay)));
        QStringList kinds;
        for (const ComparisonFlag &f : c.flags)
            kinds << QLatin1String(ComparisonFlag::Name(f.kind));
        QCOMPARE(kinds, clockOff ? QStringList{QStringLiteral("clock-off")} : QStringList());
    }

    // A transaction left without its commit, or after a statement failed, leaves the store as
    // it was and the connection free for the next one.
    void transactionGuard_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("failStatement");
        QTest::addColumn<bool>("commit");
        QTest::addColumn<qint64>("units");
        for (const char *kind : {"sqlite", "postgresql"}) {
            const QString k = QLatin1String(kind);
            QTest::addRow("%s: committed", kind) << k << false << true << qint64(1);
            QTest::addRow("%s: left without commit", kind) << k << false << false << qint64(0);
            QTest::addRow("%s: a statement failed", kind) << k << true << false << qint64(0);
        }
    }
    void transactionGuard()
    {
        QFETCH(QString, kind);
        QFETCH(bool, failStatement);
        QFETCH(bool, commit);
        QFETCH(qint64, units);
        QString url;
        QVERIFY2(freshStore(kind, &url), qPrintable(m_storeError));
        CHistoryStore store(ParseHistoryLocation(url));
        QString error;
        QUILO_VERIFY(store.Open());
        {
            HistoryTransaction transaction(store.Database(), store.Location().kind);
            QUILO_VERIFY(transaction.Begin());
            QUILO_VERIFY(RunSql(store.Database(), QStringLiteral("INSERT INTO units (unit_type, unit_number) VALUES ('T', 'N')")));
            if (failStatement)
                QVERIFY(!RunSql(store.Database(), QStringLiteral("INSERT INTO no_such_table VALUES (1)")));
            if (commit)
                QUILO_VERIFY(transaction.Commit());
        }
        QCOMPARE(count(store, QStringLiteral("units")), units);
        // Nothing is left open: the store takes a visit in a transaction of its own.
        QCOMPARE(recorded(store.Record(variant(m_records, 41))), int(CHistoryStore::Recorded::New));
    }

    // The window's service opens its store once and keeps it from one request to the next; it
    // opens it again when the history chosen changes, and tries again after a failed open.
    void serviceKeepsOneStore_data()
    {
        QTest::addColumn<QStringList>("steps"); // a request, or "other"/"bad": the history chosen changes
        QTest::addColumn<int>("opened");
        QTest::newRow("every kind of request") << QStringList{u"units"_qs, u"visits"_qs, u"compare"_qs, u"send"_qs, u"units"_qs} << 1;
        QTest::newRow("another history chosen") << QStringList{u"units"_qs, u"other"_qs, u"units"_qs, u"visits"_qs} << 2;
        QTest::newRow("no history, then one") << QStringList{u"bad"_qs, u"units"_qs, u"units"_qs, u"other"_qs, u"units"_qs, u"units"_qs} << 3;
    }
    void serviceKeepsOneStore()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, opened);
        QString url;
        QVERIFY2(freshStore(QStringLiteral("sqlite"), &url), qPrintable(m_storeError));
        qputenv(kHistoryEnvironment, QFile::encodeName(url));
        QStringList errors;
        {
            CHistoryService service;
            connect(&service, &CHistoryService::unitsListed, this, [&errors](const auto &, const QString &e) { errors << e; });
            for (const QString &step : steps) {
                if (step == QLatin1String("other") || step == QLatin1String("bad"))
                    qputenv(kHistoryEnvironment, step == QLatin1String("bad") ? QByteArray("mysql://h/db")
                                                                              : QFile::encodeName(url + QStringLiteral(".2")));
                else if (step == QLatin1String("units"))
                    service.ListUnits();
                else if (step == QLatin1String("visits"))
                    service.ListVisits(1);
                else if (step == QLatin1String("compare"))
                    service.Compare(1, 2);
                else
                    service.SendQueued();
                QVERIFY(settle(service));
            }
            QCOMPARE(service.StoresOpened(), opened);
        }
        qunsetenv(kHistoryEnvironment);
        QCOMPARE(errors.size(), steps.count(QStringLiteral("units")));
        QCOMPARE(errors.last(), QString());
    }

    // Looking at a history reads it only; what waits on this PC goes there when sent.
    void listingDoesNotSend_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<qint64>("arrived");
        QTest::newRow("quilo history") << QStringLiteral("history") << qint64(0);
        QTest::newRow("quilo compare") << QStringLiteral("compare") << qint64(0);
        QTest::newRow("quilo history sync") << QStringLiteral("history sync") << qint64(1);
        QTest::newRow("the window lists") << QStringLiteral("service list") << qint64(0);
        QTest::newRow("the window sends") << QStringLiteral("service send") << qint64(1);
    }
    void listingDoesNotSend()
    {
        QFETCH(QString, how);
        QFETCH(qint64, arrived);
        resetOutbox();
        QString url;
        QVERIFY2(freshStore(QStringLiteral("sqlite"), &url), qPrintable(m_storeError));
        QVERIFY(queueFor(url, variant(m_records, 51)));
        if (how.startsWith(QLatin1String("service"))) {
            qputenv(kHistoryEnvironment, QFile::encodeName(url));
            CHistoryService service;
            QSignalSpy sent(&service, &CHistoryService::sent);
            how.endsWith(QLatin1String("send")) ? service.SendQueued() : service.ListUnits();
            QVERIFY(settle(service));
            qunsetenv(kHistoryEnvironment);
            QCOMPARE(sent.size(), int(arrived));
        } else {
            cli(how.split(QLatin1Char(' ')) + QStringList{QStringLiteral("--history"), url});
        }
        QCOMPARE(visitsIn(url), arrived);
        QCOMPARE(WaitingVisits(DefaultHistoryFile()).valueOr({Waiting{}, Waiting{}}).size(), arrived ? 0 : 1);
    }

    // The PostgreSQL cases need the server; without it they fail, saying how to install it, and
    // the SQLite cases still run (this suite again, as a child, with no server binaries).
    void noServerFailsOnlyItsCases()
    {
        if (qEnvironmentVariableIsSet("QUILO_TEST_PG_BIN"))
            QSKIP("the child run itself");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILO_TEST_PG_BIN"), m_dir.filePath(QStringLiteral("no-postgresql")));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("migratesFromTheFirstSchema")});
        QVERIFY(child.waitForFinished(120000));
        const QString out = QString::fromUtf8(child.readAll());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 1, qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("PASS   : TestHistory::migratesFromTheFirstSchema(sqlite)")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("FAIL!  : TestHistory::migratesFromTheFirstSchema(postgresql)")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("sudo apt-get install postgresql")), qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("QFATAL")), qPrintable(out));
    }

    void cleanupTestCase()
    {
        QString error;
        m_pg.Stop(&error);
    }
};

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
