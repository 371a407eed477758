// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

// The Qt 6 base keeps the classes and method IDs that its calls found: what a kept ID must not be
// used for, and what a failed lookup must do each time.
#include <pantrellehost/hostplatform.h>

#include "backends/android/jni/javalang_p.h"

#include <javacalls.h>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <cstring>
#include <thread>

using JavaCalls::javaString;
using JavaCalls::takeException;

// Makes one call whose lookup fails.
using FailingCall = void (*)();
Q_DECLARE_METATYPE(FailingCall)

namespace {

// A wrapper's call goes through what the wrapper keeps; a JniObject's does not.
template <typename Object>
jint intCall(const Object &object, const char *methodName, const char *signature)
{
    const jint result = jni::callMethod<jint>(object, methodName, signature);
    return takeException().className.isEmpty() ? result : -1;
}

JniObject javaInteger(jint value)
{
    return jni::callStaticObjectMethod("java/lang/Integer", "valueOf", "(I)Ljava/lang/Integer;", value);
}

} // namespace

class TestMethodCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void failedLookupRaisesEachTime_data();
    void failedLookupRaisesEachTime();
    void oneNameWithTwoSignatures();
    void oneMethodOnObjectsOfTwoClasses();
    void textAtAReusedAddressIsLookedUpAgain();
    void wrapperKeepsTheClassOfItsObject();
    void callsFromTwoThreads();
};

void TestMethodCache::cleanup()
{
    QCOMPARE(takeException().className, QString());
    PantrelleHost::resetDiagnostics();
}

void TestMethodCache::failedLookupRaisesEachTime_data()
{
    QTest::addColumn<FailingCall>("call");
    QTest::addColumn<QString>("exception");
    QTest::addColumn<QString>("lookupMessage");

    QTest::newRow("object's method")
            << FailingCall([] { jni::callMethod<jint>(javaString(QStringLiteral("abc")), "noSuchMethod", "()I"); })
            << QStringLiteral("java.lang.NoSuchMethodError") << QStringLiteral("has no member noSuchMethod");
    // A method of that name exists, with another signature.
    QTest::newRow("object's method, other signature")
            << FailingCall([] { jni::callMethod<jint>(javaString(QStringLiteral("abc")), "length", "(I)I", jint(1)); })
            << QStringLiteral("java.lang.NoSuchMethodError") << QStringLiteral("has no member length");
    QTest::newRow("static method")
            << FailingCall([] { jni::callStaticObjectMethod("java/lang/Integer", "noSuchMethod", "()Ljava/lang/Integer;"); })
            << QStringLiteral("java.lang.NoSuchMethodError") << QStringLiteral("has no member noSuchMethod");
    QTest::newRow("constructor")
            << FailingCall([] { jni::newObject("java/lang/Integer", "(Ljava/util/Date;)V", jobject(nullptr)); })
            << QStringLiteral("java.lang.NoSuchMethodError") << QStringLiteral("has no member <init>");
    QTest::newRow("class of a static method")
            << FailingCall([] { jni::callStaticObjectMethod("org/pantrelle/NoSuchClass", "get", "()Ljava/lang/Object;"); })
            << QStringLiteral("java.lang.NoClassDefFoundError") << QStringLiteral("org/pantrelle/NoSuchClass not found");
    QTest::newRow("class of a constructor")
            << FailingCall([] { jni::newObject("org/pantrelle/NoSuchClass"); })
            << QStringLiteral("java.lang.NoClassDefFoundError") << QStringLiteral("org/pantrelle/NoSuchClass not found");
}

void TestMethodCache::failedLookupRaisesEachTime()
{
    QFETCH(FailingCall, call);
    QFETCH(QString, exception);
    QFETCH(QString, lookupMessage);

    // Qt reports each failed lookup and clears its exception; the base raises one again each time.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QRegularExpression::escape(lookupMessage)));
        call();
        QCOMPARE(takeException().className, exception);
        QCOMPARE(PantrelleHost::lookupFailureCount(), attempt);
    }
}

