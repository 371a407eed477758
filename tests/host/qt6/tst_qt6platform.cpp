// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

// What the host offers only under Qt 6's names: QJniEnvironment's lookups and exception test, and
// the application's context through QNativeInterface::QAndroidApplication.
#include <pantrellehost/hostplatform.h>

#include <QCoreApplication>
#include <QJniEnvironment>
#include <QJniObject>
#include <QRegularExpression>
#include <QTest>

class TestQt6Platform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void lookupsFindClassesAndMembers();
    void failedLookupIsReportedWithNothingPending();
    void exceptionTestClearsInEitherMode_data();
    void exceptionTestClearsInEitherMode();
    void environmentClearsExceptionWhenDestroyed();
    void contextIsTheHostsActivity();
};

void TestQt6Platform::cleanup()
{
    PantrelleHost::resetFaults();
    QVERIFY(!QJniEnvironment().checkAndClearExceptions());
}

void TestQt6Platform::lookupsFindClassesAndMembers()
{
    QJniEnvironment env;
    QVERIFY(env.isValid());
    QCOMPARE(env.jniEnv(), env.operator->());
    const jclass integer = env.findClass("java/lang/Integer");
    QVERIFY(integer);
    // The class is the host's to keep: the same one each time, and never deleted by the caller.
    QCOMPARE(env.findClass("java/lang/Integer"), integer);

    const jmethodID intValue = env.findMethod(integer, "intValue", "()I");
    const jmethodID valueOf = env.findStaticMethod(integer, "valueOf", "(I)Ljava/lang/Integer;");
    const jfieldID value = env.findField(integer, "value", "I");
    const jfieldID maxValue = env.findStaticField(integer, "MAX_VALUE", "I");
    QVERIFY(intValue && valueOf && value && maxValue);

    // Each call is tested for an exception before the next JNI call, as the checker demands.
    jobject seven = env->CallStaticObjectMethod(integer, valueOf, jint(7));
    QVERIFY(!env.checkAndClearExceptions());
    QCOMPARE(env->CallIntMethod(seven, intValue), 7);
    QVERIFY(!env.checkAndClearExceptions());
    QCOMPARE(env->GetIntField(seven, value), 7);
    env->DeleteLocalRef(seven);
    QCOMPARE(env->GetStaticIntField(integer, maxValue), 0x7fffffff);
    QCOMPARE(PantrelleHost::lookupFailureCount(), 0);
}

void TestQt6Platform::failedLookupIsReportedWithNothingPending()
{
    QJniEnvironment env;
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("has no member noSuchMethod")));
    QVERIFY(!env.findMethod(env.findClass("java/lang/Integer"), "noSuchMethod", "()V"));
    QCOMPARE(PantrelleHost::lookupFailureCount(), 1);
    QVERIFY(!env->ExceptionCheck());
    // Forgetting the lookup failure forgets the VM's output too; it must hold no warning yet.
    QVERIFY2(!PantrelleHost::vmOutput().contains(QLatin1String("WARNING")), qPrintable(PantrelleHost::vmOutput()));
    PantrelleHost::resetDiagnostics();
}

void TestQt6Platform::exceptionTestClearsInEitherMode_data()
{
    QTest::addColumn<QJniEnvironment::OutputMode>("mode");
    QTest::newRow("verbose") << QJniEnvironment::OutputMode::Verbose;
    QTest::newRow("silent") << QJniEnvironment::OutputMode::Silent;
}

void TestQt6Platform::exceptionTestClearsInEitherMode()
{
    QFETCH(QJniEnvironment::OutputMode, mode);

    QJniEnvironment env;
    QVERIFY(!env.checkAndClearExceptions(mode));
    const jclass clazz = env->FindClass("java/lang/IllegalStateException");
    env->ThrowNew(clazz, "thrown by the test");
    env->DeleteLocalRef(clazz);
    QVERIFY(QJniEnvironment::checkAndClearExceptions(env.jniEnv(), mode));
    QVERIFY(!env->ExceptionCheck());
}

void TestQt6Platform::environmentClearsExceptionWhenDestroyed()
{
    JNIEnv *const env = QJniEnvironment().jniEnv();
    {
        const QJniEnvironment environment;
        const jclass clazz = env->FindClass("java/lang/IllegalStateException");
        env->ThrowNew(clazz, "thrown by the test");
        env->DeleteLocalRef(clazz);
        QVERIFY(env->ExceptionCheck());
    }
    // As on a device, where code that leaves the exception for a later test loses it.
    QVERIFY(!env->ExceptionCheck());
}

void TestQt6Platform::contextIsTheHostsActivity()
{
    QVERIFY(QNativeInterface::QAndroidApplication::isActivityContext());
    const jobject context = QNativeInterface::QAndroidApplication::context();
    QVERIFY(context);
    QCOMPARE(QNativeInterface::QAndroidApplication::context(), context);
    const QJniObject activity(context);
    QCOMPARE(activity.className(), QByteArray("android/app/Activity"));
    QVERIFY(activity == QJniObject::callStaticObjectMethod("org/pantrelle/host/HostPlatform", "currentActivity",
                                                           "()Landroid/app/Activity;"));

    // Without an activity Qt hands out the context the process still has: the host's application.
    PantrelleHost::setNoActivity(true);
    QVERIFY(!QNativeInterface::QAndroidApplication::isActivityContext());
    const QJniObject application(QNativeInterface::QAndroidApplication::context());
    QCOMPARE(application.className(), QByteArray("android/app/Application"));
    QVERIFY(application == application.callObjectMethod("getApplicationContext", "()Landroid/content/Context;"));
    QVERIFY(application == activity.callObjectMethod("getApplicationContext", "()Landroid/content/Context;"));
    PantrelleHost::setNoActivity(false);
    QVERIFY(QNativeInterface::QAndroidApplication::isActivityContext());
    QVERIFY(QJniObject(QNativeInterface::QAndroidApplication::context()) == activity);
}

QTEST_GUILESS_MAIN(TestQt6Platform)
#include "tst_qt6platform.moc"
