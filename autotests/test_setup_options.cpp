// The installation screen: its text and buttons, the installer it starts and waits for, the
// process check and the file search, and the connection settings window that tries a
// connection and writes the alias VUM that the next login opens.
#include "fixtures.h"

#include "app/platform.h"
#include "app/startup.h"
#include "data/alias.h"
#include "data/dm.h"
#include "ui/global.h"
#include "ui/screens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>

Q_DECLARE_METATYPE(simat::DatabaseAlias)

using namespace simat;
using namespace simat::testing;

namespace {

QWidget *settingsWindow()
{
    return screen("SetupOptionsForm")->findChild<QWidget *>("ConnectionSettingsForm");
}

template <typename T = QLineEdit> T *field(const char *name)
{
    T *found = settingsWindow()->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s on ConnectionSettingsForm", name);
    return found;
}

void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// Puts the alias's database into the window's fields, as an administrator types it.
void fillIn(const DatabaseAlias &alias)
{
    const bool sqlite = alias.engine == DatabaseAlias::Engine::SQLite;
    field<QRadioButton>(sqlite ? "RBsqlite" : "RBpostgres")->setChecked(true);
    field("eDatabaseFile")->setText(alias.filePath);
    field("eHost")->setText(alias.host);
    field("ePort")->setText(alias.port < 0 ? QString() : QString::number(alias.port));
    field("eDatabaseName")->setText(alias.databaseName);
    field("eUserName")->setText(alias.userName);
    field("ePassword")->setText(alias.password);
}

DatabaseAlias server(int port, const QString &databaseName)
{
    DatabaseAlias alias;
    alias.engine = DatabaseAlias::Engine::PostgreSQL;
    alias.host = QStringLiteral("127.0.0.1");
    alias.port = port;
    alias.databaseName = databaseName;
    alias.userName = QStringLiteral("simat");
    return alias;
}

// A program of this name that runs until it is killed: a copy of sleep.
struct Sleeper {
    QTemporaryDir folder;
    QProcess process;
    QString path;
    explicit Sleeper(const QString &name)
        : path(folder.filePath(name))
    {
        QFile::copy(QStringLiteral("/bin/sleep"), path);
        process.start(path, {QStringLiteral("60")});
        process.waitForStarted();
    }
    ~Sleeper()
    {
        process.kill();
        process.waitForFinished();
    }
};

} // namespace

class SetupOptionsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;
    std::unique_ptr<TestDatabase> m_database;

    void openSettings()
    {
        screens::show(QStringLiteral("SetupOptionsForm"));
        click(on<QAbstractButton>("SetupOptionsForm", "SpeedButton2"));
    }

    // The text and the details of each box that trying the fields brought up.
    QStringList tryOnScreen(const DatabaseAlias &alias)
    {
        fillIn(alias);
        BoxAnswerer boxes;
        click(field<QAbstractButton>("spTestConnection"));
        return {boxes.texts.value(0), boxes.details.value(0)};
    }

