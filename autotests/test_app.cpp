// The program's shell through its real screens: start-up, the first screen, login, the main
// menu, and the general error handler, on SQLite and PostgreSQL.
#include "fixtures.h"
#include "register_builder.h"

#include "app/platform.h"
#include "app/startup.h"
#include "data/accounts.h"
#include "data/dm.h"
#include "ui/global.h"
#include "ui/jpeg.h"
#include "ui/messages.h"
#include "ui/screens.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <optional>

using namespace simat;
using namespace simat::testing;

namespace {

template <typename T = QAbstractButton> T *control(const QString &screen, const QString &name)
{
    QWidget *window = screens::find(screen);
    T *found = window ? window->findChild<T *>(name) : nullptr;
    if (!found)
        qFatal("no control %s on %s", qPrintable(name), qPrintable(screen));
    return found;
}

// Records the value of StartTestFromMenu at the moment the test screen is shown.
class FlagAtShow : public QObject {
public:
    bool seen = false;
    bool valueAtShow = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            seen = true;
            valueAtShow = globals().StartTestFromMenu;
        }
        return false;
    }
};

} // namespace

class AppTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestRegister> reg;

    TDataModule1 *dm() { return TDataModule1::instance(); }

    void typeLogin(const QString &code, const QString &password)
    {
        auto *user = control<QLineEdit>("LoginForm", "Euser_code");
        auto *word = control<QLineEdit>("LoginForm", "Epassword");
        user->clear();
        word->clear();
        QTest::keyClicks(user, code);
        QTest::keyClicks(word, password);
    }

    void clickLogin() { QTest::mouseClick(control("LoginForm", "spLogin"), Qt::LeftButton); }

    void login(const QString &code, const QString &password)
    {
        screens::show("LoginForm");
        typeLogin(code, password);
        BoxAnswerer boxes;
        clickLogin();
        QCOMPARE(boxes.count(), 0);
    }

    // The installation's administrator, who chose administratorPassword at the first login.
    void loginAsAdministrator()
    {
        dm()->openDatabase();
        reg->password(1, administratorPassword);
        login("1", administratorPassword);
    }

    QWidget *passwordWindow() { return screen("ChangePasswordForm"); }

    // An account of the register, which opens as a login would open it.
    void addUser(int code, int level, bool active = true)
    {
        dm()->openDatabase();
        reg->account({.code = code, .level = level, .active = active});
    }

    // Makes VUM name the alias and creates its register as the first login would, its
    // administrator's password already chosen.
    void prepareRegister(const QString &alias)
    {
        qputenv("SIMAT_ALIAS_VUM", alias.toUtf8());
        dm()->openDatabase();
        reg->password(1, administratorPassword);
    }

    // The boxes a login as the administrator gave.
    QStringList boxesOfLogin()
    {
        screens::show("LoginForm");
        typeLogin("1", administratorPassword);
        BoxAnswerer boxes;
        clickLogin();
        return boxes.texts;
    }

    void openTesterClasses()
    {
        control("MainForm", "SP_basic_data")->click();
        control("BasicDataMainForm", "SP_class_testers")->click();
        QVERIFY(screen("SetupDataForm")->isVisible());
    }

    struct Shown {
        QStringList texts;
        QStringList details;
    };

    // Types the name of a new tester class and saves it, as a person does; the boxes that
    // followed (none when it was saved).
    Shown saveTesterClass(const QString &name)
    {
        auto *description = control<QLineEdit>("SetupDataForm", "Edesc");
        description->clear();
        typeText(description, name);
        BoxAnswerer boxes;
        QTest::mouseClick(control("SetupDataForm", "spSave"), Qt::LeftButton);
        return {boxes.texts, boxes.details};
    }

    int testerClassesNamed(const QString &name)
    {
        return reg->count(
            QStringLiteral("select count(*) from tester_class where tester_class_name = '%1'")
                .arg(name));
    }

    // Another program's connection to the register of the test, or another workstation's.
    QSqlDatabase anotherConnection()
    {
        const DatabaseAlias alias = parseAlias(reg->database().alias());
        const bool sqlite = alias.engine == DatabaseAlias::Engine::SQLite;
        QSqlDatabase other =
            QSqlDatabase::addDatabase(sqlite ? "QSQLITE" : "QPSQL", "another-program");
        other.setDatabaseName(sqlite ? alias.filePath : alias.databaseName);
        other.setHostName(alias.host);
        other.setPort(alias.port);
        other.setUserName(alias.userName);
        if (!other.open())
            qFatal("%s", qPrintable(other.lastError().text()));
        return other;
    }

    // As the server's administrator would, from a connection of its own.
    void endTheProgramsConnections()
    {
        {
            QSqlDatabase admin = anotherConnection();
            QSqlQuery(admin).exec("select pg_terminate_backend(pid, 5000) from pg_stat_activity "
                                  "where datname = current_database() and "
                                  "pid <> pg_backend_pid()");
        }
        QSqlDatabase::removeDatabase("another-program");
    }

    // Before a disk or a server of the test's own goes.
    void leaveTheRegister()
    {
        closeScreens();
        dm()->Database1.close();
    }

    void hideAllButTheFirstScreen()
    {
        for (QObject *object : screens::all()) {
            auto *window = qobject_cast<QWidget *>(object);
            if (window && window->objectName() != QLatin1String("StartupForm"))
                window->hide();
        }
    }

