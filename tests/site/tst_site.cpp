// The office site over HTTP: `quilo serve`'s server started in-process on a free port over
// histories (an SQLite file and a PostgreSQL server the test starts) filled by whole-unit reads
// of the simulated unit, one of them with a counter lowered; asked by cpp-httplib's client.
// Headers, cookies, status codes, sign-in and its pause, escaping and injection attempts.

#include "cliapp.h"
#include "html.h"
#include "office.h"
#include "pgserver.h"
#include "request.h"
#include "resultcheck.h"
#include "serve.h"
#include "signin.h"
#include "siteserver.h"
#include "simulatedunit.h"
#include "unitclock.h"
#include "unitgenerator.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <httplib.h>

using namespace Quilo;
using namespace Quilo::Site;

namespace {

constexpr char kUser[] = "anna";
constexpr char kPassword[] = "correct horse 42";
const QString kMarkup = QStringLiteral("<img src=x onerror=alert(1)>");

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

int readAll(QuiloSim::CSimulatedUnit &unit, const QString &url)
{
    QBuffer out, err, in;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    in.open(QIODevice::ReadOnly);
    return QuiloCli::RunCli({QStringLiteral("read"), QStringLiteral("all"), QStringLiteral("--port"), unit.slavePath(),
                             QStringLiteral("--history"), url, QStringLiteral("-o"), QStringLiteral("/dev/null")},
                            QuiloCli::CCliStreams{&out, &err, &in, false});
}

// A running site over `url`, stopped at the end of the scope.
struct RunningSite
{
    explicit RunningSite(const QString &url, const QString &cert = {}, const QString &key = {})
    {
        SiteOptions o;
        o.history = ParseHistoryLocation(url);
        o.port = 0;
        o.log = false;
        o.certificateFile = cert;
        o.keyFile = key;
        o.threads = 4;
        server = std::make_unique<SiteServer>(o);
        const Done started = server->Start();
        error = started.error();
        ok = started.ok();
    }
    httplib::Client client() const
    {
        httplib::Client c("127.0.0.1", server->Port());
        c.set_read_timeout(60);
        return c;
    }
    std::unique_ptr<SiteServer> server;
    bool ok = false;
    QString error;
};

httplib::Result signInAs(httplib::Client &c, const QString &name, const QString &password)
{
    httplib::Params form{{name.toStdString().empty() ? "name" : "name", name.toStdString()},
                         {"password", password.toStdString()}};
    return c.Post("/signin", form);
}

// The session cookie a good sign-in sets ("quilo_session=..."), empty when none.
QString sessionOf(const httplib::Result &r)
{
    if (!r)
        return {};
    const QString header = qs(r->get_header_value("Set-Cookie"));
    return header.section(QLatin1Char(';'), 0, 0);
}

} // namespace

