// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include <jobrunner.h>
#include <keystoremodes.h>

#include <pantrelle/keychain.h>
#include <pantrellehost/hostplatform.h>
#include <pantrellehost/testdevice.h>

#include <QtTest>

#include <functional>
#include <memory>

using namespace Pantrelle;
using PantrelleHost::TestDevice;

namespace {

const QString service = QStringLiteral("org.example.confirmed");
const QString key = QStringLiteral("alice");
const QByteArray secret = QByteArrayLiteral("correct horse battery staple");
constexpr int validity = 60;

const char notAuthenticated[] = "The entry's key needs the user to authenticate or the device to be unlocked";
const char notConfirmed[] = "The user did not confirm the device credential";

// What the device goes through before the confirmation is shown.
using DeviceEvent = std::function<void(TestDevice &)>;

// Runs job on a thread of its own with an event loop, and tells the thread that emitted finished().
class JobThread : public QThread
{
public:
    explicit JobThread(Job *job) : job(job) { job->moveToThread(this); }

    JobResult result;
    QThread *finishedOn = nullptr;

protected:
    void run() override
    {
        // Direct, so that the thread recorded is the one that emits.
        QObject::connect(job, &Job::finished, job, [this](Job *) { finishedOn = QThread::currentThread(); },
                         Qt::DirectConnection);
        result = runJob(job);
        job->moveToThread(nullptr);
    }

private:
    Job *const job;
};

} // namespace

Q_DECLARE_METATYPE(DeviceEvent)

// The confirmation of the device credential on the host's device: the user's answer comes from
// the device's main thread, and a confirmed one opens entries bound to user authentication for
// their validity.
class TestBackendAuthentication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data();
    void init();
    void cleanup();

    void answerOpensEntry_data();
    void answerOpensEntry();
    void textsShown_data();
    void textsShown();
    void refusedBeforeShowing_data();
    void refusedBeforeShowing();
    void validityPassesAgain();
    void finishesOnJobThread();
    void laterJobsWaitForAnswer();
    void destroyedWhileShown();

private:
    Error write();
    JobResult read();
    JobResult confirm(const QString &title = QString(), const QString &description = QString());

    std::unique_ptr<TestDevice> device;
    std::unique_ptr<QTemporaryDir> directory;
    std::unique_ptr<QSettings> settings;
};

void TestBackendAuthentication::initTestCase_data()
{
    addKeyStoreModes();
}

