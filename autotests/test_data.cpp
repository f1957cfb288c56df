// The data module on both engines: a new database's tables and installation data, the
// statements with their dialect, the alias, transactions and codes.
#include "fixtures.h"
#include "register_builder.h"

#include "core/error.h"
#include "data/accounts.h"
#include "data/dm.h"
#include "data/schema.h"
#include "data/text_search.h"
#include "data/watched_reads.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace simat;
using namespace simat::testing;

namespace {

QStringList columnsOf(Database &database, const QString &table)
{
    QSqlQuery query(database.connection());
    if (!query.exec(QStringLiteral("select * from %1 where 1=2").arg(table)))
        return {};
    QStringList names;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i).toLower();
    return names;
}

int countOf(Database &database, const QString &sql)
{
    QSqlQuery query(database.connection());
    if (!query.exec(sql) || !query.next())
        throw Error(QStringLiteral("count failed: ") + sql);
    return query.value(0).toInt();
}

const QStringList lookupAudit = {QStringLiteral("entry_date"), QStringLiteral("who_insert"),
                                 QStringLiteral("trans_date"), QStringLiteral("who_update"),
                                 QStringLiteral("is_active"),  QStringLiteral("entry_type")};

} // namespace

class DataTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<TDataModule1> m_dm;
    std::unique_ptr<Register> reg;

    Database &db() { return m_dm->Database1; }

    // A case with a code in each of its lookups, or with 0 (none chosen) in each.
    void addCase(int code, const QString &name, bool withLookups)
    {
        const QStringList lookups = {"stud_birth_country",
                                     "stud_nationality",
                                     "stud_gender",
                                     "stud_religion",
                                     "stud_id_type",
                                     "stud_guard_nationality",
                                     "stud_guard_kinship_degree",
                                     "stud_guard_id_type",
                                     "stud_kinship_1_kinship_degree",
                                     "stud_kinship_2_kinship_degree",
                                     "stud_edu_phase",
                                     "stud_city"};
        const QList<int> codes = {1, 1, 2, 1, 1, 2, 2, 3, 3, 4, 1, 1};
        QVariantMap columns;
        for (int i = 0; i < lookups.size(); ++i)
            columns.insert(lookups.at(i), withLookups ? codes.at(i) : 0);
        reg->caseNamed(name, QDate(2021, 3, 4), {.code = code, .columns = columns});
    }

    // A test whose first questions of the first domain have the marks `marks`.
    void addTest(int number, const char *date, int caseCode, const QList<int> &marks)
    {
        reg->test(caseCode)
            .number(number)
            .on(QDate::fromString(QLatin1String(date), Qt::ISODate))
            .marks(1, marks)
            .add();
    }

    // Sends one command to the durability worker and returns its answer.
    static QString ask(QProcess &worker, const QString &command)
    {
        worker.write(command.toUtf8() + '\n');
        while (!worker.canReadLine())
            if (!worker.waitForReadyRead(60000))
                return QStringLiteral("no answer to ") + command;
        return QString::fromUtf8(worker.readLine()).trimmed();
    }

    // Opens the file as another program would, counts its tests, and closes it again.
    static int testsIn(const QString &path, const QString &connectionName)
    {
        int tests = -1;
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", connectionName);
            other.setDatabaseName(path);
            if (other.open()) {
                QSqlQuery count(other);
                if (count.exec("select count(*) from test_hdr") && count.next())
                    tests = count.value(0).toInt();
            }
            other.close();
        }
        QSqlDatabase::removeDatabase(connectionName);
        return tests;
    }

    // A write to a register that can only be read fails with the engine's reason, which says
    // so in Arabic; what is there reads as before.
    void checkOnlyReadable(const QString &explanation)
    {
        QVERIFY(db().isReadOnly());
        QCOMPARE(countOf(db(), "select count(*) from tester_class where tester_class_id=76"), 1);
        QVERIFY(!db().inTransaction([&] { reg->testerClass("ز", {.code = 75}); }));
        QVERIFY2(failureExplanation(db().lastFailure()).contains(explanation),
                 qPrintable(db().lastFailure()));
    }