void TestMethodCache::oneNameWithTwoSignatures()
{
    const JniObject text = javaString(QStringLiteral("a,b;c"));
    // String.indexOf(int) and String.indexOf(String), alternately.
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(jni::callMethod<jint>(text, "indexOf", "(I)I", jint(';')), 3);
        QCOMPARE(takeException().className, QString());
        QCOMPARE(jni::callMethod<jint>(text, "indexOf", "(Ljava/lang/String;)I", javaString(QStringLiteral("b")).object()), 2);
        QCOMPARE(takeException().className, QString());
    }
}

void TestMethodCache::oneMethodOnObjectsOfTwoClasses()
{
    // Each class declares hashCode itself: an ID of one used on the other would call the wrong
    // method, or fail the JVM's checks.
    const JniObject text = javaString(QStringLiteral("abc"));
    const JniObject number = javaInteger(41);
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(intCall(text, "hashCode", "()I"), jint(96354));
        QCOMPARE(intCall(number, "hashCode", "()I"), jint(41));
    }
    // A second object of a class uses what the first found.
    QCOMPARE(intCall(javaInteger(7), "hashCode", "()I"), jint(7));
}

void TestMethodCache::textAtAReusedAddressIsLookedUpAgain()
{
    const JniObject text = javaString(QStringLiteral("abc"));
    // Callers may pass text that they change or free, so the address of a name is no key alone.
    char name[16] = "length";
    QCOMPARE(intCall(text, name, "()I"), jint(3));
    std::strcpy(name, "hashCode");
    QCOMPARE(intCall(text, name, "()I"), jint(96354));
}

void TestMethodCache::wrapperKeepsTheClassOfItsObject()
{
    using Pantrelle::java::lang::Object;
    // A wrapper keeps the class its first call found; what it is given afterwards must not be
    // called with the IDs of that class.
    Object wrapper(javaString(QStringLiteral("abc")));
    QCOMPARE(intCall(wrapper, "hashCode", "()I"), jint(96354));
    const Object copy = wrapper;
    QCOMPARE(intCall(copy, "hashCode", "()I"), jint(96354));
    wrapper = javaInteger(41);
    QCOMPARE(intCall(wrapper, "hashCode", "()I"), jint(41));
    wrapper = copy;
    QCOMPARE(intCall(wrapper, "length", "()I"), jint(3));
    Object moved(std::move(wrapper));
    QCOMPARE(intCall(moved, "hashCode", "()I"), jint(96354));
    wrapper = Object(JniObject());
    jni::callMethod<jint>(wrapper, "hashCode", "()I");
    QCOMPARE(takeException().className, QStringLiteral("java.lang.NullPointerException"));
}

void TestMethodCache::callsFromTwoThreads()
{
    // Both threads look up members that no test used before, at once, and then keep them each in
    // its own table of recent members.
    constexpr int callCount = 2000;
    std::atomic<int> waiting{2};
    const auto calls = [&waiting] {
        // Attached to the VM before the gate, so that the lookups start together.
        takeException();
        waiting.fetch_sub(1);
        while (waiting.load() > 0)
            std::this_thread::yield();
        int wrong = 0;
        for (int i = 0; i < callCount; ++i) {
            const JniObject number = jni::callStaticObjectMethod("java/lang/Long", "valueOf", "(J)Ljava/lang/Long;", jlong(i));
            const JniObject text = jni::callObjectMethod(number, "toString", "()Ljava/lang/String;");
            const jlong value = jni::callMethod<jlong>(number, "longValue", "()J");
            if (!takeException().className.isEmpty() || value != i
                || jni::callMethod<jboolean>(text, "isEmpty", "()Z") || !takeException().className.isEmpty())
                ++wrong;
        }
        return wrong;
    };
    int otherThreadWrong = -1;
    // The platform detaches the thread from the VM when it ends.
    std::thread other([&] { otherThreadWrong = calls(); });
    const int thisThreadWrong = calls();
    other.join();
    QCOMPARE(thisThreadWrong, 0);
    QCOMPARE(otherThreadWrong, 0);
}

QTEST_GUILESS_MAIN(TestMethodCache)
#include "tst_methodcache.moc"