// Every test starts with an entry bound to user authentication whose validity has passed.
void TestBackendAuthentication::init()
{
    applyKeyStoreMode();
    device = std::make_unique<TestDevice>();
    device->setApiLevel(23);
    directory = std::make_unique<QTemporaryDir>();
    settings = std::make_unique<QSettings>(directory->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    device->authenticateUser();
    QCOMPARE(write(), NoError);
    device->advanceClock(validity + 1);
    const JobResult locked = read();
    QCOMPARE(locked.error, UserNotAuthenticated);
}

void TestBackendAuthentication::cleanup()
{
    settings.reset();
    directory.reset();
    device.reset();
}

Error TestBackendAuthentication::write()
{
    WritePasswordJob job(service);
    job.setAutoDelete(false);
    job.setKey(key);
    job.setSettings(settings.get());
    job.setBinaryData(secret);
    job.setProtections(UserAuthentication);
    job.setUserAuthenticationValidity(validity);
    return runJob(&job).error;
}

JobResult TestBackendAuthentication::read()
{
    ReadPasswordJob job(service);
    job.setAutoDelete(false);
    job.setKey(key);
    job.setSettings(settings.get());
    return runJob(&job);
}

JobResult TestBackendAuthentication::confirm(const QString &title, const QString &description)
{
    AuthenticateUserJob job;
    job.setAutoDelete(false);
    job.setTitle(title);
    job.setDescription(description);
    return runJob(&job);
}

void TestBackendAuthentication::answerOpensEntry_data()
{
    QTest::addColumn<DeviceEvent>("answer");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("readError");

    const DeviceEvent confirms = [](TestDevice &d) { d.answerNextConfirmation(TestDevice::ConfirmationAnswer::Confirm); };
    const DeviceEvent cancels = [](TestDevice &d) { d.answerNextConfirmation(TestDevice::ConfirmationAnswer::Cancel); };
    const DeviceEvent absent = [](TestDevice &) {};
    // An answer holds for one confirmation only.
    const DeviceEvent answeredBefore = [](TestDevice &d) {
        d.answerNextConfirmation(TestDevice::ConfirmationAnswer::Confirm);
        AuthenticateUserJob earlier;
        earlier.setAutoDelete(false);
        runJob(&earlier);
        d.advanceClock(validity + 1);
    };

    QTest::newRow("confirms") << confirms << int(NoError) << QString() << int(NoError);
    QTest::newRow("cancels") << cancels << int(AccessDeniedByUser) << QString::fromLatin1(notConfirmed)
                             << int(UserNotAuthenticated);
    QTest::newRow("not there") << absent << int(AccessDeniedByUser) << QString::fromLatin1(notConfirmed)
                               << int(UserNotAuthenticated);
    QTest::newRow("confirmed the one before") << answeredBefore << int(AccessDeniedByUser)
                                              << QString::fromLatin1(notConfirmed) << int(UserNotAuthenticated);
}

// The user's answer is the job's outcome, and only a confirmation opens the entry.
void TestBackendAuthentication::answerOpensEntry()
{
    QFETCH(DeviceEvent, answer);
    QFETCH(int, error);
    QFETCH(QString, message);
    QFETCH(int, readError);

    answer(*device);
    const JobResult confirmed = confirm(QStringLiteral("Unlock your mail"));
    QCOMPARE(int(confirmed.error), error);
    QCOMPARE(confirmed.errorString, message);
    QCOMPARE(confirmed.finishedCount, 1);

    const JobResult afterwards = read();
    QCOMPARE(int(afterwards.error), readError);
    if (readError == NoError)
        QCOMPARE(afterwards.data, secret);
    else
        QCOMPARE(afterwards.errorString, QString::fromLatin1(notAuthenticated));
}

void TestBackendAuthentication::textsShown_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<QString>("shownDescription");
    QTest::newRow("both") << QStringLiteral("Unlock your mail") << QStringLiteral("Your messages are protected")
                          << QStringLiteral("Unlock your mail") << QStringLiteral("Your messages are protected");
    QTest::newRow("title only") << QStringLiteral("Unlock your mail") << QString() << QStringLiteral("Unlock your mail")
                                << QString();
    // Empty texts leave the platform's own: the intent gets none.
    QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("") << QString() << QString();
}

// The confirmation shows the job's texts, each in its place.
void TestBackendAuthentication::textsShown()
{
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(QString, shownTitle);
    QFETCH(QString, shownDescription);

    device->answerNextConfirmation(TestDevice::ConfirmationAnswer::Confirm);
    QCOMPARE(confirm(title, description).error, NoError);
    QCOMPARE(device->lastConfirmationTitle(), shownTitle);
    QCOMPARE(device->lastConfirmationTitle().isNull(), shownTitle.isNull());
    QCOMPARE(device->lastConfirmationDescription(), shownDescription);
    QCOMPARE(device->lastConfirmationDescription().isNull(), shownDescription.isNull());
}

void TestBackendAuthentication::refusedBeforeShowing_data()
{
    QTest::addColumn<DeviceEvent>("event");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("readError");

    QTest::newRow("no secure lock screen")
        << DeviceEvent([](TestDevice &d) { d.removeScreenLock(); }) << int(ProtectionUnavailable)
        << QStringLiteral("The device has no secure lock screen for the user to confirm") << int(KeyInvalidated);
    QTest::newRow("no activity")
        << DeviceEvent([](TestDevice &) { PantrelleHost::setNoActivity(true); }) << int(OperationFailed)
        << QStringLiteral("The application has no activity to show the confirmation of the device credential in")
        << int(UserNotAuthenticated);
    QTest::newRow("API 20") << DeviceEvent([](TestDevice &d) { d.setApiLevel(20); }) << int(ProtectionUnavailable)
                            << QStringLiteral("Confirming the device credential needs Android 5.0 (API 21) or later")
                            << int(UserNotAuthenticated);
}

