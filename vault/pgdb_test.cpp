#include "vault/pgdb.h"

#include "host/hosterror.h"
#include "vault/pgtesting.h"
#include "vault/vaultdb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

HostError pgErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const HostError &e) {
        return e;
    }
    return HostError(S_OK);
}

TEST(PgPlaceholders, QuestionMarksBecomeNumberedOutsideLiteralsNamesAndComments)
{
    auto [sql, count] = numberPlaceholders("SELECT ?, '?', 'it''s ?', \"a?\" -- ?\n, ? /* ? /* ? */ ? */ FROM t WHERE x = ?");
    EXPECT_EQ(sql, "SELECT $1, '?', 'it''s ?', \"a?\" -- ?\n, $2 /* ? /* ? */ ? */ FROM t WHERE x = $3");
    EXPECT_EQ(count, 3);
    EXPECT_EQ(numberPlaceholders("SELECT 1").second, 0);
    // Numbered ones may repeat; a bare one after them takes the next number.
    EXPECT_EQ(numberPlaceholders("a = ?2 OR b = ?2 OR c = ?1 OR d = ?").first, "a = $2 OR b = $2 OR c = $1 OR d = $3");
    EXPECT_EQ(numberPlaceholders("a = ?2 OR b = ?2 OR c = ?1 OR d = ?").second, 3);
}

TEST(PgServerName, NamesDatabaseHostAndPortButNeverThePassword)
{
    EXPECT_EQ(pgServerName("postgresql://alice:s3cret@db.example:5433/vault"), "vault on db.example:5433");
    EXPECT_EQ(pgServerName("host=/run/pg dbname=v password=s3cret"), "v on /run/pg");
    EXPECT_EQ(pgServerName("postgresql:///mctask?host=/tmp/x/socket&password=s3cret"), "mctask on /tmp/x/socket");
    const QString unreadable = pgServerName("postgresql://alice:s3cret@[broken");
    EXPECT_FALSE(unreadable.contains("s3cret"));
}

TEST(PgConnect, AServerThatIsNotThereFailsWithOneLineNamingItAndNotThePassword)
{
    QTemporaryDir nowhere;
    const HostError e = pgErrorOf(
        [&] { PgDb db("postgresql://alice:s3cret@/vault?host=" + nowhere.path()); });
    EXPECT_EQ(e.code(), E_DOX_CANT_OPEN_DATABASE);
    EXPECT_TRUE(e.context().startsWith("vault server vault on " + nowhere.path() + ": cannot connect ("))
        << qPrintable(e.context());
    EXPECT_FALSE(e.context().contains("s3cret"));
    EXPECT_FALSE(e.context().contains('\n'));
}

class PgDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MCTASK_PG_SCHEMA_OR_SKIP(schema);
        db = std::make_unique<PgDb>(schema->url());
        db->exec("CREATE TABLE t (k TEXT PRIMARY KEY, i BIGINT, r DOUBLE PRECISION, b BYTEA)");
    }
    int count()
    {
        PgStatement s = db->prepare("SELECT COUNT(*) FROM t");
        s.step();
        return s.integer(0);
    }
    std::unique_ptr<PgTestSchema> schema;
    std::unique_ptr<PgDb> db;
};

TEST_F(PgDbTest, ValuesComeBackAsTheyWereBound)
{
    const QByteArray bytes("\0\x01\xff'\\x", 6);
    db->prepare("INSERT INTO t (k, i, r, b) VALUES (?, ?, ?, ?)")
        .bind(1, QString::fromUtf8("zwölf \u20ac"))
        .bind(2, std::int64_t(1) << 40)
        .bind(3, 0.1)
        .bindBlob(4, bytes)
        .exec();
    db->prepare("INSERT INTO t (k, i, r, b) VALUES (?, ?, ?, ?)")
        .bind(1, QStringLiteral("empty"))
        .bindNull(2)
        .bindNull(3)
        .bindBlob(4, QByteArray())
        .exec();
    // An unbound parameter is NULL, as with SQLite.
    db->prepare("INSERT INTO t (k, i) VALUES (?, ?)").bind(1, QStringLiteral("unbound")).exec();

    PgStatement s = db->prepare("SELECT k, i, r, b FROM t ORDER BY i NULLS LAST, k");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.text(0), QString::fromUtf8("zwölf \u20ac"));
    EXPECT_EQ(s.int64(1), std::int64_t(1) << 40);
    EXPECT_EQ(s.real(2), 0.1);
    EXPECT_EQ(s.blob(3), bytes);
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.text(0), "empty");
    EXPECT_TRUE(s.isNull(1));
    EXPECT_FALSE(s.isNull(3)); // an empty blob is not NULL
    EXPECT_TRUE(s.blob(3).isEmpty());
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.text(0), "unbound");
    EXPECT_TRUE(s.isNull(1));
    EXPECT_TRUE(s.isNull(3));
    EXPECT_FALSE(s.step());
}