private slots:
    void initTestCase_data() { addEngineRows(); }

    void initTestCase()
    {
        quietOffscreenPlatform();
        QDir::setCurrent(QDir::tempPath());
        app::createScreens();
        screen("StartupForm")->show();
    }

    void init()
    {
        SIMAT_NEW_REGISTER_OF_ROW(reg, std::nullopt);
        globals().session = Session();
        hideAllButTheFirstScreen();
    }

    void cleanup() { reg.reset(); }

    void everyScreenIsBuiltOnceWhenFirstAskedForUnderItsName()
    {
        const QStringList declared = screens::names();
        QCOMPARE(declared, QStringList({"DataModule1",
                                        "StartupForm",
                                        "LoginForm",
                                        "MainForm",
                                        "SetupDataForm",
                                        "SetupDataLevel2Form",
                                        "SetupDataReportForm",
                                        "SetupDataReportLevel2Form",
                                        "SearchForm",
                                        "BasicDataMainForm",
                                        "StudentsForm",
                                        "StudentQueryForm",
                                        "UsersForm",
                                        "MeasureDiagonsisForm",
                                        "MeasDiagReportForm",
                                        "CaseMeasuresListForm",
                                        "MeasDiagSummaryReportForm",
                                        "InquiresReportsForm",
                                        "IntervalForm",
                                        "AllCasesReport",
                                        "CaseTestsCompareReport",
                                        "CaseCourseReport",
                                        "AuditLogForm",
                                        "RecordHistoryForm",
                                        "AuditLogReport",
                                        "StudentsReportForm",
                                        "SetupOptionsForm",
                                        "ChangePasswordForm",
                                        "ImportCasesForm"}));
        QVERIFY(!screens::all().contains(nullptr));
        for (const QString &name : declared) {
            QObject *built = screens::object(name);
            QVERIFY2(built, qPrintable(name));
            QCOMPARE(built->objectName(), name);
            QCOMPARE(screens::object(name), built);
        }
        app::createScreens();
        QCOMPARE(screens::names(), declared);
        QCOMPARE(screens::all().size(), declared.size());
        QVERIFY(!screens::object("NoSuchForm"));
        QCOMPARE(screen("LoginForm")->windowTitle(), QStringLiteral("الدخول على النظام"));
        QCOMPARE(screen("MainForm")->windowTitle(), QStringLiteral("الرئيسية"));
        QCOMPARE(screen("SearchForm")->windowTitle(), QStringLiteral("البحث بالاسم"));
        QCOMPARE(screen("MeasureDiagonsisForm")->windowTitle(),
                 QStringLiteral("اختبار مقياس سمات التوحد"));
        QCOMPARE(screen("InquiresReportsForm")->windowTitle(), QStringLiteral("إستعلام وتقارير"));
        QCOMPARE(screen("ChangePasswordForm")->windowTitle(), QStringLiteral("تغيير كلمة المرور"));
        QCOMPARE(screens::object("DataModule1"), static_cast<QObject *>(dm()));
        QVERIFY(!dm()->Database1.isOpen());
        QCOMPARE(globals().AppWorkDir, QDir::tempPath());
    }

    void firstScreenOffersInstallingOnlyBeforeAnyLogin()
    {
        QWidget *first = screen("StartupForm");
        QCOMPARE(first->size(), QSize(715, 591));
        QCOMPARE(control("StartupForm", "SP_run_prog")->text(), QStringLiteral("تشغيل البرنامج"));
        QCOMPARE(control("StartupForm", "SP_install_prog")->text(),
                 QStringLiteral("تثبيت البرنامج "));
        QCOMPARE(control("StartupForm", "SP_installation_instructions")->text(),
                 QStringLiteral("تعليمات التثبيت"));
        QCOMPARE(control("StartupForm", "SP_user_guide")->text(), QStringLiteral("دليل المُستخدم"));
        QCOMPARE(control("StartupForm", "spExit")->toolTip(), QStringLiteral("خروج"));
        for (int level : {0, 1, 2, 3}) {
            globals().session.SessionUserLevel = level;
            first->hide();
            first->show();
            QCOMPARE(control("StartupForm", "SP_install_prog")->isEnabled(), level == 0);
            QCOMPARE(control("StartupForm", "SP_installation_instructions")->isEnabled(),
                     level == 0);
            QVERIFY(control("StartupForm", "SP_run_prog")->isEnabled());
        }
    }

    void runProgramLeadsToTheLoginScreen()
    {
        QTest::mouseClick(control("StartupForm", "SP_run_prog"), Qt::LeftButton);
        QVERIFY(screen("LoginForm")->isVisible());
        QApplication::setActiveWindow(screen("LoginForm"));
        QTest::keyClick(control<QLineEdit>("LoginForm", "Euser_code"), Qt::Key_F12);
        QVERIFY(!screen("LoginForm")->isVisible());
    }

    void mainMenuButtonsFollowTheLevel()
    {
        for (int level : {0, 1, 2, 3}) {
            addUser(10 + level, level);
            login(QString::number(10 + level), QStringLiteral("pw%1").arg(10 + level));
            QVERIFY(screen("MainForm")->isVisible());
            QCOMPARE(control("MainForm", "SP_start_test")->isEnabled(), level != 3);
            QCOMPARE(control("MainForm", "SP_basic_data")->isEnabled(), level != 3);
            QVERIFY(control("MainForm", "SP_inq_rep")->isEnabled());
            QCOMPARE(control<QLabel>("MainForm", "LSessionUser")->text(),
                     QStringLiteral("حساب %1 - مستوى %2").arg(10 + level).arg(level));
            screen("MainForm")->hide();
        }
        globals().session = Session();
        screen("MainForm")->show();
        QVERIFY(control("MainForm", "SP_start_test")->isEnabled());
        QVERIFY(control("MainForm", "SP_basic_data")->isEnabled());
    }

    void startTestFlagIsSetOnlyWhileTheTestScreenShows()
    {
        loginAsAdministrator();
        FlagAtShow watcher;
        screen("MeasureDiagonsisForm")->installEventFilter(&watcher);
        QTest::mouseClick(control("MainForm", "SP_start_test"), Qt::LeftButton);
        QVERIFY(watcher.seen);
        QVERIFY(watcher.valueAtShow);
        QVERIFY(screen("MeasureDiagonsisForm")->isVisible());
        QVERIFY(!globals().StartTestFromMenu);
        QTest::mouseClick(control("MainForm", "SP_start_test"), Qt::LeftButton);
        QVERIFY(!globals().StartTestFromMenu);
        screen("MeasureDiagonsisForm")->removeEventFilter(&watcher);
    }

    void emptyFieldsAskForCodeAndPassword()
    {
        screens::show("LoginForm");
        const int beeps = messages::beepCount();
        typeLogin("1", "");
        BoxAnswerer boxes;
        QTest::keyClick(control<QLineEdit>("LoginForm", "Epassword"), Qt::Key_Return);
        typeLogin("", "12345");
        clickLogin();
        QCOMPARE(boxes.texts, QStringList(2, QStringLiteral("أدخل كود المُستخدم وكلمة المرور")));
        QCOMPARE(boxes.icons.first(), QMessageBox::Information);
        QCOMPARE(boxes.buttonTexts, QStringList({"موافق"}));
        QCOMPARE(boxes.direction, Qt::RightToLeft);
        QCOMPARE(messages::beepCount(), beeps + 2);
        QVERIFY(!dm()->Database1.isOpen());
        QVERIFY(screen("LoginForm")->isVisible());
    }

    void enterMovesFromTheCodeToThePassword()
    {
        screens::show("LoginForm");
        QApplication::setActiveWindow(screen("LoginForm"));
        auto *user = control<QLineEdit>("LoginForm", "Euser_code");
        user->setFocus();
        QTest::keyClick(user, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>("LoginForm", "Epassword"));
        QCOMPARE(user->echoMode(), QLineEdit::Password);
    }

    void unknownUsersAreRefusedAndKeepWhatWasTyped_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << "1"
                                        << "1234";
        QTest::newRow("unknown code") << "999"
                                      << "12345";
        QTest::newRow("stopped account") << "20"
                                         << "pw20";
        QTest::newRow("account of no state") << "21"
                                             << "pw21";
        QTest::newRow("account of another state") << "22"
                                                  << "pw22";
    }

    void unknownUsersAreRefusedAndKeepWhatWasTyped()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        addUser(20, 1, false);
        addUser(21, 1);
        addUser(22, 1);
        // States that the accounts screen never writes.
        reg->run("update users set is_active = null where user_code = 21");
        reg->run("update users set is_active = 2 where user_code = 22");
        screens::show("LoginForm");
        typeLogin(code, password);
        BoxAnswerer boxes;
        clickLogin();
        QCOMPARE(boxes.texts, QStringList({"مستخدم غير معرف علي النظام"}));
        QCOMPARE(boxes.icons.first(), QMessageBox::Information);
        QCOMPARE(control<QLineEdit>("LoginForm", "Euser_code")->text(), code);
        QCOMPARE(control<QLineEdit>("LoginForm", "Epassword")->text(), password);
        QVERIFY(screen("LoginForm")->isVisible());
        QVERIFY(!screen("MainForm")->isVisible());
        QCOMPARE(globals().session.SessionUserCode, 0);
    }

    void aCodeThatIsNoNumberEndsTheAttemptWithAnError()
    {
        screens::show("LoginForm");
        typeLogin("abc", "12345");
        BoxAnswerer boxes;
        clickLogin();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.icons.first(), QMessageBox::Critical);
        QVERIFY2(boxes.texts.first().contains("abc"), qPrintable(boxes.texts.first()));
        QCOMPARE(boxes.owners.first(), screen("LoginForm"));
        QVERIFY(dm()->Database1.isOpen());
        QVERIFY(globals().ChecklistQuestionCount > 0);
        QVERIFY(screen("LoginForm")->isVisible());
        reg->password(1, administratorPassword);
        typeLogin("1", administratorPassword);
        clickLogin();
        QCOMPARE(boxes.count(), 1);
        QVERIFY(screen("MainForm")->isVisible());
    }

    void successfulLoginFillsTheSession()
    {
        loginAsAdministrator();
        QVERIFY(screen("MainForm")->isVisible());
        QVERIFY(!screen("LoginForm")->isVisible());
        QCOMPARE(control<QLineEdit>("LoginForm", "Euser_code")->text(), QString());
        QCOMPARE(control<QLineEdit>("LoginForm", "Epassword")->text(), QString());
        const Session &session = globals().session;
        QCOMPARE(session.SessionUserCode, 1);
        QCOMPARE(session.SessionUserArabicName, QStringLiteral("مدير النظام"));
        QCOMPARE(session.SessionUserLatinName, QStringLiteral("System Administrator"));
        QCOMPARE(session.SessionUserLevel, 0);
        QVERIFY(session.SessionUserPassword.isEmpty());
        const ReportHeadings &headings = globals().headings;
        QCOMPARE(headings.CompanyArabicName, QStringLiteral("اختبار مقياس سمات التوحد"));
        QCOMPARE(headings.CompanyLatinName, QStringLiteral("Autism Traits Scale Test"));
        QVERIFY(headings.BranchArabicName.isEmpty() && headings.CompanyLatinAddress.isEmpty());
        QCOMPARE(globals().ChecklistQuestionCount, 50);
    }

    void questionCountIsReloadedAtEveryFilledAttempt()
    {
        loginAsAdministrator();
        QCOMPARE(globals().ChecklistQuestionCount, 50);
        reg->question(5, 99, "سؤال إضافي");
        screens::show("LoginForm");
        typeLogin("1", "wrong");
        BoxAnswerer boxes;
        clickLogin();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(globals().ChecklistQuestionCount, 51);
        QCOMPARE(globals().session.SessionUserCode, 1);
    }

    void aLaterLoginReplacesTheSessionAndTheMenu()
    {
        loginAsAdministrator();
        QVERIFY(control("MainForm", "SP_start_test")->isEnabled());
        addUser(30, 3);
        QVERIFY(control("StartupForm", "SP_install_prog")->isEnabled());
        login("30", "pw30");
        QCOMPARE(globals().session.SessionUserLevel, 3);
        QVERIFY(screen("MainForm")->isVisible());
        QVERIFY(!control("MainForm", "SP_start_test")->isEnabled());
        QVERIFY(!control("MainForm", "SP_basic_data")->isEnabled());
        QVERIFY(!control("StartupForm", "SP_install_prog")->isEnabled());
        QVERIFY(!control("StartupForm", "SP_installation_instructions")->isEnabled());
    }

    // Logging out closes every window of the session, after asking where answers would be
    // lost; the next user finds none of them.
    void loggingOutClosesTheSessionsWindows()
    {
        addUser(20, 0);
        login("20", "pw20");
        control("MainForm", "SP_basic_data")->click();
        control("BasicDataMainForm", "SP_students")->click();
        control("MainForm", "SP_inq_rep")->click();
        control("MainForm", "SP_start_test")->click();
        auto *grid = control<QTableView>("MeasureDiagonsisForm", "SGmeas_diag");
        grid->setCurrentIndex(grid->model()->index(0, 1));
        QTest::keyClick(grid, Qt::Key_1);
        {
            BoxAnswerer stay({QMessageBox::No});
            control("MainForm", "spExit")->click();
            QCOMPARE(stay.texts, QStringList({"تأكد من أنك قمت بحفظ البيانات قبل الاستمرار - هل "
                                              "تريد الاستمرار بدون حفظ البيانات؟"}));
        }
        QVERIFY(screen("MainForm")->isVisible());
        QVERIFY(screen("MeasureDiagonsisForm")->isVisible());
        {
            BoxAnswerer leave({QMessageBox::Yes});
            control("MainForm", "spExit")->click();
        }
        QStringList open;
        for (QObject *object : screens::all()) {
            auto *window = qobject_cast<QWidget *>(object);
            if (window && window->isVisible())
                open << window->objectName();
        }
        QCOMPARE(open, QStringList({"StartupForm"}));
    }

    // A session on one register with the lookup screen open; the alias then names another,
    // new register, whose administrator still has the installation password.
    QString openLookupScreenThenNameAnotherRegister(TestDatabase &other)
    {
        loginAsAdministrator();
        control("MainForm", "SP_basic_data")->click();
        control("BasicDataMainForm", "SP_class_testers")->click();
        other.useAsVum();
        screens::show("LoginForm");
        return dm()->Database1.alias().definition;
    }

    // The user is checked on the register the alias names before anything moves to it: a
    // refused login leaves the session's register in use by the screens still open.
    void aRefusedLoginOnAnotherRegisterLeavesTheEarlierOneInUse()
    {
        TestDatabase other(engineOfRow());
        const QString sessions = openLookupScreenThenNameAnotherRegister(other);
        typeLogin("1", administratorPassword);
        {
            BoxAnswerer boxes;
            clickLogin();
            QCOMPARE(boxes.texts, QStringList({"مستخدم غير معرف علي النظام"}));
        }
        QCOMPARE(dm()->Database1.alias().definition, sessions);
        qputenv("SIMAT_ALIAS_VUM", "postgresql://simat@127.0.0.1:1/none");
        {
            BoxAnswerer boxes;
            clickLogin();
            QCOMPARE(boxes.icons, QList<QMessageBox::Icon>({QMessageBox::Critical}));
        }
        QCOMPARE(dm()->Database1.alias().definition, sessions);
        QVERIFY(screen("MainForm")->isVisible());
        QVERIFY(screen("SetupDataForm")->isVisible());
        control<QLineEdit>("SetupDataForm", "Edesc")->setText(QStringLiteral("أخصائي سلوك"));
        {
            BoxAnswerer boxes;
            control("SetupDataForm", "spSave")->click();
            QCOMPARE(boxes.count(), 0);
        }
        QCOMPARE(reg->count("select count(*) from tester_class where tester_class_name = "
                            "'أخصائي سلوك'"),
                 1);
        reg->database().useAsVum();
    }

    // An accepted login on another register first closes the earlier session's screens, each
    // asking as its closing does; one kept open keeps the session where it was.
    void anAcceptedLoginOnAnotherRegisterClosesTheEarlierScreensFirst()
    {
        TestDatabase other(engineOfRow());
        const QString sessions = openLookupScreenThenNameAnotherRegister(other);
        control<QLineEdit>("SetupDataForm", "Edesc")->setText(QStringLiteral("لم يحفظ"));
        typeLogin("1", accounts::installationPassword);
        {
            BoxAnswerer stay({QMessageBox::No});
            clickLogin();
            QCOMPARE(stay.texts, QStringList({messages::unsavedQuestion}));
        }
        QCOMPARE(dm()->Database1.alias().definition, sessions);
        QVERIFY(screen("SetupDataForm")->isVisible());
        QVERIFY(screen("LoginForm")->isVisible());
        {
            BoxAnswerer leave({QMessageBox::Yes});
            clickLogin();
            QCOMPARE(leave.texts, QStringList({messages::unsavedQuestion}));
        }
        QCOMPARE(dm()->Database1.alias().definition, other.alias());
        QVERIFY(!screen("SetupDataForm")->isVisible());
        QCOMPARE(chooseNewPassword(QStringLiteral("pw-other")),
                 QStringList({"تم تغيير كلمة المرور بنجاح"}));
        QVERIFY(screen("MainForm")->isVisible());
        closeScreens();
        dm()->Database1.close();
        reg->database().useAsVum();
    }

    // An inquirer (level 3) searches and prints through the inquiries menu but writes nothing,
    // whether through a button, a function key or the action itself.
    void anInquirerChangesNothingThroughTheInquiries()
    {
        addUser(30, 3);
        login("30", "pw30");
        control("MainForm", "SP_inq_rep")->click();
        const auto hidden = [](const char *screenName) {
            for (const char *button : {"spNew", "spSave", "spDelete"})
                QVERIFY2(!control(screenName, button)->isVisible(), button);
        };
        control("InquiresReportsForm", "spStudentsQuery")->click();
        screen("StudentQueryForm")->close();
        hidden("StudentsForm");
        QVERIFY(control<QLineEdit>("StudentsForm", "eName")->isReadOnly());
        control<QLineEdit>("StudentsForm", "eName")->setText(QStringLiteral("حالة جديدة"));
        QTest::keyClick(screen("StudentsForm"), Qt::Key_F8);
        QMetaObject::invokeMethod(screen("StudentsForm"), "spSaveClick");
        QCOMPARE(reg->count("select count(*) from student where stud_name = 'حالة جديدة'"), 0);

        control("InquiresReportsForm", "spInfoSourceQuery")->click();
        screen("SearchForm")->close();
        hidden("SetupDataLevel2Form");
        const int sources = reg->count("select count(*) from info_source");
        QMetaObject::invokeMethod(screen("SetupDataLevel2Form"), "spSaveClick");
        QMetaObject::invokeMethod(screen("SetupDataLevel2Form"), "spDeleteClick");
        QCOMPARE(reg->count("select count(*) from info_source"), sources);

        control("InquiresReportsForm", "spStudentTestQuery")->click();
        screen("SearchForm")->close();
        hidden("MeasureDiagonsisForm");
        auto *grid = control<QTableView>("MeasureDiagonsisForm", "SGmeas_diag");
        grid->setCurrentIndex(grid->model()->index(0, 1));
        QTest::keyClick(grid, Qt::Key_1);
        QCOMPARE(grid->model()->index(0, 5).data().toString(), QString());
        QMetaObject::invokeMethod(screen("MeasureDiagonsisForm"), "spSaveClick");
        QCOMPARE(reg->count("select count(*) from test_hdr"), 0);
    }

    void anUnreachableDatabaseShowsAnErrorAndTheProgramGoesOn()
    {
        QTemporaryDir folder;
        const QString notADatabase = folder.filePath("broken.db");
        QFile file(notADatabase);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        for (const QString &alias : {QStringLiteral("sqlite:") + notADatabase,
                                     QStringLiteral("postgresql://simat@127.0.0.1:1/none")}) {
            qputenv("SIMAT_ALIAS_VUM", alias.toUtf8());
            screens::show("LoginForm");
            typeLogin("1", "12345");
            BoxAnswerer boxes;
            clickLogin();
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.icons.first(), QMessageBox::Critical);
            QVERIFY2(boxes.texts.first().startsWith(QStringLiteral("تعذر فتح قاعدة البيانات")),
                     qPrintable(boxes.texts.first()));
            QVERIFY(!dm()->Database1.isOpen());
            QCOMPARE(globals().session.SessionUserCode, 0);
        }
        reg->database().useAsVum();
        loginAsAdministrator();
        QVERIFY(screen("MainForm")->isVisible());
    }

    // Whether the alias does not read or names a server that does not answer, its password is
    // in no message and no details.
    void anAliasIsNeverShownWithItsPassword()
    {
        const QString password = QStringLiteral("S3cret-pw");
        for (const QString &alias :
             {QStringLiteral("postgresql://centre:S3cret-pw@127.0.0.1:1/none"),
              QStringLiteral("postgresql://centre:S3cret-pw/x@db.local:port/none"),
              QStringLiteral("postgresql://127.0.0.1:1/none?password=S3cret-pw")}) {
            qputenv("SIMAT_ALIAS_VUM", alias.toUtf8());
            screens::show("LoginForm");
            typeLogin("1", "12345");
            BoxAnswerer boxes;
            clickLogin();
            QCOMPARE(boxes.count(), 1);
            const QString shown = boxes.texts.first() + boxes.details.first();
            QVERIFY2(!shown.contains(password), qPrintable(shown));
            QVERIFY2(!shown.contains(QStringLiteral("S3cret")), qPrintable(shown));
        }
        reg->database().useAsVum();
        loginAsAdministrator();
        QVERIFY(screen("MainForm")->isVisible());
    }

    QString storedPassword(int code)
    {
        return reg->value(
            QStringLiteral("select user_password from users where user_code = %1").arg(code));
    }

    // The number of seconds that a wait message asks for, or -1 for another message.
    static int secondsAskedIn(const QString &message)
    {
        static const QRegularExpression wait(
            QStringLiteral("^محاولات دخول كثيرة خاطئة - انتظر (\\d+) ثانية ثم حاول مرة أخرى$"));
        const QRegularExpressionMatch found = wait.match(message);
        return found.hasMatch() ? found.captured(1).toInt() : -1;
    }

    void theFirstLoginWithTheInstallationPasswordAsksForANewOne()
    {
        login("1", "12345");
        QVERIFY(passwordWindow()->isVisible());
        QCOMPARE(passwordWindow()->windowModality(), Qt::ApplicationModal);
        QVERIFY(!screen("MainForm")->isVisible());
        QVERIFY(!screen("LoginForm")->isVisible());
        auto *first = control<QLineEdit>("ChangePasswordForm", "eNewPassword");
        auto *again = control<QLineEdit>("ChangePasswordForm", "eNewPasswordAgain");
        QCOMPARE(first->echoMode(), QLineEdit::Password);
        QCOMPARE(again->echoMode(), QLineEdit::Password);
        QCOMPARE(control("ChangePasswordForm", "spSave")->toolTip(), QStringLiteral("حفظ"));
        QCOMPARE(control("ChangePasswordForm", "spExit")->toolTip(), QStringLiteral("خروج"));
        QApplication::setActiveWindow(passwordWindow());
        QCOMPARE(QApplication::focusWidget(), first);
        QTest::keyClick(first, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), again);
        const auto save = [&](const QString &one, const QString &two) {
            first->setText(one);
            again->setText(two);
            QApplication::setActiveWindow(passwordWindow());
            BoxAnswerer boxes;
            QTest::keyClick(again, Qt::Key_F8);
            return boxes.texts;
        };
        QCOMPARE(save("12345", "12345"),
                 QStringList({"لا تصلح كلمة مرور التثبيت كلمة مرور جديدة، اختر غيرها"}));
        QCOMPARE(save("abc", "abc"), QStringList({"لا بد أن تكون كلمة المرور من 4 إلى 128 حرفاً"}));
        QCOMPARE(save("Centre-2026", "Centre-2062"),
                 QStringList({"كلمتا المرور غير متطابقتين، اكتب كلمة المرور الجديدة مرة أخرى"}));
        QVERIFY(passwordWindow()->isVisible());
        QVERIFY(accounts::matches(storedPassword(1), "12345"));
        first->setText("Centre-2026");
        again->setText("Centre-2026");
        {
            BoxAnswerer boxes;
            QTest::keyClick(again, Qt::Key_Return);
            QCOMPARE(boxes.texts, QStringList({"تم تغيير كلمة المرور بنجاح"}));
        }
        QVERIFY(!passwordWindow()->isVisible());
        QVERIFY(screen("MainForm")->isVisible());
        QCOMPARE(globals().session.SessionUserCode, 1);
        QVERIFY(accounts::isHash(storedPassword(1)));
        QVERIFY(accounts::matches(storedPassword(1), "Centre-2026"));

        screen("MainForm")->hide();
        screens::show("LoginForm");
        typeLogin("1", "12345");
        BoxAnswerer boxes;
        clickLogin();
        QCOMPARE(boxes.texts, QStringList({"مستخدم غير معرف علي النظام"}));
        login("1", "Centre-2026");
        QVERIFY(screen("MainForm")->isVisible());
        QVERIFY(!passwordWindow()->isVisible());
    }

    void leavingThePasswordWindowWithoutSavingLogsOut_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("exit button") << "spExit";
        QTest::newRow("F12") << "F12";
        QTest::newRow("close box") << "close";
    }

    void leavingThePasswordWindowWithoutSavingLogsOut()
    {
        QFETCH(QString, way);
        addUser(30, 3);
        login("30", "pw30");
        QVERIFY(screen("MainForm")->isVisible());
        login("1", "12345");
        QVERIFY(passwordWindow()->isVisible());
        QApplication::setActiveWindow(passwordWindow());
        if (way == "spExit")
            QTest::mouseClick(control("ChangePasswordForm", "spExit"), Qt::LeftButton);
        else if (way == "F12")
            QTest::keyClick(control<QLineEdit>("ChangePasswordForm", "eNewPassword"), Qt::Key_F12);
        else
            passwordWindow()->close();
        QVERIFY(!passwordWindow()->isVisible());
        QVERIFY(!screen("MainForm")->isVisible());
        QVERIFY(screen("StartupForm")->isVisible());
        QCOMPARE(globals().session.SessionUserCode, 0);
        QVERIFY(globals().session.SessionUserArabicName.isEmpty());
        QVERIFY(accounts::matches(storedPassword(1), "12345"));
        login("1", "12345");
        QVERIFY(passwordWindow()->isVisible());
        passwordWindow()->close();
    }

    void everyUserChangesTheirOwnPasswordFromTheMainMenu()
    {
        addUser(31, 3);
        login("31", "pw31");
        auto *change = control("MainForm", "spChangePassword");
        QCOMPARE(change->toolTip(), QStringLiteral("تغيير كلمة المرور"));
        QVERIFY(change->isEnabled());
        QTest::mouseClick(change, Qt::LeftButton);
        QVERIFY(passwordWindow()->isVisible());
        QTest::mouseClick(control("ChangePasswordForm", "spExit"), Qt::LeftButton);
        QVERIFY(!passwordWindow()->isVisible());
        QVERIFY(screen("MainForm")->isVisible());
        QCOMPARE(globals().session.SessionUserCode, 31);
        QTest::mouseClick(change, Qt::LeftButton);
        QCOMPARE(chooseNewPassword("pw31-new"), QStringList({"تم تغيير كلمة المرور بنجاح"}));
        QVERIFY(screen("MainForm")->isVisible());
        QCOMPARE(globals().session.SessionUserCode, 31);
        QVERIFY(accounts::matches(storedPassword(31), "pw31-new"));
        QVERIFY(accounts::matches(storedPassword(1), "12345"));
        screen("MainForm")->hide();
        screens::show("LoginForm");
        typeLogin("31", "pw31");
        BoxAnswerer boxes;
        clickLogin();
        QCOMPARE(boxes.texts, QStringList({"مستخدم غير معرف علي النظام"}));
        login("31", "pw31-new");
        QVERIFY(screen("MainForm")->isVisible());
    }

    void fiveWrongPasswordsMakeTheSixthWait()
    {
        addUser(40, 2);
        screens::show("LoginForm");
        BoxAnswerer boxes;
        const auto attempt = [&](const QString &password) {
            typeLogin("40", password);
            clickLogin();
            return boxes.texts.value(boxes.count() - 1);
        };
        for (int i = 0; i < 5; ++i)
            QCOMPARE(attempt("wrong"), QStringLiteral("مستخدم غير معرف علي النظام"));
        QCOMPARE(reg->value("select failed_logins from users where user_code = 40"), "5");
        QCOMPARE(attempt("pw40"),
                 QStringLiteral("محاولات دخول كثيرة خاطئة - انتظر 1 ثانية ثم حاول مرة أخرى"));
        QVERIFY(!screen("MainForm")->isVisible());
        QCOMPARE(globals().session.SessionUserCode, 0);
        QTest::qWait(1100);
        QCOMPARE(attempt("wrong"), QStringLiteral("مستخدم غير معرف علي النظام"));
        QCOMPARE(secondsAskedIn(attempt("pw40")), 2);
        QCOMPARE(reg->value("select failed_logins from users where user_code = 40"), "6");

        // Another workstation finds the count in the register.
        reg->run("update users set failed_logins = 9 where user_code = 40");
        dm()->Database1.close();
        const int asked = secondsAskedIn(attempt("pw40"));
        QVERIFY2(asked >= 10 && asked <= 16, qPrintable(QString::number(asked)));
        reg->run("update users set failed_logins = 60 where user_code = 40");
        QVERIFY(secondsAskedIn(attempt("pw40")) > 16);
        QVERIFY(secondsAskedIn(attempt("pw40")) <= 30);

        // Once the wait is over the right password logs in, and the count starts again.
        reg->run("update users set last_failed_login = '2000-01-01 00:00:00.000' where "
                 "user_code = 40");
        const int before = boxes.count();
        typeLogin("40", "pw40");
        clickLogin();
        QCOMPARE(boxes.count(), before);
        QVERIFY(screen("MainForm")->isVisible());
        QCOMPARE(
            reg->row("select failed_logins, last_failed_login from users where user_code = 40"),
            QStringList({"0", ""}));
    }

    // An account written by another tool, or kept by an earlier version, as it was typed.
    void aPasswordStoredAsTypedLogsInAndIsReplacedByItsHash()
    {
        addUser(50, 2);
        reg->run("update users set user_password = 'as-typed' where user_code = 50");
        screens::show("LoginForm");
        typeLogin("50", "as-type");
        {
            BoxAnswerer boxes;
            clickLogin();
            QCOMPARE(boxes.texts, QStringList({"مستخدم غير معرف علي النظام"}));
        }
        QVERIFY(storedPassword(50) == QStringLiteral("as-typed"));
        login("50", "as-typed");
        QVERIFY(screen("MainForm")->isVisible());
        QVERIFY(accounts::isHash(storedPassword(50)));
        QVERIFY(accounts::matches(storedPassword(50), "as-typed"));
        screen("MainForm")->hide();
        login("50", "as-typed");
        QVERIFY(screen("MainForm")->isVisible());
    }

    void thePasswordIsCheckedInTheProgramAndKeptNowhere()
    {
        QVERIFY(!dm()->FindUserQuery->text().contains("password"));
        loginAsAdministrator();
        QVERIFY(globals().session.SessionUserPassword.isEmpty());
        QVERIFY(!dm()->FindUserQuery->isOpen());
    }

    void closingTheMainMenuKeepsTheProgramRunning()
    {
        loginAsAdministrator();
        QTimer::singleShot(0, [] { control("MainForm", "spExit")->click(); });
        QTimer::singleShot(100, [] { QCoreApplication::exit(7); });
        QCOMPARE(QCoreApplication::exec(), 7);
        QVERIFY(!screen("MainForm")->isVisible());
        QVERIFY(screen("StartupForm")->isVisible());
    }

    void closingTheFirstScreenEndsTheProgram()
    {
        QTimer::singleShot(0, [] { control("StartupForm", "spExit")->click(); });
        // Stopped once the program has ended: fired later, it would end every box's own loop.
        QTimer stuck;
        stuck.setSingleShot(true);
        connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        stuck.start(3000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!screen("StartupForm")->isVisible());
        screen("StartupForm")->show();
    }

    void guidesAreLookedUpBelowTheStartDirectory()
    {
        QTemporaryDir elsewhere;
        QDir::setCurrent(elsewhere.path());
        QCOMPARE(app::docsDirectory(), QDir(QDir::tempPath()).filePath("Docs"));
        QDir::setCurrent(QDir::tempPath());
        QVERIFY(!platform::RunDocument("UserGuide.pdf", QString(), elsewhere.filePath("Docs")));
        BoxAnswerer missing;
        QTest::mouseClick(control("StartupForm", "SP_user_guide"), Qt::LeftButton);
        QCOMPARE(missing.count(), 1);
        QVERIFY2(missing.texts.first().contains("UserGuide.pdf"),
                 qPrintable(missing.texts.first()));
    }

    // No program here opens PDF files: the guide says so and names its file.
    void aGuideWithoutAViewerSaysWhereItIs()
    {
        QTemporaryDir start;
        QVERIFY(QDir().mkpath(start.filePath("Docs")));
        QFile guide(start.filePath("Docs/UserGuide.pdf"));
        QVERIFY(guide.open(QIODevice::WriteOnly));
        guide.close();
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", start.path().toUtf8());
        const QString workDir = std::exchange(globals().AppWorkDir, start.path());
        BoxAnswerer boxes;
        QTest::mouseClick(control("StartupForm", "SP_user_guide"), Qt::LeftButton);
        qputenv("PATH", path);
        globals().AppWorkDir = workDir;
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.texts.first().startsWith("لا يوجد على هذا الجهاز برنامج لعرض ملفات PDF"));
        QVERIFY(boxes.texts.first().contains(guide.fileName()));
    }

    void questionsOfferYesAndNoInArabic()
    {
        BoxAnswerer boxes({QMessageBox::No});
        QVERIFY(!messages::ask(QStringLiteral("هل تريد الاستمرار؟")));
        QCOMPARE(boxes.icons.first(), QMessageBox::Question);
        QStringList buttons = boxes.buttonTexts;
        buttons.sort();
        QCOMPARE(buttons, QStringList({"لا", "نعم"}));
    }

    void boxesReadTheirButtonsWholeAndAreNeverEmpty()
    {
        BoxAnswerer boxes;
        messages::error(QStringLiteral("خطأ أثناء الحفظ"), QStringLiteral("disk I/O error"),
                        nullptr);
        QCOMPARE(boxes.details.last(), QStringLiteral("disk I/O error"));
        QVERIFY2(boxes.buttonTexts.contains(QStringLiteral("تفاصيل")),
                 qPrintable(boxes.buttonTexts.join('|')));
        messages::error(QString(), QString(), nullptr);
        messages::error(QStringLiteral(" "));
        QCOMPARE(boxes.count(), 3);
        for (int box = 1; box < 3; ++box)
            QVERIFY(!boxes.texts.at(box).trimmed().isEmpty());
        QVERIFY(!boxes.details.at(1).isEmpty());
    }

    void longPathsReachTheLauncherWhole()
    {
        QTemporaryDir root;
        const QString deep = root.filePath(QString(120, QLatin1Char('d')) + "/" +
                                           QString(120, QLatin1Char('e')) + "/Docs");
        QVERIFY(QDir().mkpath(deep));
        const QString marker = root.filePath("opened");
        const QString program = QDir(deep).filePath("open-me.sh");
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Written whole, then named: the test never reads a half-written marker.
        script.write(QStringLiteral("#!/bin/sh\npwd > '%1.part' && mv '%1.part' '%1'\n")
                         .arg(marker)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(deep.size() > 200);
        QVERIFY(platform::RunDocument("open-me.sh", QString(), deep));
        QTRY_VERIFY(QFile::exists(marker));
        QFile written(marker);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(written.readAll()).trimmed(), deep);
    }

    void picturesDecodeAndBrokenOnesAreRefused()
    {
        const QImage background = jpeg::resourcePicture("startup_background.jpg");
        QCOMPARE(background.size(), QSize(715, 591));
        QCOMPARE(background.convertToFormat(QImage::Format_RGB32),
                 QImage(":/images/startup_background.jpg").convertToFormat(QImage::Format_RGB32));
        QFile resource(":/images/login_picture.jpg");
        QVERIFY(resource.open(QIODevice::ReadOnly));
        const QByteArray whole = resource.readAll();
        QVERIFY(!jpeg::decode(whole).isNull());
        QVERIFY(jpeg::decode(whole.left(whole.size() / 2)).isNull());
        QVERIFY(jpeg::decode("not a picture").isNull());
    }

    // ---------------------------------------------------------------- why a save failed

    void aFullDiskEndsTheSaveAndSaysToFreeSomeSpace()
    {
        if (engineOfRow() != TestDatabase::Engine::SQLite)
            QSKIP("the disk of the embedded register");
        ScratchDisk disk("1M");
        if (!disk.mounted())
            QSKIP("this test may not mount a disk of its own");
        prepareRegister("sqlite:" + disk.filePath("simat.db"));
        login("1", administratorPassword);
        openTesterClasses();
        disk.fillUpTo(32 * 1024);
        Shown refused;
        for (int saved = 0; saved < 100 && refused.texts.isEmpty(); ++saved)
            refused = saveTesterClass(QStringLiteral("تصنيف %1").arg(saved));
        QCOMPARE(refused.texts,
                 QStringList({"خطأ أثناء الحفظ\nلا توجد مساحة خالية على القرص الذي يحمل قاعدة "
                              "البيانات، فلم يتغير شيء - أفرغ مساحة على القرص ثم حاول مرة "
                              "أخرى"}));
        QVERIFY2(refused.details.first().contains("database or disk is full"),
                 qPrintable(refused.details.first()));
        leaveTheRegister();
    }

    void aWriterElsewhereEndsTheSaveAndTryingAgainLaterSaves()
    {
        const bool sqlite = engineOfRow() == TestDatabase::Engine::SQLite;
        loginAsAdministrator();
        openTesterClasses();
        {
            QSqlDatabase other = anotherConnection();
            QSqlQuery hold(other);
            QVERIFY(hold.exec(sqlite ? "begin immediate" : "begin"));
            if (!sqlite)
                QVERIFY(hold.exec("lock table tester_class in exclusive mode"));
            const Shown refused = saveTesterClass(QStringLiteral("تصنيف أثناء الكتابة"));
            QCOMPARE(refused.texts,
                     QStringList({sqlite ? "خطأ أثناء الحفظ\nبرنامج آخر أو حاسب آخر يكتب في "
                                           "قاعدة البيانات الآن، فلم يتغير شيء - حاول مرة أخرى "
                                           "بعد قليل"
                                         : "خطأ أثناء الحفظ\nحاسب آخر يعدل البيانات نفسها الآن، "
                                           "فلم يتغير شيء - حاول مرة أخرى بعد قليل"}));
            QVERIFY2(
                refused.details.first().contains(sqlite ? "database is locked" : "lock timeout"),
                qPrintable(refused.details.first()));
            QVERIFY(hold.exec("rollback"));
        }
        QSqlDatabase::removeDatabase("another-program");
        QCOMPARE(testerClassesNamed(QStringLiteral("تصنيف أثناء الكتابة")), 0);
        QCOMPARE(saveTesterClass(QStringLiteral("تصنيف أثناء الكتابة")).texts, QStringList());
        QCOMPARE(testerClassesNamed(QStringLiteral("تصنيف أثناء الكتابة")), 1);
    }

    // The register was writable at the login; then its disk was made read-only (SQLite, whose
    // connection was opened again), or its server took no more changes and ended the
    // program's connection, which the save opens again.
    void aRegisterThatBecameReadOnlyRefusesTheSaveAndSaysWhy()
    {
        const bool sqlite = engineOfRow() == TestDatabase::Engine::SQLite;
        std::optional<ScratchDisk> disk;
        if (sqlite) {
            disk.emplace("8M");
            if (!disk->mounted())
                QSKIP("this test may not mount a disk of its own");
            prepareRegister("sqlite:" + disk->filePath("simat.db"));
            login("1", administratorPassword);
        } else {
            loginAsAdministrator();
        }
        openTesterClasses();
        if (sqlite) {
            dm()->Database1.close();
            QVERIFY(disk->makeReadOnly());
            dm()->openDatabase();
        } else {
            reg->run("alter database " + parseAlias(reg->database().alias()).databaseName +
                     " set default_transaction_read_only = on");
            endTheProgramsConnections();
        }
        const Shown refused = saveTesterClass(QStringLiteral("تصنيف"));
        QCOMPARE(refused.texts,
                 QStringList({sqlite ? "خطأ أثناء الحفظ\nملف قاعدة البيانات أو المجلد الذي يحمله "
                                       "للقراءة فقط، فلم يتغير شيء - اطلب من مسؤول الجهاز إذن "
                                       "الكتابة فيهما ثم حاول مرة أخرى"
                                     : "خطأ أثناء الحفظ\nخادم قاعدة البيانات يقبل القراءة فقط "
                                       "الآن، فلم يتغير شيء - اطلب من مسؤول الخادم السماح "
                                       "بالتعديل ثم حاول مرة أخرى"}));
        QVERIFY2(refused.details.first().contains(sqlite ? "readonly database"
                                                         : "read-only transaction"),
                 qPrintable(refused.details.first()));
        leaveTheRegister();
    }

    // The server stops while the tester classes' screen is open, and starts again.
    void aStoppedServerEndsTheSaveAndTheNextSaveReachesItAgain()
    {
        if (engineOfRow() != TestDatabase::Engine::PostgreSQL)
            QSKIP("a database server");
        OwnPostgresServer server;
        if (!server.running())
            QSKIP("no PostgreSQL server programs on this machine");
        prepareRegister(server.alias());
        login("1", administratorPassword);
        openTesterClasses();
        QVERIFY(server.stop());
        const Shown refused = saveTesterClass(QStringLiteral("تصنيف"));
        QCOMPARE(refused.texts,
                 QStringList({"لم يتم تنفيذ العملية، فالاتصال بقاعدة البيانات مقطوع\nتعذر "
                              "الوصول إلى خادم قاعدة البيانات - سيُفتح الاتصال من جديد، حاول مرة "
                              "أخرى بعد قليل"}));
        QVERIFY2(refused.details.first().contains("Connection refused"),
                 qPrintable(refused.details.first()));
        QVERIFY(server.start());
        QCOMPARE(saveTesterClass(QStringLiteral("تصنيف")).texts, QStringList());
        QCOMPARE(testerClassesNamed(QStringLiteral("تصنيف")), 1);
        // The screen lists the stored rows again, the new one with them.
        QCOMPARE(control<QTableView>("SetupDataForm", "DBGresult")->model()->rowCount(),
                 reg->count("select count(*) from tester_class"));
        leaveTheRegister();
    }

    // ---------------------------------------------------------------- a read-only register

    // SQLite's disk is made read-only, PostgreSQL's database takes read-only sessions.
    void aRegisterThatCanOnlyBeReadSaysSoAtLoginAndOffersNoChange()
    {
        const bool sqlite = engineOfRow() == TestDatabase::Engine::SQLite;
        std::optional<ScratchDisk> disk;
        if (sqlite) {
            disk.emplace("8M");
            if (!disk->mounted())
                QSKIP("this test may not mount a disk of its own");
            prepareRegister("sqlite:" + disk->filePath("simat.db"));
            reg->caseNamed(QStringLiteral("ريم"), QDate(2021, 3, 4));
            dm()->Database1.close();
            QVERIFY(disk->makeReadOnly());
        } else {
            prepareRegister(reg->database().alias());
            reg->caseNamed(QStringLiteral("ريم"), QDate(2021, 3, 4));
            reg->run("alter database " + parseAlias(reg->database().alias()).databaseName +
                     " set default_transaction_read_only = on");
            dm()->Database1.close();
        }
        QCOMPARE(boxesOfLogin(),
                 QStringList({"قاعدة البيانات للقراءة فقط - لن يمكن حفظ أي تعديل"}));
        QVERIFY(screen("MainForm")->isVisible());
        QVERIFY(!control("MainForm", "spChangePassword")->isEnabled());
        QVERIFY(control("MainForm", "SP_start_test")->isEnabled());

        control("MainForm", "SP_basic_data")->click();
        QVERIFY(!control("BasicDataMainForm", "spRestore")->isEnabled());
        QVERIFY(control("BasicDataMainForm", "spBackup")->isEnabled());
        const auto offersNoChange = [](const char *screenName,
                                       std::initializer_list<const char *> buttons) {
            QVERIFY2(screen(screenName)->isVisible(), screenName);
            for (const char *button : buttons)
                QVERIFY2(!control(screenName, button)->isVisible() ||
                             !control(screenName, button)->isEnabled(),
                         qPrintable(QStringLiteral("%1 %2").arg(screenName, button)));
        };
        for (const char *lookups : {"SP_class_testers", "SP_testers"}) {
            control("BasicDataMainForm", lookups)->click();
            offersNoChange(lookups == QLatin1String("SP_testers") ? "SetupDataLevel2Form"
                                                                  : "SetupDataForm",
                           {"spNew", "spSave", "spDelete"});
        }
        control("BasicDataMainForm", "SP_users")->click();
        offersNoChange("UsersForm", {"spNew", "spSave"});
        control("BasicDataMainForm", "SP_students")->click();
        offersNoChange("StudentsForm", {"spNew", "spSave", "spDelete"});
        QVERIFY(control<QLineEdit>("StudentsForm", "eName")->isReadOnly());
        {
            BoxAnswerer boxes;
            QTest::keyClick(screen("StudentsForm"), Qt::Key_F8);
            QTest::qWait(20);
            QCOMPARE(boxes.count(), 0);
        }
        control("MainForm", "SP_start_test")->click();
        offersNoChange("MeasureDiagonsisForm", {"spNew", "spSave", "spDelete", "spCloseRep"});
        QCOMPARE(reg->count("select count(*) from student"), 1);
        leaveTheRegister();
    }

    // ---------------------------------------------------------------- direction

    void aPathInAMessageReadsInItsOwnOrder()
    {
        if (engineOfRow() != TestDatabase::Engine::SQLite)
            QSKIP("a path of the embedded register");
        QTemporaryDir folder;
        QFile plain(folder.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const QString path = folder.filePath("plain/centre/simat.db");
        qputenv("SIMAT_ALIAS_VUM", ("sqlite:" + path).toUtf8());
        screens::show("LoginForm");
        typeLogin("1", "12345");
        BoxAnswerer boxes;
        clickLogin();
        QCOMPARE(boxes.texts,
                 QStringList({QStringLiteral("تعذر فتح قاعدة البيانات (\u2066%1\u2069)\n"
                                             "تعذر إنشاء المجلد \u2066%2\u2069")
                                  .arg(path, folder.filePath("plain/centre"))}));
    }
};

SIMAT_TEST_MAIN(AppTest)
#include "test_app.moc"