// What keeps the confirmation from being shown ends the job at once, even with a user who would
// confirm, and leaves the entry as it was.
void TestBackendAuthentication::refusedBeforeShowing()
{
    QFETCH(DeviceEvent, event);
    QFETCH(int, error);
    QFETCH(QString, message);
    QFETCH(int, readError);

    device->answerNextConfirmation(TestDevice::ConfirmationAnswer::Confirm);
    event(*device);
    const JobResult confirmed = confirm();
    QCOMPARE(int(confirmed.error), error);
    QCOMPARE(confirmed.errorString, message);
    QCOMPARE(confirmed.finishedCount, 1);

    device->setApiLevel(23);
    PantrelleHost::setNoActivity(false);
    QCOMPARE(int(read().error), readError);
}

// A confirmation opens the entry for its validity only, timed from the confirmation.
void TestBackendAuthentication::validityPassesAgain()
{
    device->answerNextConfirmation(TestDevice::ConfirmationAnswer::Confirm);
    QCOMPARE(confirm().error, NoError);
    device->advanceClock(validity - 1);
    QCOMPARE(read().data, secret);
    device->advanceClock(2);
    QCOMPARE(read().error, UserNotAuthenticated);
}

// The answer comes on the device's main thread; finished() comes on the thread of the job.
void TestBackendAuthentication::finishesOnJobThread()
{
    device->answerNextConfirmation(TestDevice::ConfirmationAnswer::Confirm);
    AuthenticateUserJob job;
    job.setAutoDelete(false);
    JobThread thread(&job);
    thread.start();
    QVERIFY(thread.wait(120000));
    QVERIFY2(thread.result.error == NoError, qPrintable(thread.result.errorString));
    QCOMPARE(thread.result.finishedCount, 1);
    QCOMPARE(thread.finishedOn, &thread);
    QCOMPARE(read().data, secret);
}

// A read started right after the confirmation, before the user answered, runs after the answer.
void TestBackendAuthentication::laterJobsWaitForAnswer()
{
    device->answerNextConfirmation(TestDevice::ConfirmationAnswer::Confirm);
    auto *confirmation = new AuthenticateUserJob;
    ReadPasswordJob readAfter(service);
    readAfter.setAutoDelete(false);
    readAfter.setKey(key);
    readAfter.setSettings(settings.get());
    Error confirmationError = Error(-1);
    connect(confirmation, &Job::finished, this, [&confirmationError](Job *done) { confirmationError = done->error(); });
    confirmation->start();
    const JobResult afterwards = runJob(&readAfter);
    QCOMPARE(confirmationError, NoError);
    QVERIFY2(afterwards.error == NoError, qPrintable(afterwards.errorString));
    QCOMPARE(afterwards.data, secret);
}

// A job destroyed while its confirmation is shown never finishes, the queue goes on at once, and
// the answer that comes afterwards from the device's main thread reaches nothing.
void TestBackendAuthentication::destroyedWhileShown()
{
    device->answerNextConfirmation(TestDevice::ConfirmationAnswer::Confirm);
    auto *confirmation = new AuthenticateUserJob;
    int finished = 0;
    connect(confirmation, &Job::finished, this, [&finished] { ++finished; });
    confirmation->start();
    // Delivers the start alone: the job takes its turn and shows the confirmation.
    QCoreApplication::sendPostedEvents(confirmation, QEvent::MetaCall);
    delete confirmation;

    QCOMPARE(read().finishedCount, 1);
    // The user did confirm, for the device: the entry opens once the answer is in.
    QTRY_COMPARE_WITH_TIMEOUT(read().data, secret, 10000);
    QTest::qWait(100);
    QCOMPARE(finished, 0);
}

QTEST_GUILESS_MAIN(TestBackendAuthentication)
#include "tst_backendauthentication.moc"