private slots:
    void initTestCase_data() { addEngineRows(); }

    void init()
    {
        SIMAT_NEW_DATABASE_OF_ROW(m_database);
        m_dm = std::make_unique<TDataModule1>();
        db().open(parseAlias(m_database->alias()));
        reg = std::make_unique<Register>(*m_dm);
    }

    void cleanup()
    {
        reg.reset();
        m_dm.reset();
        m_database.reset();
    }

    void newDatabaseHasEveryTableWithItsColumnsInOrder()
    {
        const QStringList student = columnsOf(db(), QStringLiteral("student"));
        QCOMPARE(student.size(), 52);
        QCOMPARE(student.mid(0, 5), QStringList({"branch_no", "stud_code", "stud_name",
                                                 "stud_birth_date", "stud_birth_haj_date"}));
        QCOMPARE(student.indexOf("stud_guard_name"), 26);
        QCOMPARE(student.mid(45),
                 QStringList({"stud_status", "is_active", "trans_date", "entry_date", "entry_type",
                              "who_insert", "who_update"}));
        QCOMPARE(columnsOf(db(), QStringLiteral("test_hdr")),
                 QStringList({"branch_no", "test_no", "test_date", "test_haj_date", "stud_code",
                              "tester_id", "info_source_id", "school_name", "notes", "entry_date",
                              "entry_type", "test_status", "who_insert", "who_update"}));
        QCOMPARE(
            columnsOf(db(), QStringLiteral("test_dtl")),
            QStringList({"branch_no", "test_no", "test_date", "test_haj_date", "stud_code",
                         "ques_group", "ques_id", "ques_ans_val", "ques_mark", "notes",
                         "entry_date", "entry_type", "ques_status", "who_insert", "who_update"}));
        QCOMPARE(columnsOf(db(), QStringLiteral("test_ques")),
                 QStringList({"ques_group", "ques_id", "ques_desc"}));
        QCOMPARE(columnsOf(db(), QStringLiteral("test_ques_group")),
                 QStringList({"ques_group_id", "ques_group_name"}));
        QCOMPARE(columnsOf(db(), QStringLiteral("users")).mid(0, 7),
                 QStringList({"user_code", "a_name", "l_name", "user_password", "user_level",
                              "can_close_po", "show_cost_price"}));
        QCOMPARE(columnsOf(db(), QStringLiteral("users")).mid(13),
                 QStringList({"failed_logins", "last_failed_login"}));
        QCOMPARE(columnsOf(db(), QStringLiteral("users_levels")),
                 QStringList({"level_code", "a_name"}));
        QCOMPARE(columnsOf(db(), QStringLiteral("app_tables")).mid(0, 5),
                 QStringList(
                     {"table_id", "table_name", "table_desc", "table_level", "parent_table_id"}));
        QCOMPARE(columnsOf(db(), QStringLiteral("id_type")),
                 QStringList({"id_type", "id_type_name"}) + lookupAudit);
        QCOMPARE(columnsOf(db(), QStringLiteral("country")),
                 QStringList({"cou_id", "cou_name"}) + lookupAudit);
        QCOMPARE(columnsOf(db(), QStringLiteral("tester")),
                 QStringList({"tester_class_id", "tester_id", "tester_name"}) + lookupAudit);
        QCOMPARE(columnsOf(db(), QStringLiteral("info_source")),
                 QStringList({"info_source_class_id", "info_source_id", "info_source_name"}) +
                     lookupAudit);
        for (const char *lookup :
             {"nationality", "edu_phase", "edu_class_level", "house_type", "house_ownership",
              "neighborhood", "city", "district", "kinship_degree", "gender", "religion",
              "tester_class", "info_source_class"}) {
            const QString name = QLatin1String(lookup);
            QCOMPARE(columnsOf(db(), name).mid(0, 2), QStringList({name + "_id", name + "_name"}));
            QCOMPARE(columnsOf(db(), name).mid(2), lookupAudit);
        }
        QCOMPARE(columnsOf(db(), QStringLiteral("nationality_view_1")),
                 columnsOf(db(), QStringLiteral("nationality")));
        QCOMPARE(columnsOf(db(), QStringLiteral("id_type_view_1")),
                 columnsOf(db(), QStringLiteral("id_type")));
        QCOMPARE(columnsOf(db(), QStringLiteral("kinship_degree_view_1")),
                 columnsOf(db(), QStringLiteral("kinship_degree")));
        QCOMPARE(columnsOf(db(), QStringLiteral("kinship_degree_view_2")),
                 columnsOf(db(), QStringLiteral("kinship_degree")));
    }

    void newDatabaseCarriesItsInstallationData()
    {
        QSqlQuery registry(db().connection());
        QVERIFY(registry.exec("select table_name, table_level, table_desc, parent_table_id from "
                              "app_tables where table_name in ('info_source_class','tester_class',"
                              "'info_source','tester') order by table_name"));
        QStringList rows;
        while (registry.next())
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(registry.value(0).toString(), registry.value(1).toString(),
                             registry.value(2).toString(), registry.value(3).toString());
        QCOMPARE(rows, QStringList({"info_source|2|مصادر المعلومات|info_source_class",
                                    "info_source_class|1|تصنيف مصادر المعلومات|",
                                    "tester|2|القائمين بالاختبار|tester_class",
                                    "tester_class|1|تصنيف القائمين بالاختبار|"}));
        QCOMPARE(countOf(db(), "select count(*) from app_tables where table_name in "
                               "('student','test_hdr') and table_level > 2"),
                 2);
        QCOMPARE(
            countOf(db(), "select count(*) from users_levels where level_code between 0 and 3"), 4);
        QCOMPARE(countOf(db(), "select count(*) from users where user_code=1 and "
                               "user_level=0 and is_active=1"),
                 1);
        const QString administrator = reg->value("select user_password from users");
        QVERIFY(accounts::isHash(administrator));
        QVERIFY(accounts::matches(administrator, accounts::installationPassword));
        QSqlQuery domains(db().connection());
        QVERIFY(domains.exec("select ques_group_name from test_ques_group order by ques_group_id"));
        QStringList names;
        while (domains.next())
            names << domains.value(0).toString();
        QCOMPARE(names,
                 QStringList({"إضطرابات التواصل اللفظى وغير اللفظى", "إضطرابات التفاعل الاجتماعى",
                              "الخلل الحسى", "مشكلات عاطفية واجتماعية", "إضطرابات سلوكية"}));
        for (int group = 1; group <= 5; ++group)
            QVERIFY(
                countOf(db(), QStringLiteral("select count(*) from test_ques where ques_group=%1")
                                  .arg(group)) >= 8);
        QCOMPARE(countOf(db(), "select count(*) from gender where (gender_id=1 and "
                               "gender_name='ذكر') or (gender_id=2 and gender_name='أنثى')"),
                 2);
    }

    void passwordsAreArgon2idHashesOfTheStandardCostEachWithItsOwnSalt()
    {
        const accounts::HashCost quick = accounts::hashCost();
        accounts::useHashCost(accounts::standardCost);
        const QString first = accounts::hash(QStringLiteral("كلمة سر 1"));
        const QString second = accounts::hash(QStringLiteral("كلمة سر 1"));
        accounts::useHashCost(quick);
        QVERIFY2(first.startsWith("$argon2id$v=19$m=65536,t=5,p=1$"), "not of the standard cost");
        QVERIFY(first != second);
        QVERIFY(accounts::isHash(first));
        QVERIFY(accounts::matches(first, QStringLiteral("كلمة سر 1")));
        QVERIFY(accounts::matches(second, QStringLiteral("كلمة سر 1")));
        QVERIFY(!accounts::matches(first, QStringLiteral("كلمة سر 2")));
        QVERIFY(!accounts::matches(first, first));
    }

    // A value written by an earlier version or another tool.
    void aStoredValueThatIsNoHashIsComparedAsItStands()
    {
        QVERIFY(!accounts::isHash(QStringLiteral("12345")));
        QVERIFY(accounts::matches(QStringLiteral("12345"), QStringLiteral("12345")));
        QVERIFY(!accounts::matches(QStringLiteral("12345"), QStringLiteral("1234")));
        QVERIFY(!accounts::matches(QStringLiteral("12345"), QStringLiteral("123456")));
        QVERIFY(accounts::matches(QStringLiteral("سر"), QStringLiteral("سر")));
        QVERIFY(!accounts::matches(QString(), QStringLiteral("x")));
    }

    void newPasswordsAreFourToOneHundredTwentyEightCharacters()
    {
        QVERIFY(!accounts::isAcceptable(QString()));
        QVERIFY(!accounts::isAcceptable(QStringLiteral("abc")));
        QVERIFY(accounts::isAcceptable(QStringLiteral("abcd")));
        QVERIFY(accounts::isAcceptable(QString(128, QLatin1Char('x'))));
        QVERIFY(!accounts::isAcceptable(QString(129, QLatin1Char('x'))));
    }

    void theWaitDoublesFromTheFifthWrongPasswordUpToThirtySeconds()
    {
        QList<int> waits;
        for (int failures : {0, 4, 5, 6, 7, 8, 9, 10, 11, 40, 100000})
            waits << accounts::waitSeconds(failures);
        QCOMPARE(waits, QList<int>({0, 0, 1, 2, 4, 8, 16, 30, 30, 30, 30}));
    }

    // Makes the register one of the previous version: plain passwords and no count of failed
    // logins. It is closed afterwards.
    DatabaseAlias closeAsRegisterOfVersionOne()
    {
        reg->account({.code = 2, .password = "pw2"});
        reg->run("update users set user_password = '12345' where user_code = 1");
        reg->run("update users set user_password = 'كلمة سر' where user_code = 2");
        reg->run("alter table users drop column failed_logins");
        reg->run("alter table users drop column last_failed_login");
        reg->run("update schema_version set version = 1");
        const DatabaseAlias alias = db().alias();
        db().close();
        return alias;
    }

    void anOldRegisterIsMigratedToHashesKeepingEveryPassword()
    {
        const DatabaseAlias alias = closeAsRegisterOfVersionOne();
        QList<qint64> reported;
        db().setMigrationProgress([&](qint64 done, qint64 total) {
            reported << done << total;
            return true;
        });
        db().open(alias);
        db().setMigrationProgress({});
        QCOMPARE(reported.mid(reported.size() - 2), QList<qint64>({2, 2}));
        QCOMPARE(columnsOf(db(), QStringLiteral("users")).mid(13),
                 QStringList({"failed_logins", "last_failed_login"}));
        QCOMPARE(reg->value("select max(version) from schema_version"),
                 QString::number(schema::currentVersion()));
        const QStringList stored = reg->rows("select user_password from users order by user_code");
        QCOMPARE(stored.size(), 2);
        QVERIFY(accounts::isHash(stored.at(0)) && accounts::isHash(stored.at(1)));
        QVERIFY(accounts::matches(stored.at(0), QStringLiteral("12345")));
        QVERIFY(accounts::matches(stored.at(1), QStringLiteral("كلمة سر")));
    }

    void aCancelledMigrationLeavesTheRegisterAsItWas()
    {
        const DatabaseAlias alias = closeAsRegisterOfVersionOne();
        // Cancelled at the first password hashed; the backup before it goes through.
        bool cancelled = false;
        db().setMigrationProgress([&](qint64, qint64 total) {
            cancelled = cancelled || total == 2;
            return !cancelled;
        });
        QVERIFY_THROWS_EXCEPTION(Error, db().open(alias));
        db().setMigrationProgress({});
        QVERIFY(cancelled);
        db().close();
        db().openAsItStands(alias);
        QCOMPARE(reg->value("select max(version) from schema_version"), QStringLiteral("1"));
        QCOMPARE(reg->rows("select user_password from users order by user_code"),
                 QStringList({"12345", "كلمة سر"}));
    }

    void caseStatementNamesEveryLookupThroughSeventeenJoins()
    {
        addCase(7, QStringLiteral("سارة أحمد"), true);
        addCase(8, QStringLiteral("خالد"), false);
        Statement *find = m_dm->FindStudentByCodeQuery;
        find->setParam("stud_code", 7);
        find->open();
        QCOMPARE(find->rowCount(), 1);
        QCOMPARE(find->textValue("stud_name"), QStringLiteral("سارة أحمد"));
        QCOMPARE(find->textValue("cou_name"), QStringLiteral("المملكة العربية السعودية"));
        QCOMPARE(find->textValue("nationality_name"), QStringLiteral("سعودي"));
        QCOMPARE(find->textValue("nationality_name_1"), QStringLiteral("مصري"));
        QCOMPARE(find->textValue("id_type_name"), QStringLiteral("هوية وطنية"));
        QCOMPARE(find->textValue("id_type_name_1"), QStringLiteral("جواز سفر"));
        QCOMPARE(find->textValue("kinship_degree_name"), QStringLiteral("الأم"));
        QCOMPARE(find->textValue("kinship_degree_name_1"), QStringLiteral("الأخ"));
        QCOMPARE(find->textValue("kinship_degree_name_2"), QStringLiteral("الأخت"));
        QCOMPARE(find->textValue("gender_name"), QStringLiteral("أنثى"));
        QCOMPARE(find->textValue("religion_name"), QStringLiteral("الإسلام"));
        QCOMPARE(find->textValue("edu_phase_name"), QStringLiteral("ما قبل المدرسة"));
        QCOMPARE(find->textValue("city_name"), QStringLiteral("الرياض"));
        QCOMPARE(find->dateValue("stud_birth_date"), QDate(2021, 3, 4));

        find->setParam("stud_code", 8);
        find->open();
        QCOMPARE(find->rowCount(), 1);
        QCOMPARE(find->textValue("stud_name"), QStringLiteral("خالد"));
        for (const char *name : {"cou_name", "nationality_name", "nationality_name_1",
                                 "kinship_degree_name_2", "gender_name", "id_type_name_1"})
            QVERIFY2(find->value(QLatin1String(name)).toString().isEmpty(), name);
    }

    void nameSearchMatchesAnywhereInTheName()
    {
        addCase(1, QStringLiteral("عبد الله سالم"), false);
        addCase(2, QStringLiteral("الحسن علي"), true);
        addCase(3, QStringLiteral("مريم"), false);
        Statement *search = m_dm->StudentsQuery;
        search->setParam("branch_no", 0);
        search->setParam("param_1", QStringLiteral("ال"));
        search->open();
        QCOMPARE(search->rowCount(), 2);
        QStringList found;
        for (search->first(); !search->atEnd(); search->next())
            found << search->textValue("stud_name");
        found.sort();
        QCOMPARE(found, QStringList({"الحسن علي", "عبد الله سالم"}));
        search->setParam("param_1", QString());
        search->open();
        QCOMPARE(search->rowCount(), 3);
    }

    // How many cases the picker's search finds for each text, as counts.
    QStringList casesFoundBy(const QStringList &typedTexts)
    {
        Statement *search = m_dm->SearchByNameQuery;
        QStringList found;
        for (const QString &typed : typedTexts) {
            search::shapeNameSearch(*search, db().engine(), "student", "stud_code", "stud_name",
                                    typed);
            search->setParam("acc_aname", typed);
            search->open();
            found << QString::number(search->rowCount());
        }
        return found;
    }

    void reopen()
    {
        db().close();
        db().open(parseAlias(m_database->alias()));
    }

    void aDatabaseFromBeforeTheNameIndexGainsItOnOpen()
    {
        const bool sqlite = db().engine() == DatabaseAlias::Engine::SQLite;
        const QStringList older =
            sqlite ? QStringList{"drop trigger student_name_search_insert",
                                 "drop trigger student_name_search_update",
                                 "drop trigger student_name_search_delete",
                                 "drop table student_name_search"}
                   : QStringList{"drop trigger student_search_kept on student",
                                 "drop table student_search, student_search_gram"};
        for (const QString &drop : older)
            reg->run(drop);
        addCase(1, QStringLiteral("أحمد سالم"), false);
        reopen();
        QCOMPARE(casesFoundBy({"احمد", "س", "د سال"}), QStringList({"1", "1", "1"}));
    }

    // A register whose index of names was kept by the program's own functions: the migration
    // writes its triggers in plain SQL and fills the index again from every name.
    void theNameIndexOfAnOlderRegisterIsKeptInPlainSqlOnOpen()
    {
        if (db().engine() != DatabaseAlias::Engine::SQLite)
            QSKIP("PostgreSQL keeps the index with the functions of the schema");
        for (const char *trigger : {"insert", "update", "delete"})
            reg->run(QStringLiteral("drop trigger student_name_search_%1").arg(trigger));
        search::prepareNameIndex(db(), search::IndexSql::ProgramFunctions,
                                 search::PostgresIndex::OnNames);
        addCase(1, QStringLiteral("أحمد سالم"), false);
        addCase(2, QStringLiteral("مريم"), false);
        reg->run("update student set stud_name = 'إيمان' where stud_code = 2");
        reg->run("update schema_version set version = 2");
        reopen();
        QCOMPARE(reg->count("select count(*) from sqlite_master where type = 'trigger' and "
                            "sql like '%simat%'"),
                 0);
        QCOMPARE(casesFoundBy({"احمد", "س", "يم", "مريم", "ري"}),
                 QStringList({"1", "1", "1", "0", "0"}));
    }

    // A PostgreSQL register whose names were indexed on themselves: the migration writes every
    // name into the table of searched names, telling how far it has gone, and drops that index;
    // the trigger keeps the table as cases are named anew and deleted.
    void theNamesOfAnOlderPostgresRegisterAreSearchedInATableOfTheirOwn()
    {
        if (db().engine() != DatabaseAlias::Engine::PostgreSQL)
            QSKIP("SQLite keeps its full-text index of the names");
        reg->run("drop trigger student_search_kept on student");
        reg->run("drop table student_search, student_search_gram");
        search::prepareNameIndex(db(), search::IndexSql::PlainSql, search::PostgresIndex::OnNames);
        addCase(1, QStringLiteral("أحمد سالم"), false);
        addCase(2, QStringLiteral("مريم"), false);
        addCase(3, QStringLiteral("فاطمة عبد الله"), false);
        reg->run(QStringLiteral("update schema_version set version = %1")
                     .arg(schema::currentVersion() - 1));
        QList<qint64> reported;
        db().setMigrationProgress([&](qint64 done, qint64 total) {
            reported << done << total;
            return true;
        });
        reopen();
        db().setMigrationProgress({});
        QCOMPARE(reported.mid(reported.size() - 2), QList<qint64>({3, 3}));
        QCOMPARE(reg->count("select count(*) from pg_indexes where indexname like 'student_name%'"),
                 0);
        const QStringList typed = {"احمد", "د سال", "ه عبد", "م", "يم", "مريم", "ظ"};
        QCOMPARE(casesFoundBy(typed), QStringList({"1", "1", "1", "3", "1", "1", "0"}));
        reg->run("update student set stud_name = 'إيمان' where stud_code = 2");
        reg->run("delete from student where stud_code = 3");
        QCOMPARE(casesFoundBy(typed), QStringList({"1", "1", "0", "2", "1", "0", "0"}));
        addCase(3, QStringLiteral("ظافر"), false);
        QCOMPARE(casesFoundBy({"ظ", "فاطمه"}), QStringList({"1", "0"}));
    }

    // A reader that has what it wanted stops the read: the rows the server has yet to send,
    // ten seconds of them here, are never waited for, and the connection serves the next read.
    void aReadThatItsReaderStopsEndsAtOnce()
    {
        if (db().engine() != DatabaseAlias::Engine::PostgreSQL)
            QSKIP("SQLite steps no further than its reader asks");
        Statement slow(db(), "SlowRows",
                       {"select n, pg_sleep(0.001) from generate_series(1, 10000) as n"});
        struct Enough {};
        QElapsedTimer read;
        read.start();
        try {
            slow.readEach([](const QSqlQuery &) { throw Enough{}; });
        } catch (const Enough &) {
        }
        QVERIFY2(read.elapsed() < 3000, qPrintable(QString::number(read.elapsed())));
        QCOMPARE(reg->count("select 7"), 7);
    }

    void yearAndDatesCompareExactly()
    {
        addCase(1, QStringLiteral("سارة"), false);
        addTest(4, "2025-12-31", 1, {});
        addTest(9, "2025-03-01", 1, {});
        addTest(2, "2026-01-01", 1, {});
        m_dm->GetSerialQuery->setParam("param1", 2025);
        m_dm->GetSerialQuery->setParam("param2", 0);
        QCOMPARE(m_dm->nextSerial("test_no", "test_hdr",
                                  "where year(test_date)=:param1 and branch_no=:param2"),
                 10);
        m_dm->GetSerialQuery->setParam("param1", 2027);
        QCOMPARE(m_dm->nextSerial("test_no", "test_hdr",
                                  "where year(test_date)=:param1 and branch_no=:param2"),
                 1);

        Statement period(db(), "Period",
                         {"select count(*) as tests from test_hdr",
                          "where test_date between :from_date and :to_date"});
        period.declare("from_date", ParamType::Date);
        period.declare("to_date", ParamType::Date);
        period.setParam("from_date", QDate(2025, 3, 1));
        period.setParam("to_date", QDate(2025, 12, 31));
        period.open();
        QCOMPARE(period.intValue("tests"), 2);
    }

    void updateAndDeleteWithATableAlias()
    {
        addCase(1, QStringLiteral("سارة"), false);
        addTest(5, "2026-02-02", 1, {3, 3});
        addTest(6, "2026-02-03", 1, {1});
        Statement close(
            db(), "CloseStudMeas",
            {"update test_hdr as a set test_status = 0 where a.branch_no=:branch_no and "
             "a.test_no=:test_no and a.test_date=:test_date and a.stud_code=:stud_code"});
        Statement remove(
            db(), "DeleteStudMeasDtl",
            {"delete from test_dtl as a where a.branch_no=:branch_no and "
             "a.test_no=:test_no and a.test_date=:test_date and a.stud_code=:stud_code"});
        for (Statement *s : {&close, &remove}) {
            s->declare("branch_no", ParamType::Integer);
            s->declare("test_no", ParamType::Integer);
            s->declare("test_date", ParamType::Date);
            s->declare("stud_code", ParamType::Integer);
            s->setParam("branch_no", 0);
            s->setParam("test_no", 5);
            s->setParam("test_date", QDate(2026, 2, 2));
            s->setParam("stud_code", 1);
        }
        QCOMPARE(close.exec(), 1);
        QCOMPARE(countOf(db(), "select count(*) from test_hdr where test_status=0"), 1);
        QCOMPARE(countOf(db(), "select count(*) from test_hdr where test_status=0 and test_no=5"),
                 1);
        QCOMPARE(remove.exec(), 2);
        QCOMPARE(countOf(db(), "select count(*) from test_dtl"), 1);
    }

    void percentagesOfMarksKeepTheirFraction()
    {
        addCase(1, QStringLiteral("سارة"), false);
        addTest(1, "2026-05-05", 1, QList<int>(10, 1));
        addTest(2, "2026-05-06", 1, {3, 3, 1, 1, 2, 2, 3, 1, 2, 2});
        addTest(3, "2026-05-07", 1, QList<int>(10, 3));
        Statement perc(db(), "Perc",
                       {"select count(*) as n, sum(b.ques_mark) as marks,",
                        "(sum(b.ques_mark) / (count(*)*3)) * 100 as group_perc",
                        "from test_dtl as b where b.test_no=:test_no"});
        perc.declare("test_no", ParamType::Integer);
        const QList<double> expected = {100.0 / 3.0, 200.0 / 3.0, 100.0};
        for (int test = 1; test <= 3; ++test) {
            perc.setParam("test_no", test);
            perc.open();
            QCOMPARE(perc.intValue("n"), 10);
            QVERIFY2(qAbs(perc.realValue("group_perc") - expected.at(test - 1)) < 1e-9,
                     qPrintable(perc.textValue("group_perc")));
        }
        addTest(4, "2026-05-08", 1, {3, 3, 3, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        perc.setParam("test_no", 4);
        perc.open();
        QCOMPARE(QString::number(perc.realValue("group_perc"), 'f', 2), QStringLiteral("50.00"));
        QVERIFY(perc.realValue("group_perc") >= 50.0);
        QCOMPARE(perc.intValue("marks"), 30);
    }

    void aRolledBackTransactionLeavesNoRow()
    {
        const bool saved = db().inTransaction([this] {
            reg->testerClass("أ", {.code = 90});
            reg->testerClass("ب", {.code = 90});
        });
        QVERIFY(!saved);
        QVERIFY(!db().lastFailure().isEmpty());
        QCOMPARE(countOf(db(), "select count(*) from tester_class where tester_class_id=90"), 0);
        QVERIFY(db().inTransaction([this] { reg->testerClass("ج", {.code = 91}); }));
        QCOMPARE(countOf(db(), "select count(*) from tester_class where tester_class_id=91"), 1);
    }

    void newCodesFollowTheGreatest()
    {
        QCOMPARE(m_dm->nextSerial("tester_id", "tester"), 1);
        reg->tester("ع", 1, {.code = 41});
        QCOMPARE(m_dm->nextSerial("tester_id", "tester"), 42);
        QVERIFY_THROWS_EXCEPTION(Error, m_dm->nextSerial("tester_id", "tester; drop table tester"));
        QVERIFY_THROWS_EXCEPTION(Error, m_dm->nextSerial("tester_id", "tester\n"));
        QCOMPARE(countOf(db(), "select count(*) from tester"), 1);
    }

    void theQuestionCountIsFoundUnderBothItsNames()
    {
        Statement *count = m_dm->statement("MeasQuesCountQuery");
        QCOMPARE(count, m_dm->GetMeasQuesCountQuery);
        QCOMPARE(m_dm->statement("GetMeasQuesCountQuery"), count);
        count->open();
        QCOMPARE(count->intValue("meas_ques_count"),
                 countOf(db(), "select count(*) from test_ques"));
    }

    void aFailingReadThrowsAndTheStatementStaysUsable()
    {
        Statement broken(db(), "Broken", {"select * from no_such_table"});
        QVERIFY_THROWS_EXCEPTION(Error, broken.open());
        QVERIFY(!broken.isOpen());
        broken.setLines({"select count(*) as c from test_ques"});
        broken.open();
        QVERIFY(broken.intValue("c") >= 40);
        QVERIFY_THROWS_EXCEPTION(Error, broken.value("no_column"));
        QVERIFY_THROWS_EXCEPTION(Error, broken.setParam("undeclared", 1));
    }

    // A read that would run for minutes: on SQLite one that works long before its first row, on
    // PostgreSQL one whose rows come slowly (there it stops between two rows; each row fills the
    // server's buffer, which it sends once full).
    void aLongReadStopsSoonAfterItsWatchSaysSoAndTheConnectionGoesOn()
    {
        const bool sqlite = db().engine() == DatabaseAlias::Engine::SQLite;
        Statement slow(db(), "Slow",
                       {sqlite ? "with recursive n(i) as (select 1 union all select i + 1 from n "
                                 "where i < 2000000000) select count(*) as c from n"
                               : "select i, repeat('x', 9000) as filler, pg_sleep(0.01) from "
                                 "generate_series(1, 100000) as i"});
        QElapsedTimer clock;
        clock.start();
        constexpr int goesOnMs = 300;
        int told = 0;
        int rows = 0;
        {
            const WatchedReads watch(db(), [&] {
                ++told;
                return clock.elapsed() < goesOnMs;
            });
            QVERIFY_THROWS_EXCEPTION(Stopped, slow.readEach([&](const QSqlQuery &) { ++rows; }));
        }
        QVERIFY2(clock.elapsed() < goesOnMs + 500, qPrintable(QString::number(clock.elapsed())));
        // Told every few hundredths of a second meanwhile.
        QVERIFY2(told >= 5, qPrintable(QString::number(told)));
        QCOMPARE(reg->value("select count(*) from test_ques_group"), QStringLiteral("5"));
        // Unwatched, a read runs to its end.
        slow.setLines({"select count(*) as c from test_ques"});
        slow.open();
        QVERIFY(slow.intValue("c") >= 40);
        QVERIFY(!sqlite || rows == 0);
    }

    // Through a statement of its own: what the statement binds is what is tested.
    void controlCharactersNeverReachATable()
    {
        Statement add(db(), "AddClass",
                      {"insert into tester_class (tester_class_id, tester_class_name) "
                       "values (5, :name)"});
        add.declare("name", ParamType::Text);
        const QString typed = QStringLiteral("أخصائى") + QChar(0) + QStringLiteral(" نطق") +
                              QChar(1) + QChar(0x7f) + QChar(0x1b) + QChar(0x85);
        add.setParam("name", typed);
        add.exec();
        Statement read(db(), "ReadClass",
                       {"select tester_class_name from tester_class where tester_class_id=5"});
        read.open();
        QCOMPARE(read.textValue("tester_class_name"), QStringLiteral("أخصائى نطق"));
    }

    // A lone surrogate or a noncharacter is stored as U+FFFD and keeps the letter after it; the
    // embeddings, overrides and isolates of bidi are dropped, its two marks stay.
    void invalidCharactersAndBidiControlsNeverReachATable()
    {
        Statement add(db(), "AddClass",
                      {"insert into tester_class (tester_class_id, tester_class_name) "
                       "values (6, :name)"});
        add.declare("name", ParamType::Text);
        const QChar replacement(QChar::ReplacementCharacter);
        const QString smile = QString::fromUcs4(U"\U0001F600", 1);
        QString typed = QStringLiteral("سارة") + QChar(0xD83D) + QStringLiteral("ب") +
                        QChar(0xDC00) + QStringLiteral("ج") + QChar(0xFFFF) + QChar(0xFDD0) +
                        smile + QChar(0xD83F) + QChar(0xDFFE);
        QString shown = QStringLiteral("سارة") + replacement + QStringLiteral("ب") + replacement +
                        QStringLiteral("ج") + replacement + replacement + smile + replacement;
        for (const char16_t control :
             {0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069})
            typed += QChar(control) + QStringLiteral("د");
        shown += QString(9, QChar(u'د'));
        typed += QChar(0x200E) + QStringLiteral("هـ") + QChar(0x200F) + QChar(0xDFFF);
        shown += QChar(0x200E) + QStringLiteral("هـ") + QChar(0x200F) + replacement;
        add.setParam("name", typed);
        add.exec();
        Statement read(db(), "ReadClass",
                       {"select tester_class_name from tester_class where tester_class_id=6"});
        read.open();
        QCOMPARE(read.textValue("tester_class_name"), shown);
    }

    // A register from before test numbers were guarded: its duplicates are named, not changed,
    // until they are put right.
    void duplicateTestNumbersAreReportedUntilPutRight()
    {
        QCOMPARE(db().takeOpenWarning(), QString());
        reg->run("drop index test_hdr_number_of_year");
        reg->run("drop table schema_version");
        addCase(1, QStringLiteral("سارة"), false);
        addCase(2, QStringLiteral("خالد"), false);
        addTest(4, "2025-03-01", 1, {3});
        addTest(4, "2025-09-09", 2, {1});
        addTest(4, "2026-01-01", 2, {1});
        for (int opening = 0; opening < 2; ++opening) {
            db().close();
            db().open(parseAlias(m_database->alias()));
            QCOMPARE(db().takeOpenWarning(),
                     QStringLiteral("توجد أرقام اختبارات مكررة في سجل الاختبارات، ولم يُغيَّر منها "
                                    "شيء: رقم 4 لسنة 2025 في الفرع 0 (عدد الاختبارات 2). صحح هذه "
                                    "الأرقام حتى يمنع النظام تكرار رقم الاختبار في السنة."));
            QCOMPARE(countOf(db(), "select count(*) from test_hdr where test_no=4"), 3);
            QCOMPARE(countOf(db(), "select count(*) from test_dtl where test_no=4"), 3);
        }
        reg->run("update test_hdr set test_no=5 where stud_code=2 and test_date='2025-09-09'");
        db().close();
        db().open(parseAlias(m_database->alias()));
        QCOMPARE(db().takeOpenWarning(), QString());
        QCOMPARE(countOf(db(), "select max(version) from schema_version"),
                 schema::currentVersion());
        QVERIFY_THROWS_EXCEPTION(Error, addTest(5, "2025-12-30", 1, {}));
        addTest(5, "2026-12-30", 1, {});
    }

    void aliasesCarryTheirOwnCredentialsOrNameAService()
    {
        if (engineOfRow() != TestDatabase::Engine::SQLite)
            QSKIP("reading an alias needs no server");
        const DatabaseAlias full = parseAlias("postgresql://centre:s%23cret@db.local:5433/simat");
        QCOMPARE(full.userName, QStringLiteral("centre"));
        QCOMPARE(full.password, QStringLiteral("s#cret"));
        QCOMPARE(full.host, QStringLiteral("db.local"));
        QCOMPARE(full.port, 5433);
        QCOMPARE(full.databaseName, QStringLiteral("simat"));
        QCOMPARE(full.connectOptions, QString());
        QCOMPARE(parseAlias("postgresql://simat@db.local/simat").port, -1);
        const DatabaseAlias service = parseAlias("postgresql://?service=centre");
        QCOMPARE(service.engine, DatabaseAlias::Engine::PostgreSQL);
        QCOMPARE(service.host, QString());
        QCOMPARE(service.connectOptions, QStringLiteral("service='centre'"));
        const DatabaseAlias named = parseAlias("postgresql:///simat?service=it's&sslmode=require");
        QCOMPARE(named.databaseName, QStringLiteral("simat"));
        QCOMPARE(named.connectOptions, QStringLiteral("service='it\\'s' sslmode='require'"));
        const DatabaseAlias keyword =
            parseAlias("postgresql:///simat?service=centre&password=p%26w");
        QCOMPARE(keyword.connectOptions, QStringLiteral("service='centre'"));
        QCOMPARE(keyword.password, QStringLiteral("p&w"));
        QVERIFY_THROWS_EXCEPTION(Error, parseAlias("postgresql:///simat"));
        QVERIFY_THROWS_EXCEPTION(Error, parseAlias("postgresql://db.local/simat?host%3Dx=1"));
    }

    void noMessageShowsTheAliasPassword()
    {
        if (engineOfRow() != TestDatabase::Engine::SQLite)
            QSKIP("reading an alias needs no server");
        QCOMPARE(withoutPasswords("في postgresql://centre:s%23cret@db.local:5433/simat الآن"),
                 QStringLiteral("في postgresql://centre:****@db.local:5433/simat الآن"));
        QCOMPARE(withoutPasswords("postgres://centre:p@ss/w@db.local/simat\nx@y"),
                 QStringLiteral("postgres://centre:****@db.local/simat\nx@y"));
        QCOMPARE(withoutPasswords("postgresql://centre@db.local:5433/simat"),
                 QStringLiteral("postgresql://centre@db.local:5433/simat"));
        QCOMPARE(withoutPasswords("postgresql:///simat?service=centre&password=abc&sslmode=x"),
                 QStringLiteral("postgresql:///simat?service=centre&password=****&sslmode=x"));
        QCOMPARE(withoutPasswords("service='centre' password='it\\'s' sslmode='require'"),
                 QStringLiteral("service='centre' password=**** sslmode='require'"));
        try {
            parseAlias("postgresql://centre:s3cret@db.local:port/simat");
            QFAIL("an alias with a port that is not a number was read");
        } catch (const Error &error) {
            QCOMPARE(error.text(),
                     QStringLiteral("تعريف قاعدة البيانات VUM غير صحيح: "
                                    "\u2066postgresql://centre:****@db.local:port/simat\u2069"));
        }
    }

    // A second connection to the same server, as another workstation's.
    static QSqlDatabase otherWorkstation(const DatabaseAlias &alias)
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QPSQL", "other-workstation");
        other.setHostName(alias.host);
        other.setPort(alias.port);
        other.setUserName(alias.userName);
        other.setDatabaseName(alias.databaseName);
        if (!other.open())
            qFatal("%s", qPrintable(other.lastError().text()));
        return other;
    }

    void aLockHeldElsewhereEndsTheSaveWithinTheLimitWithNothingWritten()
    {
        if (engineOfRow() != TestDatabase::Engine::PostgreSQL)
            QSKIP("SQLite's own wait is tested with two processes");
        int busySignals = 0;
        db().setBusyHook([&](bool waiting) { busySignals += waiting ? 1 : 0; });
        {
            QSqlDatabase other = otherWorkstation(db().alias());
            QVERIFY(other.transaction());
            QVERIFY(QSqlQuery(other).exec("lock table tester_class in exclusive mode"));
            QElapsedTimer took;
            took.start();
            const bool saved = db().inTransaction([&] {
                db().execute("insert into tester_class (tester_class_id, tester_class_name) "
                             "values (91, 'x')");
            });
            QVERIFY(!saved);
            QVERIFY2(took.elapsed() < Database::lockWaitMs + 3000, qPrintable(db().lastFailure()));
            QVERIFY(failureExplanation(db().lastFailure()).contains("حاول مرة أخرى بعد قليل"));
            other.rollback();
        }
        QSqlDatabase::removeDatabase("other-workstation");
        db().setBusyHook({});
        QCOMPARE(busySignals, 1);
        QCOMPARE(reg->value("select count(*) from tester_class where tester_class_id = 91"),
                 QStringLiteral("0"));
    }

    void aConnectionTheServerEndedIsReopenedBeforeTheNextStatement()
    {
        if (engineOfRow() != TestDatabase::Engine::PostgreSQL)
            QSKIP("a server's connection");
        const QString ended = reg->value("select pg_backend_pid()");
        {
            QSqlDatabase other = otherWorkstation(db().alias());
            QVERIFY(QSqlQuery(other).exec("select pg_terminate_backend(" + ended + ")"));
        }
        QSqlDatabase::removeDatabase("other-workstation");
        QTest::qWait(100);
        db().reopenIfLost();
        QVERIFY(reg->value("select pg_backend_pid()") != ended);
    }

    void aServiceNamesTheServerAndTheDatabase()
    {
        if (engineOfRow() != TestDatabase::Engine::PostgreSQL)
            QSKIP("a libpq service names a server");
        const DatabaseAlias direct = parseAlias(m_database->alias());
        QTemporaryDir folder;
        QFile services(folder.filePath("pg_service.conf"));
        QVERIFY(services.open(QIODevice::WriteOnly));
        services.write(QStringLiteral("[centre]\nhost=%1\nport=%2\nuser=%3\ndbname=%4\n")
                           .arg(direct.host)
                           .arg(direct.port)
                           .arg(direct.userName, direct.databaseName)
                           .toUtf8());
        services.close();
        qputenv("PGSERVICEFILE", services.fileName().toUtf8());
        reg->testerClass("خ", {.code = 78});
        db().close();
        db().open(parseAlias("postgresql://?service=centre"));
        QCOMPARE(countOf(db(), "select count(*) from tester_class where tester_class_id=78"), 1);
        db().close();
        // What the alias names itself goes before the service's.
        QVERIFY_THROWS_EXCEPTION(
            Error, db().open(parseAlias("postgresql:///no_such_database?service=centre")));
        qunsetenv("PGSERVICEFILE");
    }

    void theEmbeddedDatabaseIsItsOwnersAloneAndSyncedAtEveryCommit()
    {
        if (engineOfRow() != TestDatabase::Engine::SQLite)
            QSKIP("an embedded database");
        QTemporaryDir folder;
        const QString path = folder.filePath("centre/simat.db");
        db().close();
        db().open(parseAlias("sqlite:" + path));
        reg->testerClass("ط", {.code = 79});
        QCOMPARE(countOf(db(), "pragma synchronous"), 2);
        QSqlQuery journal(db().connection());
        QVERIFY(journal.exec("pragma journal_mode") && journal.next());
        QCOMPARE(journal.value(0).toString(), QStringLiteral("wal"));
        const QFileDevice::Permissions othersAndGroup =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        for (const QString &file :
             {path, path + "-wal", path + "-shm", folder.filePath("centre")}) {
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            QVERIFY2(!(QFile::permissions(file) & othersAndGroup), qPrintable(file));
        }
    }

    // What a save reported done stays though a file dialog browsed the database's folder and
    // another program opened and closed the database meanwhile, and the program then died.
    void savesOutliveAFileDialogAnotherReaderAndAKill()
    {
        if (engineOfRow() != TestDatabase::Engine::SQLite)
            QSKIP("an embedded database");
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath("Documents"));
        const QString folder = home.filePath("data");
        const QString path = folder + "/simat.db";
        QProcess worker;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.remove("XDG_CONFIG_HOME");
        worker.setProcessEnvironment(environment);
        worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        worker.start(SIMAT_DURABILITY_WORKER, {path});
        QCOMPARE(ask(worker, "save 1"), QStringLiteral("saved 1"));
        QCOMPARE(ask(worker, "dialog " + folder), "dialog opened in " + home.filePath("Documents"));
        QCOMPARE(testsIn(path, "another-program"), 1);
        QCOMPARE(ask(worker, "close"), QStringLiteral("closed"));
        QCOMPARE(ask(worker, "save 2"), QStringLiteral("saved 2"));
        worker.kill();
        QVERIFY(worker.waitForFinished());
        QCOMPARE(testsIn(path, "after-the-kill"), 2);
    }

    void anExistingDatabaseIsOpenedAsItIs()
    {
        reg->testerClass("د", {.code = 77});
        db().close();
        db().open(parseAlias(m_database->alias()));
        QCOMPARE(countOf(db(), "select count(*) from tester_class where tester_class_id=77"), 1);
        QCOMPARE(countOf(db(), "select count(*) from users"), 1);
    }

    void anEmbeddedRegisterWhoseFileOrFolderTakesNoWritingOpensReadOnly()
    {
        if (engineOfRow() != TestDatabase::Engine::SQLite)
            QSKIP("an embedded database");
        const QString readOnly =
            QStringLiteral("ملف قاعدة البيانات أو المجلد الذي يحمله للقراءة فقط");
        const DatabaseAlias alias = parseAlias(m_database->alias());
        reg->testerClass("و", {.code = 76});
        QVERIFY(!db().isReadOnly());
        db().close();
        {
            ReadOnlyFile file(alias.filePath);
            if (!file.done())
                QSKIP("this test may not mount");
            db().open(alias);
            checkOnlyReadable(readOnly);
            db().close();
        }
        ScratchDisk disk("8M");
        if (!disk.mounted())
            QSKIP("this test may not mount");
        const DatabaseAlias onDisk = parseAlias("sqlite:" + disk.filePath("simat.db"));
        db().open(onDisk);
        reg->testerClass("و", {.code = 76});
        db().close();
        QVERIFY(disk.makeReadOnly());
        db().open(onDisk);
        checkOnlyReadable(readOnly);
        db().close();
    }

    void aServerThatTakesNoChangesOpensReadOnly()
    {
        if (engineOfRow() != TestDatabase::Engine::PostgreSQL)
            QSKIP("a database server");
        const DatabaseAlias alias = parseAlias(m_database->alias());
        reg->testerClass("و", {.code = 76});
        QVERIFY(!db().isReadOnly());
        reg->run("alter database " + alias.databaseName +
                 " set default_transaction_read_only = on");
        db().close();
        db().open(alias);
        checkOnlyReadable(QStringLiteral("خادم قاعدة البيانات يقبل القراءة فقط الآن"));
    }

    // The field a refused value was typed in is named in Arabic where the program knows it,
    // as it is otherwise, on both engines.
    void aRefusedValueNamesItsField()
    {
        reg->run("create unique index student_one_file on student (stud_file_no)");
        reg->run("create unique index tester_one_name on tester (tester_name)");
        reg->caseNamed("ريم", QDate(2021, 3, 4), {.columns = {{"stud_file_no", "17"}}});
        reg->tester("نورة الفاحصة", 1);
        QVERIFY(!db().inTransaction([&] {
            reg->caseNamed("سارة", QDate(2021, 3, 4), {.columns = {{"stud_file_no", "17"}}});
        }));
        QCOMPARE(
            failureExplanation(db().lastFailure()),
            QStringLiteral("القيمة المدخلة في \"رقم ملف الطالب\" موجودة من قبل في قاعدة البيانات، "
                           "فلم يتغير شيء - غيّرها ثم احفظ مرة أخرى"));
        QVERIFY(!db().inTransaction([&] { reg->tester("نورة الفاحصة", 1); }));
        QCOMPARE(failureExplanation(db().lastFailure()),
                 QStringLiteral("القيمة المدخلة في \"الوصف\" موجودة من قبل في قاعدة البيانات، "
                                "فلم يتغير شيء - غيّرها ثم احفظ مرة أخرى"));
        reg->run("create table kept (kept_value integer, constraint kept_small check (kept_value < "
                 "10))");
        QVERIFY(!db().inTransaction([&] { db().execute("insert into kept values (12)"); }));
        QCOMPARE(
            failureExplanation(db().lastFailure()),
            QStringLiteral("قاعدة البيانات لا تقبل القيمة المدخلة في \"\u2066kept_small\u2069\"، "
                           "فلم يتغير شيء - صححها ثم احفظ مرة أخرى"));
    }
};

SIMAT_TEST_MAIN(DataTest)
#include "test_data.moc"