private slots:
    void initTestCase()
    {
        quietOffscreenPlatform();
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        qunsetenv("SIMAT_ALIAS_VUM");
        app::createScreens();
        screen("StartupForm")->show();
    }

    void cleanup()
    {
        settingsWindow()->close();
        closeScreens();
        TDataModule1::instance()->Database1.close();
        m_database.reset();
        qunsetenv("SIMAT_ALIAS_VUM");
        QFile::remove(userAliasFile());
    }

    void theScreenShowsItsTitleStepsAndButtons()
    {
        screens::show(QStringLiteral("SetupOptionsForm"));
        QWidget *form = screen("SetupOptionsForm");
        QCOMPARE(form->windowTitle(), QStringLiteral("تثبيت البرنامج"));
        QCOMPARE(on<QPlainTextEdit>("SetupOptionsForm", "MemoSteps")->toPlainText(),
                 QStringLiteral("* إضغط أولاً على اختيار تثبيت ملف الإعدادات.\n"
                                "\n"
                                "* بعد الانتهاء من تثبيت ملف الإعدادات، إستكمل تثبيت البرنامج \n"
                                "بالضغط على اختيار ضبط إعدادات الاتصال.\n"
                                "\n"
                                "* برجاء الرجوع لتعليمات التثبيت عند الحاجة."));
        QVERIFY(on<QPlainTextEdit>("SetupOptionsForm", "MemoSteps")->isReadOnly());
        QCOMPARE(on<QAbstractButton>("SetupOptionsForm", "SpeedButton1")->text(),
                 QStringLiteral("تثبيت ملف الإعدادات"));
        QCOMPARE(on<QAbstractButton>("SetupOptionsForm", "SpeedButton2")->text(),
                 QStringLiteral("ضبط إعدادات الاتصال"));
        QCOMPARE(on("SetupOptionsForm", "spExit")->toolTip(), QStringLiteral("خروج"));
        QApplication::setActiveWindow(form);
        QTest::keyClick(form, Qt::Key_F12);
        QVERIFY(!form->isVisible());
        openSettings();
        for (QWidget *window : {form, settingsWindow()}) {
            QVERIFY(window->width() <= 1366 && window->height() <= 768 - 40 - 30);
            QCOMPARE(window->layoutDirection(), Qt::RightToLeft);
        }
    }

    void aliasesReadBackAsTheyWereWritten_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<DatabaseAlias>("alias");
        DatabaseAlias file;
        file.filePath = m_config.filePath(QStringLiteral("مجلد المركز/simat copy.db"));
        QTest::newRow("sqlite") << QStringLiteral("sqlite:") + file.filePath << file;
        DatabaseAlias awkward = server(5433, QStringLiteral("مركز/1"));
        awkward.host = QStringLiteral("db.centre.example");
        awkward.userName = QStringLiteral("مدير@centre");
        awkward.password = QStringLiteral("p@ss:w/rd%#?&=+ كلمة");
        QTest::newRow("postgresql")
            << QStringLiteral(
                   "postgresql://"
                   "%D9%85%D8%AF%D9%8A%D8%B1%40centre:p%40ss%3Aw%2Frd%25%23%3F%26%3D%2B%20"
                   "%D9%83%D9%84%D9%85%D8%A9@db.centre.example:5433/%D9%85%D8%B1%D9%83%D8%B2%2F1")
            << awkward;
        DatabaseAlias bare = server(-1, QStringLiteral("simat"));
        bare.host = QStringLiteral("::1");
        bare.userName.clear();
        QTest::newRow("postgresql, libpq's defaults")
            << QStringLiteral("postgresql://[::1]/simat") << bare;
    }

    void aliasesReadBackAsTheyWereWritten()
    {
        QFETCH(QString, written);
        QFETCH(DatabaseAlias, alias);
        QCOMPARE(formatAlias(alias), written);
        saveVumAlias(formatAlias(alias));
        const DatabaseAlias read = resolveVumAlias();
        QCOMPARE(read.definition, written);
        QCOMPARE(int(read.engine), int(alias.engine));
        QCOMPARE(read.filePath, alias.filePath);
        QCOMPARE(read.host, alias.host);
        QCOMPARE(read.port, alias.port);
        QCOMPARE(read.userName, alias.userName);
        QCOMPARE(read.password, alias.password);
        QCOMPARE(read.databaseName, alias.databaseName);
    }

    void theAliasFileKeepsItsOtherLinesAndOnlyItsOwnerReadsIt()
    {
        const QFileDevice::Permissions othersAndGroup =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
            QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        saveVumAlias(QStringLiteral("sqlite:/new/one.db"));
        QVERIFY(!(QFile::permissions(userAliasFile()) & othersAndGroup));
        QFile file(userAliasFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "# the centre's aliases\nOTHER=sqlite:/x.db\n  vum = sqlite:/old.db\n\nLAST=1\n");
        file.close();
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ReadOther));
        saveVumAlias(QStringLiteral("postgresql://simat:s%40@host/simat"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("# the centre's aliases\nOTHER=sqlite:/x.db\n"
                                            "VUM=postgresql://simat:s%40@host/simat\n\nLAST=1\n"));
        QCOMPARE(QFile::permissions(userAliasFile()) &
                     (othersAndGroup | QFileDevice::ReadOwner | QFileDevice::WriteOwner),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void tryingAConnectionSaysInArabicWhetherItWorked()
    {
        const QString made = m_config.filePath(QStringLiteral("made.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "made");
            db.setDatabaseName(made);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("create table t (a integer)")));
        }
        QSqlDatabase::removeDatabase("made");
        QFile text(m_config.filePath(QStringLiteral("notes.db")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write(QByteArray(4096, 'x'));
        text.close();
        openSettings();
        DatabaseAlias file;
        file.filePath = made;
        QCOMPARE(tryOnScreen(file),
                 QStringList({QStringLiteral("تم الاتصال بقاعدة البيانات بنجاح"), QString()}));
        file.filePath = text.fileName();
        const QStringList notADatabase = tryOnScreen(file);
        QCOMPARE(notADatabase.first(),
                 QStringLiteral("تعذر الاتصال بقاعدة البيانات: الملف ليس قاعدة بيانات"));
        QVERIFY2(notADatabase.last().contains("not a database"), qPrintable(notADatabase.last()));
        file.filePath = m_config.filePath(QStringLiteral("new/simat.db"));
        QCOMPARE(tryOnScreen(file).first(),
                 QStringLiteral("ملف قاعدة البيانات غير موجود بعد، وسيُنشئه البرنامج عند أول "
                                "دخول على النظام"));
        QVERIFY(!QFileInfo::exists(file.filePath));

        const QStringList closedPort = tryOnScreen(server(1, QStringLiteral("simat")));
        QCOMPARE(
            closedPort.first(),
            QStringLiteral("تعذر الاتصال بقاعدة البيانات: الخادم لا يقبل الاتصال على هذا المنفذ"));
        QVERIFY2(closedPort.last().contains("refused"), qPrintable(closedPort.last()));
        if (TestDatabase::postgresAvailable()) {
            const DatabaseAlias pg = parseAlias(TestDatabase::postgresServer());
            QCOMPARE(tryOnScreen(pg).first(), QStringLiteral("تم الاتصال بقاعدة البيانات بنجاح"));
            QCOMPARE(tryOnScreen(server(pg.port, QStringLiteral("no_such_db"))).first(),
                     QStringLiteral("تعذر الاتصال بقاعدة البيانات: قاعدة البيانات أو المستخدم "
                                    "غير موجود على الخادم"));
        }
        QVERIFY(!TDataModule1::instance()->Database1.isOpen());
        QVERIFY(!QFileInfo::exists(userAliasFile()));
    }

    void theNextLoginOpensTheSavedAlias_data() { addEngineRows(); }

    void theNextLoginOpensTheSavedAlias()
    {
        QFETCH(int, engine);
        if (TestDatabase::Engine(engine) == TestDatabase::Engine::PostgreSQL &&
            !TestDatabase::postgresAvailable())
            QSKIP("SIMAT_TEST_PG names no PostgreSQL server");
        m_database = std::make_unique<TestDatabase>(TestDatabase::Engine(engine));
        TestDatabase first(TestDatabase::Engine::SQLite);
        saveVumAlias(first.alias());
        logIn("1", "12345");
        QCOMPARE(chooseNewPassword("pw-1"), QStringList({"تم تغيير كلمة المرور بنجاح"}));
        QVERIFY(screen("MainForm")->isVisible());
        QCOMPARE(TDataModule1::instance()->Database1.alias().definition, first.alias());
        closeScreens();

        openSettings();
        QCOMPARE(field("eDatabaseFile")->text(), parseAlias(first.alias()).filePath);
        fillIn(parseAlias(m_database->alias()));
        {
            BoxAnswerer boxes;
            click(field<QAbstractButton>("spSave"));
            QCOMPARE(boxes.texts, QStringList({QStringLiteral(
                                      "تم حفظ إعدادات الاتصال، وتُستخدم من الدخول التالي على "
                                      "النظام")}));
        }
        QVERIFY(!settingsWindow()->isVisible());
        QVERIFY(!(QFile::permissions(userAliasFile()) & QFileDevice::ReadOther));
        logIn("1", "12345");
        QCOMPARE(chooseNewPassword("pw-1"), QStringList({"تم تغيير كلمة المرور بنجاح"}));
        QVERIFY(screen("MainForm")->isVisible());
        const DatabaseAlias opened = TDataModule1::instance()->Database1.alias();
        QCOMPARE(int(opened.engine), engine);
        QCOMPARE(opened.databaseName, parseAlias(m_database->alias()).databaseName);
        QCOMPARE(opened.filePath, parseAlias(m_database->alias()).filePath);
    }

    void theWindowSaysWhenTheEnvironmentOverridesTheFile()
    {
        openSettings();
        QVERIFY(field<QLabel>("LEnvironment")->isHidden());
        QCOMPARE(field("eDatabaseFile")->text(), defaultEmbeddedDatabasePath());
        settingsWindow()->close();
        qputenv("SIMAT_ALIAS_VUM", "postgresql://simat@10.0.0.9:5432/centre");
        openSettings();
        QVERIFY(!field<QLabel>("LEnvironment")->isHidden());
        QVERIFY(field<QLabel>("LEnvironment")->text().contains("SIMAT_ALIAS_VUM"));
        QVERIFY(field<QRadioButton>("RBpostgres")->isChecked());
        QCOMPARE(field("eHost")->text(), QStringLiteral("10.0.0.9"));
        BoxAnswerer boxes;
        field("eHost")->clear();
        click(field<QAbstractButton>("spSave"));
        QCOMPARE(boxes.texts, QStringList({QStringLiteral("أدخل اسم الخادم أو عنوانه")}));
        QCOMPARE(settingsWindow()->focusWidget(), field("eHost"));
    }

    void theProcessCheckSeesARunningProgramInAnyLetterCase()
    {
        Sleeper binary(QStringLiteral("Setup-Probe"));
        QTemporaryDir folder;
        const QString script = folder.filePath(QStringLiteral("My-Installer"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nsleep 60\n:\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
        QProcess scripted;
        scripted.start(script);
        QVERIFY(scripted.waitForStarted());
        QVERIFY(platform::processRunning(QStringLiteral("SETUP-PROBE")));
        QVERIFY(platform::processRunning(binary.path.toUpper()));
        QVERIFY(platform::processRunning(QStringLiteral("my-installer")));
        QVERIFY(!platform::processRunning(QStringLiteral("Setup-Prob")));
        scripted.kill();
        scripted.waitForFinished();
        binary.process.kill();
        binary.process.waitForFinished();
        QVERIFY(!platform::processRunning(QStringLiteral("SETUP-PROBE")));
        QVERIFY(!platform::processRunning(QStringLiteral("my-installer")));
    }

    void theFileSearchTriesTheNameThenEachDirectoryInOrder()
    {
        QTemporaryDir root;
        const QString first = root.filePath("first"), second = root.filePath("second");
        for (const QString &folder : {first, second, second + "/tool"})
            QVERIFY(QDir().mkpath(folder));
        for (const QString &path : {second + "/tool.exe", first + "/both", second + "/both"}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString list = ";" + first + ";;" + second + "/;";
        QCOMPARE(platform::findFile("tool.exe", list), second + "/tool.exe");
        QCOMPARE(platform::findFile("both", list), first + "/both");
        QCOMPARE(platform::findFile("tool", list), QString());
        QCOMPARE(platform::findFile("missing", list), QString());
        const QString current = QDir::currentPath();
        QDir::setCurrent(second);
        QCOMPARE(platform::findFile("both", first), QStringLiteral("both"));
        QDir::setCurrent(current);
    }

    void theConnectionSettingsWaitForTheInstaller()
    {
        screens::show(QStringLiteral("SetupOptionsForm"));
        auto *settings = on<QAbstractButton>("SetupOptionsForm", "SpeedButton2");
        {
            Sleeper installer(QStringLiteral("INSTALL-DEPS"));
            BoxAnswerer boxes;
            click(settings);
            QTest::qWait(50);
            QCOMPARE(boxes.count(), 0);
            QVERIFY(!settingsWindow()->isVisible());
        }
        click(settings);
        QVERIFY(settingsWindow()->isVisible());
    }

    void theInstallerStartsFromSetupAndAMissingOneSaysWhatToDo()
    {
        QTemporaryDir start;
        const QString before = globals().AppWorkDir;
        globals().AppWorkDir = start.path();
        screens::show(QStringLiteral("SetupOptionsForm"));
        auto *install = on<QAbstractButton>("SetupOptionsForm", "SpeedButton1");
        {
            BoxAnswerer boxes;
            click(install);
            QCOMPARE(boxes.count(), 1);
            QVERIFY2(boxes.texts.first().contains("scripts/install-deps"),
                     qPrintable(boxes.texts.first()));
        }
        QVERIFY(QDir().mkpath(start.filePath("Setup")));
        QFile installer(start.filePath("Setup/install-deps"));
        QVERIFY(installer.open(QIODevice::WriteOnly));
        installer.write("#!/bin/sh\npwd > ran.part && mv ran.part ran\n");
        installer.close();
        installer.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                 QFileDevice::ExeOwner);
        click(install);
        QTRY_VERIFY(QFileInfo::exists(start.filePath("Setup/ran")));
        globals().AppWorkDir = before;
    }
};

SIMAT_TEST_MAIN(SetupOptionsTest)
#include "test_setup_options.moc"