TEST_F(PgDbTest, OverlappingUsesOfOneTextKeepTheirOwnRowsAndChangesCountRows)
{
    db->exec("INSERT INTO t (k, i) VALUES ('a', 1), ('b', 2), ('c', 3)");
    const char *sql = "SELECT k FROM t WHERE i >= ? ORDER BY k";
    PgStatement outer = db->prepare(sql);
    ASSERT_TRUE(outer.bind(1, 1).step());
    PgStatement inner = db->prepare(sql);
    ASSERT_TRUE(inner.bind(1, 3).step());
    EXPECT_EQ(inner.text(0), "c");
    EXPECT_FALSE(inner.step());
    ASSERT_TRUE(outer.step());
    EXPECT_EQ(outer.text(0), "b");

    PgStatement update = db->prepare("UPDATE t SET i = i + 10 WHERE i < ?");
    update.bind(1, 3).exec();
    EXPECT_EQ(update.changes(), 2);
    EXPECT_EQ(db->changes(), 2);
}

TEST_F(PgDbTest, TransactionsRollBackUnlessCommittedAndSavepointsNest)
{
    std::vector<std::pair<char, bool>> ends;
    {
        PgTransaction outer(*db);
        db->exec("INSERT INTO t (k) VALUES ('kept')");
        db->onTransactionEnd([&](bool committed) { ends.emplace_back('o', committed); });
        {
            PgTransaction inner(*db);
            db->exec("INSERT INTO t (k) VALUES ('dropped')");
            db->onTransactionEnd([&](bool committed) { ends.emplace_back('i', committed); });
        }
        EXPECT_EQ(ends, (std::vector<std::pair<char, bool>>{{'i', false}}));
        outer.commit();
    }
    EXPECT_EQ(ends, (std::vector<std::pair<char, bool>>{{'i', false}, {'o', true}}));
    EXPECT_EQ(count(), 1);
    {
        PgTransaction t(*db);
        db->exec("INSERT INTO t (k) VALUES ('gone')");
    }
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(PgDbTest, AFailedTransactionCannotCommitAndFailuresNameTheServer)
{
    db->exec("INSERT INTO t (k) VALUES ('a')");
    PgTransaction t(*db);
    db->exec("INSERT INTO t (k) VALUES ('b')");
    const HostError duplicate = pgErrorOf([&] { db->prepare("INSERT INTO t (k) VALUES (?)").bind(1, QStringLiteral("a")).exec(); });
    // A key taken by another writer is the vault's own "already exists".
    EXPECT_EQ(duplicate.code(), E_DOX_NAME_ALREADY_EXISTS);
    EXPECT_TRUE(duplicate.context().startsWith("vault server " + db->serverName() + ": already exists (duplicate key"))
        << qPrintable(duplicate.context());
    // The server answers the COMMIT of an aborted transaction with a rollback.
    EXPECT_EQ(pgErrorOf([&] { t.commit(); }).code(), E_DOX_DATABASE_ACCESS);
    EXPECT_EQ(count(), 1);
}

TEST_F(PgDbTest, AConnectionTheServerDroppedSaysSoAndRollsBack)
{
    PgTransaction t(*db);
    db->exec("INSERT INTO t (k) VALUES ('lost')");
    PgStatement pid = db->prepare("SELECT pg_backend_pid()");
    pid.step();
    schema->admin().prepare("SELECT pg_terminate_backend(?)").bind(1, pid.int64(0)).exec();
    const HostError e = pgErrorOf([&] { db->exec("SELECT 1"); });
    EXPECT_TRUE(e.context().contains("the connection to the server was lost") ||
                e.context().contains("the server closed the connection"))
        << qPrintable(e.context());
    PgDb other(schema->url());
    PgStatement s = other.prepare("SELECT COUNT(*) FROM t");
    s.step();
    EXPECT_EQ(s.integer(0), 0);
}

} // namespace

TEST_F(PgDbTest, AnAnnouncedWaitingInstanceWakesListenersOfThatVaultOnlyOnceItsTransactionCommits)
{
    VaultDb listener(std::make_unique<PgDb>(schema->url()));
    VaultDb announcer(std::make_unique<PgDb>(schema->url()));
    QString whyNot;
    const auto otherSchema = PgTestSchema::create(&whyNot);
    ASSERT_TRUE(otherSchema) << qPrintable(whyNot);
    VaultDb stranger(std::make_unique<PgDb>(otherSchema->url()));
    listener.listenForWaiting();
    listener.listenForWaiting(); // a second time changes nothing
    stranger.listenForWaiting();

    {
        Transaction t(announcer);
        announcer.announceWaiting();
        EXPECT_FALSE(listener.waitForWaiting(200)); // not before the commit
    } // rolled back
    EXPECT_FALSE(listener.waitForWaiting(200));

    {
        Transaction t(announcer);
        announcer.announceWaiting();
        t.commit();
    }
    EXPECT_TRUE(listener.waitForWaiting(10000));
    EXPECT_FALSE(listener.waitForWaiting(0)); // consumed
    EXPECT_FALSE(stranger.waitForWaiting(200)); // another vault on the server
}