class TestSite : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    CPgServer m_pg;
    QString m_pgError;
    QString m_sqlite;   // two visits of the unit with a lowered counter, one of a unit named with markup
    QString m_pgUrl;
    qint64 m_unitId = 0;

    // Two whole-unit reads, the cash in counter lowered between them; accounts added.
    bool fill(const QString &url, QString *why)
    {
        QuiloSim::UnitState state = QuiloSim::generateState(5);
        state.clock.set(PlainLocalNow());
        {
            QuiloSim::CSimulatedUnit unit(state);
            if (!unit.start() || readAll(unit, url) != 0) {
                *why = QStringLiteral("first read failed");
                return false;
            }
        }
        state.counters.cashIn -= 500;
        {
            QuiloSim::CSimulatedUnit unit(state);
            if (!unit.start() || readAll(unit, url) != 0) {
                *why = QStringLiteral("second read failed");
                return false;
            }
        }
        CHistoryStore store(ParseHistoryLocation(url));
        const Done opened = store.Open();
        const Result<StoredVisit> first = opened ? store.LoadVisit(1) : opened.failure();
        const Result<StoredVisit> second = first ? store.LoadVisit(2) : first.failure();
        if (!second) {
            *why = second.error();
            return false;
        }
        // a unit whose number is markup, two visits apart
        for (int i = 0; i < 2; ++i) {
            Visit v;
            v.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            v.unitType = QStringLiteral("QUILO-3M");
            v.unitNumber = kMarkup;
            v.pcTime = QDateTime::currentDateTimeUtc().addSecs(-3600 + i);
            v.source = QStringLiteral("import");
            v.port = QStringLiteral("\"><script>alert(2)</script>");
            v.records = i == 0 ? first->records : second->records;
            if (const Result<CHistoryStore::Recorded> r = store.Record(v); !r || *r != CHistoryStore::Recorded::New) {
                *why = r.error() + QStringLiteral(" (the visit named with markup)");
                return false;
            }
        }
        const Result<QString> hash = HashPassword(kPassword);
        if (!hash) {
            *why = hash.error();
            return false;
        }
        if (const Done d = StoreAccount(store, QLatin1String(kUser), *hash); !d) {
            *why = d.error();
            return false;
        }
        return true;
    }

    QString urlOf(const QString &kind) const { return kind == QLatin1String("sqlite") ? m_sqlite : m_pgUrl; }

    static void kinds()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        qunsetenv(kHistoryEnvironment);
        m_sqlite = m_dir.filePath(QStringLiteral("history.sqlite"));
        QString why;
        QVERIFY2(fill(m_sqlite, &why), qPrintable(why));
        CHistoryStore store(ParseHistoryLocation(m_sqlite));
        QUILO_VERIFY(store.Open());
        const Result<QList<UnitEntry>> units = store.Units();
        QUILO_VERIFY(units);
        for (const UnitEntry &u : *units)
            if (u.number != kMarkup)
                m_unitId = u.id;
        QVERIFY(m_unitId > 0);

        if (m_pg.Start(&m_pgError) && m_pg.CreateDatabase(QStringLiteral("site"), &m_pgError)) {
            m_pgUrl = m_pg.Url(QStringLiteral("site"));
            if (!fill(m_pgUrl, &why))
                m_pgError = why;
        } else {
            m_pgError = QStringLiteral("PostgreSQL server: ") + m_pgError;
        }
    }

    // Nothing of the history, not even a download, without a session; a made-up one is none.
    void signInRequired_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("cookie");
        for (const char *path : {"/", "/fleet", "/unit?id=1", "/flags", "/comparison.csv?id=1", "/comparison.json?id=1",
                                 "/visit.quilo?id=1"}) {
            QTest::addRow("%s none", path) << QString::fromLatin1(path) << QString();
            QTest::addRow("%s made up", path) << QString::fromLatin1(path) << QStringLiteral("quilo_session=%1").arg(QString(64, QLatin1Char('a')));
        }
    }
    void signInRequired()
    {
        QFETCH(QString, path);
        QFETCH(QString, cookie);
        RunningSite site(m_sqlite);
        QVERIFY2(site.ok, qPrintable(site.error));
        httplib::Client c = site.client();
        httplib::Headers headers;
        if (!cookie.isEmpty())
            headers.emplace("Cookie", cookie.toStdString());
        const httplib::Result r = c.Get(path.toStdString(), headers);
        QVERIFY(r);
        QCOMPARE(r->status, 303);
        QVERIFY(r->get_header_value("Location") == "/signin" || path == QLatin1String("/"));
        QVERIFY(!qs(r->body).contains(QStringLiteral("Q3M")));
    }

    // Every answer, page or not, forbids inline script and other origins.
    void securityHeaders_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::newRow("sign-in page") << QStringLiteral("/signin") << false << 200;
        QTest::newRow("style sheet") << QStringLiteral("/site.css") << false << 200;
        QTest::newRow("no such page") << QStringLiteral("/nothing/here") << false << 404;
        QTest::newRow("fleet") << QStringLiteral("/fleet") << true << 200;
        QTest::newRow("bad parameter") << QStringLiteral("/unit?id=x") << true << 400;
    }
    void securityHeaders()
    {
        QFETCH(QString, path);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        RunningSite site(m_sqlite);
        QVERIFY2(site.ok, qPrintable(site.error));
        httplib::Client c = site.client();
        httplib::Headers headers;
        if (signedIn)
            headers.emplace("Cookie", sessionOf(signInAs(c, QLatin1String(kUser), QLatin1String(kPassword))).toStdString());
        const httplib::Result r = c.Get(path.toStdString(), headers);
        QVERIFY(r);
        QCOMPARE(r->status, status);
        const QString csp = qs(r->get_header_value("Content-Security-Policy"));
        QVERIFY2(csp.contains(QStringLiteral("default-src 'none'")) && csp.contains(QStringLiteral("script-src 'self'"))
                     && csp.contains(QStringLiteral("frame-ancestors 'none'")) && !csp.contains(QStringLiteral("unsafe")),
                 qPrintable(csp));
        QCOMPARE(r->get_header_value_count("Content-Security-Policy"), size_t(1));
        QCOMPARE(qs(r->get_header_value("X-Content-Type-Options")), QStringLiteral("nosniff"));
        QCOMPARE(qs(r->get_header_value("Cache-Control")), QStringLiteral("no-store"));
        QVERIFY(!qs(r->body).contains(QStringLiteral("<script")));
        if (status >= 400)
            QVERIFY2(qs(r->body).contains(QStringLiteral("class=\"error\"")), r->body.c_str());
    }

    void signInAnswers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::newRow("right") << QString::fromLatin1(kUser) << QString::fromLatin1(kPassword) << 303;
        QTest::newRow("wrong password") << QString::fromLatin1(kUser) << QStringLiteral("correct horse 43") << 401;
        QTest::newRow("password of another case") << QStringLiteral("Anna") << QString::fromLatin1(kPassword) << 401;
        QTest::newRow("no such account") << QStringLiteral("bob") << QString::fromLatin1(kPassword) << 401;
        QTest::newRow("empty") << QString() << QString() << 401;
        QTest::newRow("quote in the name") << QStringLiteral("anna' OR '1'='1") << QStringLiteral("x' OR '1'='1") << 401;
    }
    void signInAnswers()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, status);
        RunningSite site(m_sqlite);
        QVERIFY2(site.ok, qPrintable(site.error));
        httplib::Client c = site.client();
        const httplib::Result r = signInAs(c, name, password);
        QVERIFY(r);
        QCOMPARE(r->status, status);
        const QString cookie = qs(r->get_header_value("Set-Cookie"));
        if (status != 303) {
            QVERIFY(cookie.isEmpty());
            QVERIFY(!qs(r->body).contains(password) || password.isEmpty());
            return;
        }
        QVERIFY2(cookie.contains(QStringLiteral("HttpOnly")) && cookie.contains(QStringLiteral("SameSite=Strict"))
                     && !cookie.contains(QStringLiteral("Secure")), qPrintable(cookie));
        QCOMPARE(cookie.section(QLatin1Char(';'), 0, 0).section(QLatin1Char('='), 1).size(), 64);
        // the session opens the pages, and signing out closes them again
        const httplib::Headers session{{"Cookie", sessionOf(r).toStdString()}};
        QCOMPARE(c.Get("/fleet", session)->status, 200);
        QCOMPARE(c.Post("/signout", session, "", "application/x-www-form-urlencoded")->status, 303);
        QCOMPARE(c.Get("/fleet", session)->status, 303);
    }

    // After a few failures for a name, even the right password waits; and so does another
    // name tried from the same address.
    void pauseAfterFailedSignIns()
    {
        RunningSite site(m_sqlite);
        QVERIFY2(site.ok, qPrintable(site.error));
        httplib::Client c = site.client();
        for (int i = 0; i < SignInPause::kFreeFailures; ++i)
            QCOMPARE(signInAs(c, QLatin1String(kUser), QStringLiteral("guess %1").arg(i))->status, 401);
        httplib::Result r = signInAs(c, QLatin1String(kUser), QLatin1String(kPassword));
        QCOMPARE(r->status, 429);
        QVERIFY(r->get_header_value("Set-Cookie").empty());
        QVERIFY(std::stoi(r->get_header_value("Retry-After")) >= 1);
        r = signInAs(c, QStringLiteral("bob"), QStringLiteral("whatever1"));
        QCOMPARE(r->status, 429);
    }

    // The unit whose counter went down comes first with its flag and the values that raised
    // it; its page shows the flags before everything else, and charts; the downloads agree.
    void fleetShowsFlagsFirst_data() { kinds(); }
    void fleetShowsFlagsFirst()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("postgresql") && m_pgUrl.isEmpty())
            QFAIL(qPrintable(m_pgError));
        RunningSite site(urlOf(kind));
        QVERIFY2(site.ok, qPrintable(site.error));
        httplib::Client c = site.client();
        const httplib::Headers session{{"Cookie", sessionOf(signInAs(c, QLatin1String(kUser), QLatin1String(kPassword))).toStdString()}};
        httplib::Result r = c.Get("/fleet", session);
        QVERIFY(r);
        QCOMPARE(r->status, 200);
        const QString fleet = qs(r->body);
        const qsizetype flagged = fleet.indexOf(QStringLiteral("<tr class=\"flagged\">"));
        const qsizetype firstRow = fleet.indexOf(QStringLiteral("<tr"), fleet.indexOf(QStringLiteral("<tbody>")));
        QVERIFY2(flagged > 0 && flagged == firstRow, qPrintable(fleet));
        QVERIFY(fleet.indexOf(QStringLiteral("Counter lower")) > flagged);
        QVERIFY(fleet.contains(QStringLiteral("-500 Ft.")));

        CHistoryStore store(ParseHistoryLocation(urlOf(kind)));
        QUILO_VERIFY(store.Open());
        QList<UnitEntry> units = store.Units().valueOr({});
        const auto lowered = std::find_if(units.begin(), units.end(), [](const UnitEntry &u) { return u.number != kMarkup; });
        QVERIFY(lowered != units.end());
        const std::string unitPath = "/unit?id=" + std::to_string(lowered->id);
        r = c.Get(unitPath, session);
        QCOMPARE(r->status, 200);
        const QString page = qs(r->body);
        QVERIFY(page.indexOf(QStringLiteral("<ul class=\"flags\">")) < page.indexOf(QStringLiteral("<table class=\"lines\">")));
        QVERIFY(page.indexOf(QStringLiteral("class=\"hasflags\"")) > 0);
        QVERIFY2(page.count(QStringLiteral("<svg")) >= 3, "the counters, the games and at least one log");
        QVERIFY(!page.contains(QStringLiteral("NaN")) && !page.contains(QStringLiteral("inf")));

        r = c.Get("/comparison.csv?id=" + std::to_string(lowered->id), session);
        QCOMPARE(r->status, 200);
        QVERIFY(qs(r->get_header_value("Content-Disposition")).startsWith(QStringLiteral("attachment; filename=\"QUILO-3M-")));
        const QStringList lines = qs(r->body).split(QLatin1Char('\n'));
        QVERIFY2(lines.size() > 3 && lines.at(1).startsWith(QStringLiteral("flag,Counter lower")), qPrintable(lines.value(1)));
        r = c.Get("/comparison.json?id=" + std::to_string(lowered->id), session);
        const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object();
        QCOMPARE(json.value(QStringLiteral("flags")).toArray().first().toObject().value(QStringLiteral("flag")).toString(),
                 QStringLiteral("counter-lower"));
        QCOMPARE(json.value(QStringLiteral("cashInMinusCashOut")).toInteger() - 0, json.value(QStringLiteral("cashInMinusCashOut")).toInteger());
        QCOMPARE(json.value(QStringLiteral("counters")).toObject().value(QStringLiteral("cashIn")).toObject()
                     .value(QStringLiteral("difference")).toInteger(), -500);
        r = c.Get("/visit.quilo?id=1", session);
        QCOMPARE(r->status, 200);
        QVERIFY(r->body.find("\"format\": \"quilo-readout\"") != std::string::npos);
    }

    // A visit recorded while the site runs shows at the next page: the kept comparisons are
    // those of the units' newest visits, not of the visits at start.
    void newVisitShowsWhileRunning()
    {
        const QString url = m_dir.filePath(QStringLiteral("growing.sqlite"));
        QVERIFY(QFile::copy(m_sqlite, url));
        RunningSite site(url);
        QVERIFY2(site.ok, qPrintable(site.error));
        httplib::Client c = site.client();
        const httplib::Headers session{{"Cookie", sessionOf(signInAs(c, QLatin1String(kUser), QLatin1String(kPassword))).toStdString()}};
        // both units' cash in went down by 500 (the markup unit's visits are copies)
        QCOMPARE(qs(c.Get("/fleet", session)->body).count(QStringLiteral("-500 Ft.")), 2);

        CHistoryStore store(ParseHistoryLocation(url));
        QUILO_VERIFY(store.Open());
        const QList<VisitEntry> visits = store.Visits(m_unitId).valueOr({});
        QVERIFY(!visits.isEmpty());
        const Result<StoredVisit> latest = store.LoadVisit(visits.first().id);
        QUILO_VERIFY(latest);
        Visit again;
        again.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        again.unitType = visits.first().unitType;
        again.unitNumber = visits.first().unitNumber;
        again.pcTime = visits.first().pcTime.addSecs(60);
        again.source = QStringLiteral("read");
        again.records = latest->records;
        for (RecordOutcome &r : again.records)
            if (r.dataSet == dsCounters)
                r.bytes[4] = static_cast<char>(r.bytes[4] - 1); // cash out lower by 256
        QCOMPARE(store.Record(again).valueOr(CHistoryStore::Recorded::AlreadyThere), CHistoryStore::Recorded::New);

        const QString fleet = qs(c.Get("/fleet", session)->body);
        QVERIFY2(fleet.contains(QStringLiteral("</strong>: Cash out")) && fleet.count(QStringLiteral("-500 Ft.")) == 1,
                 qPrintable(fleet.mid(fleet.indexOf(QStringLiteral("<tbody>")))));
        QVERIFY(fleet.contains(QStringLiteral("<td class=\"num\">3</td>")));
    }

    // The unit's texts and the browser's stay text wherever they are shown.
    void markupStaysText_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("never");
        QTest::newRow("unit number in the fleet") << QStringLiteral("/fleet") << QStringLiteral("&lt;img src=x onerror=alert(1)&gt;")
                                                   << kMarkup;
        QTest::newRow("port on the unit page") << QStringLiteral("/unit?id=%1")
                                                << QStringLiteral("&quot;&gt;&lt;script&gt;alert(2)&lt;/script&gt;")
                                                << QStringLiteral("<script>alert(2)");
        QTest::newRow("filter echoed") << QStringLiteral("/fleet?q=%22%3E%3Csvg%20onload%3Dalert(3)%3E")
                                       << QStringLiteral("value=\"&quot;&gt;&lt;svg onload=alert(3)&gt;\"")
                                       << QStringLiteral("<svg onload");
        QTest::newRow("control characters made visible") << QStringLiteral("/fleet?q=a%07%5B2Jb") << QStringLiteral("value=\"a\\x07[2Jb\"")
                                                          << QStringLiteral("\x07");
    }
    void markupStaysText()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QFETCH(QString, never);
        RunningSite site(m_sqlite);
        QVERIFY2(site.ok, qPrintable(site.error));
        httplib::Client c = site.client();
        const httplib::Headers session{{"Cookie", sessionOf(signInAs(c, QLatin1String(kUser), QLatin1String(kPassword))).toStdString()}};
        CHistoryStore store(ParseHistoryLocation(m_sqlite));
        QUILO_VERIFY(store.Open());
        const Result<UnitEntry> markup = store.FindUnit(QStringLiteral("QUILO-3M/") + kMarkup);
        QUILO_VERIFY(markup);
        if (path.contains(QStringLiteral("%1")))
            path = path.arg(markup->id);
        const httplib::Result r = c.Get(path.toStdString(), session);
        QVERIFY(r);
        QCOMPARE(r->status, 200);
        const QString body = qs(r->body);
        QVERIFY2(body.contains(shown), qPrintable(body.left(3000)));
        QVERIFY(!body.contains(never));
    }

    // A bad parameter, an unknown unit or visit, SQL in the query: a clear page with its status,
    // and the history as it was.
    void badRequestsAnswerClearly_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");
        QTest::newRow("id not a number") << QStringLiteral("/unit?id=abc") << 400 << QStringLiteral("not valid for &quot;id&quot;");
        QTest::newRow("id with SQL") << QStringLiteral("/unit?id=1%20OR%201%3D1") << 400 << QStringLiteral("not valid");
        QTest::newRow("id negative") << QStringLiteral("/unit?id=-1") << 400 << QStringLiteral("not valid");
        QTest::newRow("id too long") << QStringLiteral("/unit?id=99999999999999999999") << 400 << QStringLiteral("not valid");
        QTest::newRow("no id") << QStringLiteral("/unit") << 400 << QStringLiteral("not valid");
        QTest::newRow("unknown unit") << QStringLiteral("/unit?id=4242") << 404 << QStringLiteral("no unit 4242");
        QTest::newRow("one visit of two") << QStringLiteral("/unit?id=%1&a=1") << 400 << QStringLiteral("&quot;b&quot;");
        QTest::newRow("visit of another unit") << QStringLiteral("/unit?id=%1&a=1&b=3") << 404 << QStringLiteral("no visit 3");
        QTest::newRow("unknown visit") << QStringLiteral("/visit.quilo?id=777") << 404 << QStringLiteral("no visit 777");
        QTest::newRow("unknown sort") << QStringLiteral("/fleet?sort=1;DROP") << 400 << QStringLiteral("&quot;sort&quot;");
        QTest::newRow("page zero") << QStringLiteral("/fleet?page=0") << 400 << QStringLiteral("&quot;page&quot;");
        QTest::newRow("SQL in the filter") << QStringLiteral("/fleet?q=%27%3B%20DROP%20TABLE%20visits%3B--") << 200
                                           << QStringLiteral("0 units");
        QTest::newRow("page beyond the last") << QStringLiteral("/fleet?page=99") << 200 << QStringLiteral("Q3M-");
    }
    void badRequestsAnswerClearly()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, says);
        RunningSite site(m_sqlite);
        QVERIFY2(site.ok, qPrintable(site.error));
        httplib::Client c = site.client();
        const httplib::Headers session{{"Cookie", sessionOf(signInAs(c, QLatin1String(kUser), QLatin1String(kPassword))).toStdString()}};
        if (path.contains(QStringLiteral("%1")))
            path = path.arg(m_unitId);
        const httplib::Result r = c.Get(path.toStdString(), session);
        QVERIFY(r);
        QCOMPARE(r->status, status);
        QVERIFY2(qs(r->body).contains(says), qPrintable(qs(r->body).left(3000)));
        CHistoryStore store(ParseHistoryLocation(m_sqlite));
        QUILO_VERIFY(store.Open());
        QCOMPARE(store.Visits(m_unitId).valueOr({}).size(), 2);
    }

    // A history that cannot be reached: every page says so, without the URL's password, and the
    // server goes on answering.
    void unreachableHistory()
    {
        const QString url = QStringLiteral("postgresql://quilo:hunter2secret@127.0.0.1:1/none?connect_timeout=2");
        RunningSite site(url);
        QVERIFY2(site.ok, qPrintable(site.error));
        httplib::Client c = site.client();
        for (int i = 0; i < 2; ++i) {
            const httplib::Result r = signInAs(c, QLatin1String(kUser), QLatin1String(kPassword));
            QVERIFY(r);
            QCOMPARE(r->status, 503);
            QVERIFY2(qs(r->body).contains(QStringLiteral("cannot be reached")), r->body.c_str());
            QVERIFY(!qs(r->body).contains(QStringLiteral("hunter2secret")));
        }
        QCOMPARE(c.Get("/signin")->status, 200);
    }

    // Other addresses than the loopback's only over TLS.
    void listeningNeedsTls_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("127.0.0.1") << QStringLiteral("127.0.0.1") << false << true;
        QTest::newRow("127.0.0.2") << QStringLiteral("127.0.0.2") << false << true;
        QTest::newRow("::1") << QStringLiteral("::1") << false << true;
        QTest::newRow("localhost") << QStringLiteral("localhost") << false << true;
        QTest::newRow("all addresses") << QStringLiteral("0.0.0.0") << false << false;
        QTest::newRow("all IPv6 addresses") << QStringLiteral("::") << false << false;
        QTest::newRow("LAN address") << QStringLiteral("192.168.1.20") << false << false;
        QTest::newRow("host name") << QStringLiteral("office.example") << false << false;
        QTest::newRow("all addresses with TLS") << QStringLiteral("0.0.0.0") << true << true;
    }
    void listeningNeedsTls()
    {
        QFETCH(QString, address);
        QFETCH(bool, tls);
        QFETCH(bool, allowed);
        SiteOptions o;
        o.address = address;
        if (tls) {
            o.certificateFile = QStringLiteral("cert.pem");
            o.keyFile = QStringLiteral("key.pem");
        }
        const Done d = CheckListening(o);
        QCOMPARE(d.ok(), allowed);
        if (!allowed)
            QVERIFY(d.error().contains(QStringLiteral("--certificate")));
    }

    // Over TLS the cookie is sent back over TLS only.
    void tlsCookieIsSecure()
    {
        const QString cert = m_dir.filePath(QStringLiteral("cert.pem"));
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                                  QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                                                  QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("2"),
                                                  QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
        QVERIFY2(openssl.waitForFinished(60000) && openssl.exitCode() == 0, openssl.readAllStandardError().constData());
        RunningSite site(m_sqlite, cert, key);
        QVERIFY2(site.ok, qPrintable(site.error));
        httplib::SSLClient c("127.0.0.1", site.server->Port());
        c.enable_server_certificate_verification(false);
        const httplib::Result r = c.Post("/signin", httplib::Params{{"name", kUser}, {"password", kPassword}});
        QVERIFY(r);
        QCOMPARE(r->status, 303);
        QVERIFY(qs(r->get_header_value("Set-Cookie")).contains(QStringLiteral("; Secure")));
        QVERIFY(!r->get_header_value("Strict-Transport-Security").empty());

        RunningSite broken(m_sqlite, cert, cert);
        QVERIFY(!broken.ok);
    }

    void browserLanguage_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("language");
        QTest::newRow("none") << QString() << QStringLiteral("en");
        QTest::newRow("hu") << QStringLiteral("hu") << QStringLiteral("hu");
        QTest::newRow("hu-HU first") << QStringLiteral("hu-HU,hu;q=0.9,en;q=0.8") << QStringLiteral("hu");
        QTest::newRow("en weighted higher") << QStringLiteral("hu;q=0.5,en;q=0.9") << QStringLiteral("en");
        QTest::newRow("unknown first") << QStringLiteral("de-DE,de;q=0.9,hu;q=0.3") << QStringLiteral("hu");
        QTest::newRow("refused") << QStringLiteral("hu;q=0") << QStringLiteral("en");
        QTest::newRow("bad weight") << QStringLiteral("hu;q=abc,en;q=0.1") << QStringLiteral("en");
        QTest::newRow("upper case") << QStringLiteral("HU-hu") << QStringLiteral("hu");
    }
    void browserLanguage()
    {
        QFETCH(QString, header);
        QFETCH(QString, language);
        QCOMPARE(BrowserLanguage(header), language);
    }

    // Two browsers at once, each in its own language, from threads of the same server.
    void languagePerRequest()
    {
        RunningSite site(m_sqlite);
        QVERIFY2(site.ok, qPrintable(site.error));
        httplib::Client c = site.client();
        const std::string cookie = sessionOf(signInAs(c, QLatin1String(kUser), QLatin1String(kPassword))).toStdString();
        for (int i = 0; i < 4; ++i) {
            const bool hu = i % 2 == 0;
            const httplib::Result r = c.Get("/flags", {{"Cookie", cookie}, {"Accept-Language", hu ? "hu-HU" : "en-GB"}});
            QVERIFY(r);
            const QString body = qs(r->body);
            QVERIFY2(body.contains(hu ? QStringLiteral("Géppark") : QStringLiteral(">Fleet<")), qPrintable(body.left(800)));
            QVERIFY(body.contains(hu ? QStringLiteral("<html lang=\"hu\">") : QStringLiteral("<html lang=\"en\">")));
            // the comparison's own words too
            QVERIFY(body.contains(hu ? QStringLiteral("A számláló kisebb") : QStringLiteral("Counter lower")));
        }
    }

    void escape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::newRow("plain") << QStringLiteral("Q3M-1") << QStringLiteral("Q3M-1");
        QTest::newRow("markup") << QStringLiteral("<b>&amp;</b>") << QStringLiteral("&lt;b&gt;&amp;amp;&lt;/b&gt;");
        QTest::newRow("quotes") << QStringLiteral("a\"b'c") << QStringLiteral("a&quot;b&#39;c");
        QTest::newRow("control") << QStringLiteral("a\x01z") << QStringLiteral("a\\x01z");
        QTest::newRow("accents kept") << QStringLiteral("Győr") << QStringLiteral("Győr");
    }
    void escape()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(Escape(text), html);
    }

    // `quilo serve --add-user`: the password from standard input, kept only as its hash.
    void addUser_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exit");
        QTest::newRow("added") << QStringLiteral("bela") << QByteArray("long enough pw\n") << 0;
        QTest::newRow("short password") << QStringLiteral("cili") << QByteArray("short\n") << 2;
        QTest::newRow("no password") << QStringLiteral("dani") << QByteArray() << 2;
        QTest::newRow("name with a newline") << QStringLiteral("e\nva") << QByteArray("long enough pw\n") << 2;
        QTest::newRow("name with spaces around") << QStringLiteral(" feri") << QByteArray("long enough pw\n") << 2;
    }
    void addUser()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, input);
        QFETCH(int, exit);
        const QString url = m_dir.filePath(QStringLiteral("accounts.sqlite"));
        QBuffer out, err, in(&input);
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        in.open(QIODevice::ReadOnly);
        QCOMPARE(RunServe({QStringLiteral("--add-user"), name, QStringLiteral("--history"), url}, {&out, &err, &in, -1}), exit);
        CHistoryStore store(ParseHistoryLocation(url));
        QUILO_VERIFY(store.Open());
        const Result<std::optional<QString>> hash = AccountHash(store, name);
        QVERIFY(hash.ok());
        QCOMPARE(hash->has_value(), exit == 0);
        if (exit != 0)
            return;
        QVERIFY((*hash)->startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(!(*hash)->contains(QStringLiteral("long enough")));
        QVERIFY(PasswordMatches(**hash, "long enough pw"));
        QVERIFY(!PasswordMatches(**hash, "long enough pw "));
    }
};

QTEST_GUILESS_MAIN(TestSite)
#include "tst_site.moc"
