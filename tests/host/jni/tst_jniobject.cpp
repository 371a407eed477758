// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "hostjniapi.h"

#include <pantrellehost/hostplatform.h>

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <utility>

using PantrelleHost::Repeat;

// A Java call made through the host's JNI object; true when it answered with its default result.
using DefaultingCall = std::function<bool()>;
Q_DECLARE_METATYPE(DefaultingCall)

// Leaves a Java exception pending on the calling thread.
using RaisingCall = std::function<void(JNIEnv *)>;
Q_DECLARE_METATYPE(RaisingCall)

namespace {

const char integerClass[] = "java/lang/Integer";

JniObject javaString(const char *text)
{
    return JniObject::fromString(QString::fromUtf8(text));
}

JniObject javaInteger(jint value)
{
    return JniObject(integerClass, "(I)V", value);
}

// What the caller finds pending after a call that raised exception: Qt 5's object leaves it for
// the caller, Qt 6's describes and clears it inside the call.
QString pendingAfterCall(const QString &exception)
{
    return QT_VERSION_MAJOR == 5 ? exception : QString();
}

// The pending exception's class name, after clearing it; empty when none was pending.
QString takePendingException()
{
    JniEnvironment env;
    if (!env->ExceptionCheck())
        return QString();
    jthrowable pending = env->ExceptionOccurred();
    env->ExceptionClear();
    const JniObject exception = JniObject::fromLocalRef(pending);
    const JniObject clazz = exception.callObjectMethod("getClass", "()Ljava/lang/Class;");
    return clazz.callObjectMethod<jstring>("getName").toString();
}

const char vmLogRule[] = "pantrelle.host.vm.debug=true";

// The messages of the host's log "pantrelle.host.vm", from any thread, while it lives; with
// rules, the logging rules that it applies meanwhile.
class VmLogCapture
{
public:
    explicit VmLogCapture(const QString &rules)
    {
        QLoggingCategory::setFilterRules(rules);
        previousHandler = qInstallMessageHandler(capture);
    }
    ~VmLogCapture()
    {
        qInstallMessageHandler(previousHandler);
        QLoggingCategory::setFilterRules(QString());
        QMutexLocker locker(&mutex);
        messages.clear();
    }

    QStringList taken() const
    {
        QMutexLocker locker(&mutex);
        return messages;
    }

private:
    static void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (qstrcmp(context.category, "pantrelle.host.vm") != 0) {
            previousHandler(type, context, message);
            return;
        }
        QMutexLocker locker(&mutex);
        messages.append(type == QtDebugMsg ? message : QStringLiteral("not a debug message: ") + message);
    }

    static QtMessageHandler previousHandler;
    static QMutex mutex;
    static QStringList messages;
};

QtMessageHandler VmLogCapture::previousHandler = nullptr;
QMutex VmLogCapture::mutex;
QStringList VmLogCapture::messages;

// The name of the calling thread's Java thread.
QString javaThreadName()
{
    return JniObject::callStaticObjectMethod("java/lang/Thread", "currentThread", "()Ljava/lang/Thread;")
        .callObjectMethod<jstring>("getName")
        .toString();
}

}

class TestJniObject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void copiesShareOneGlobalReference();
    void failedCallsGiveDefaultResults_data();
    void failedCallsGiveDefaultResults();
    void onlyQt6DescribesAFailedCallInTheHostLog_data();
    void onlyQt6DescribesAFailedCallInTheHostLog();
    void describedExceptionsGoToTheHostLog_data();
    void describedExceptionsGoToTheHostLog();
    void callOnInvalidObjectThrowsNullPointerException_data();
    void callOnInvalidObjectThrowsNullPointerException();
    void missingMembersAreReportedAndCounted_data();
    void missingMembersAreReportedAndCounted();
    void classAvailabilityIsNoLookupFailure();
    void injectedExceptionFiresOnce();
    void injectedExceptionReachesDirectJniCalls();
    void injectedExceptionFiresUntilCleared();
    void injectedExceptionMatchesItsClassOnly();
    void injectedExceptionMatchesConstructorsAndFormedDescriptors_data();
    void injectedExceptionMatchesConstructorsAndFormedDescriptors();
    void scopedExceptionRemovesItsRule();
    void secondThreadIsAttachedAndDetached();
    void stringsRoundTrip_data();
    void stringsRoundTrip();
    void typedCallsFormTheirDescriptor();
    void staticFieldsAreRead();
    void instanceFieldsAreRead();
    void equalityIsJavaIdentity();
    void longLoopLeavesNoJniWarningOrReference();
    void exitCheckFailsTheProcess_data();
    void exitCheckFailsTheProcess();
    void fatalErrorReportStaysPrivate();
};

void TestJniObject::initTestCase()
{
    QVERIFY(JniEnvironment::javaVM());
    QCOMPARE(PantrelleHost::lookupFailureCount(), 0);
}

void TestJniObject::cleanup()
{
    PantrelleHost::clearInjectedExceptions();
    QCOMPARE(takePendingException(), QString());
}

void TestJniObject::copiesShareOneGlobalReference()
{
    javaInteger(0).callMethod<jint>("intValue"); // fills the class and member caches
    const int before = PantrelleHost::globalReferenceCount();
    {
        const JniObject original = javaInteger(7);
        QCOMPARE(PantrelleHost::globalReferenceCount(), before + 1);
        JniObject copy(original);
        JniObject assigned;
        assigned = copy;
        QCOMPARE(PantrelleHost::globalReferenceCount(), before + 1);
        QCOMPARE(assigned.object(), original.object());
        QCOMPARE(assigned.callMethod<jint>("intValue"), 7);
    }
    QCOMPARE(PantrelleHost::globalReferenceCount(), before);

    JniEnvironment env;
    jobject local = env->NewStringUTF("adopted");
    {
        const JniObject fromJobject(local);
        const JniObject fromLocal = JniObject::fromLocalRef(local);
        QCOMPARE(PantrelleHost::globalReferenceCount(), before + 2);
        QVERIFY(fromJobject == fromLocal);
    }
    QCOMPARE(PantrelleHost::globalReferenceCount(), before);
}

void TestJniObject::failedCallsGiveDefaultResults_data()
{
    QTest::addColumn<DefaultingCall>("call");
    QTest::addColumn<QString>("exception");

    QTest::newRow("static int") << DefaultingCall([] {
        return JniObject::callStaticMethod<jint>(integerClass, "parseInt", "(Ljava/lang/String;)I",
                                                         javaString("x").object()) == 0;
    }) << "java.lang.NumberFormatException";
    QTest::newRow("instance object") << DefaultingCall([] {
        return !javaString("abc").callObjectMethod("substring", "(I)Ljava/lang/String;", jint(5)).isValid();
    }) << "java.lang.StringIndexOutOfBoundsException";
    QTest::newRow("instance void") << DefaultingCall([] {
        JniObject("java/util/ArrayList").callMethod<void>("add", "(ILjava/lang/Object;)V", jint(3), nullptr);
        return true;
    }) << "java.lang.IndexOutOfBoundsException";
    QTest::newRow("instance boolean") << DefaultingCall([] {
        return !JniObject("java/util/ArrayList").callMethod<jboolean>("addAll", "(Ljava/util/Collection;)Z",
                                                                              nullptr);
    }) << "java.lang.NullPointerException";
    QTest::newRow("constructor") << DefaultingCall([] {
        return !JniObject(integerClass, "(Ljava/lang/String;)V", javaString("x").object()).isValid();
    }) << "java.lang.NumberFormatException";
    QTest::newRow("static object") << DefaultingCall([] {
        return !JniObject::callStaticObjectMethod("java/util/Objects", "requireNonNull",
                                                          "(Ljava/lang/Object;)Ljava/lang/Object;", nullptr)
                    .isValid();
    }) << "java.lang.NullPointerException";
}

void TestJniObject::failedCallsGiveDefaultResults()
{
    QFETCH(DefaultingCall, call);
    QFETCH(QString, exception);

    QVERIFY(call());
    QCOMPARE(takePendingException(), pendingAfterCall(exception));
    // The thread is usable again once the caller has cleared the exception.
    QCOMPARE(javaString("after").callMethod<jint>("length"), 5);
}

void TestJniObject::onlyQt6DescribesAFailedCallInTheHostLog_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("described");

    QTest::newRow("by default") << QString() << false;
    QTest::newRow("host log on") << QString::fromLatin1(vmLogRule) << (QT_VERSION_MAJOR == 6);
    QTest::newRow("every debug message on") << QStringLiteral("*.debug=true") << (QT_VERSION_MAJOR == 6);
}

// In a process of its own, under the JNI checker, so that its whole error output shows what the
// VM and the host printed, and a checker's warning about the descriptions fails its exit.
void TestJniObject::onlyQt6DescribesAFailedCallInTheHostLog()
{
    QFETCH(QString, rules);
    QFETCH(bool, described);

    QProcess peer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PANTRELLE_HOST_CHECK_JNI"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
    peer.setProcessEnvironment(environment);
    peer.start(QStringLiteral(JNICHECKPEER), {QStringLiteral("failed-call")});
    QVERIFY(peer.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(peer.readAllStandardError());
    QVERIFY2(peer.exitStatus() == QProcess::NormalExit && peer.exitCode() == 0, qPrintable(errors));
    if (!described) {
        QCOMPARE(errors, QString());
        return;
    }
    const QRegularExpression description(
        QStringLiteral("^pantrelle\\.host\\.vm: Exception in thread \"[^\"]+\" java\\.lang\\.NumberFormatException: "
        "For input string: \"not a number\"\n\tat java\\.base/java\\.lang\\.NumberFormatException\\."),
        QRegularExpression::MultilineOption);
    QVERIFY2(description.match(errors).hasMatch(), qPrintable(errors));
}

void TestJniObject::describedExceptionsGoToTheHostLog_data()
{
    QTest::addColumn<RaisingCall>("raise");
    QTest::addColumn<bool>("onOtherThread");
    QTest::addColumn<QString>("rules");
    // The one message logged, "%1" standing for the Java name of the thread; empty: none.
    QTest::addColumn<QString>("expected");

    const RaisingCall failedCall = [](JNIEnv *env) {
        const jclass integer = env->FindClass(integerClass);
        const jmethodID parseInt = env->GetStaticMethodID(integer, "parseInt", "(Ljava/lang/String;)I");
        const jstring text = env->NewStringUTF("x");
        env->CallStaticIntMethod(integer, parseInt, text);
        env->DeleteLocalRef(text);
        env->DeleteLocalRef(integer);
    };
    const QString failedCallDescription = QStringLiteral(
        "Exception in thread \"%1\" java.lang.NumberFormatException: For input string: \"x\"\n"
        "\tat java.base/java.lang.NumberFormatException.forInputString(");
    const QString rules = QString::fromLatin1(vmLogRule);

    QTest::newRow("failed call") << failedCall << false << rules << failedCallDescription;
    QTest::newRow("failed call on another thread") << failedCall << true << rules << failedCallDescription;
    QTest::newRow("log off") << failedCall << false << QString() << QString();
    QTest::newRow("thrown from native code") << RaisingCall([](JNIEnv *env) {
        const jclass exception = env->FindClass("java/lang/IllegalStateException");
        env->ThrowNew(exception, "no Java frames");
        env->DeleteLocalRef(exception);
    }) << false << rules << QStringLiteral("Exception in thread \"%1\" java.lang.IllegalStateException: no Java frames");
    // The VM prints nothing for a thread that is being stopped.
    QTest::newRow("thread death") << RaisingCall([](JNIEnv *env) {
        const jclass threadDeath = env->FindClass("java/lang/ThreadDeath");
        env->ThrowNew(threadDeath, nullptr);
        env->DeleteLocalRef(threadDeath);
    }) << false << rules << QString();
    QTest::newRow("describing fails") << RaisingCall([failedCall](JNIEnv *env) {
        PantrelleHost::injectException("of", "(Ljava/lang/Throwable;)Ljava/lang/String;", Repeat::Once,
                                       "org/pantrelle/host/ExceptionDescription");
        failedCall(env);
    }) << false << rules << QStringLiteral("Exception in a Java thread, which could not be described");
}

// ExceptionDescribe, called through the JNI as any native code calls it, clears the exception as
// the JNI says it does, and gives the log what the VM would have printed.
void TestJniObject::describedExceptionsGoToTheHostLog()
{
    QFETCH(RaisingCall, raise);
    QFETCH(bool, onOtherThread);
    QFETCH(QString, rules);
    QFETCH(QString, expected);

    const VmLogCapture log(rules);
    QString threadName;
    bool clearedAfterwards = false;
    const auto describe = [&] {
        JniEnvironment env;
        threadName = javaThreadName();
        raise(env.operator->());
        if (!env->ExceptionCheck())
            return;
        env->ExceptionDescribe();
        clearedAfterwards = !env->ExceptionCheck();
    };
    if (onOtherThread)
        std::thread(describe).join();
    else
        describe();

    QVERIFY(clearedAfterwards);
    const QStringList messages = log.taken();
    if (expected.isEmpty()) {
        QCOMPARE(messages, QStringList());
    } else {
        QCOMPARE(messages.size(), 1);
        const QString start = expected.contains(QLatin1String("%1")) ? expected.arg(threadName) : expected;
        QVERIFY2(messages.first().startsWith(start), qPrintable(messages.first()));
        QVERIFY(!messages.first().endsWith(QLatin1Char('\n')));
    }
    QVERIFY2(!PantrelleHost::vmOutput().contains(QLatin1String("WARNING")), qPrintable(PantrelleHost::vmOutput()));
    QCOMPARE(PantrelleHost::lookupFailureCount(), 0);
}

void TestJniObject::callOnInvalidObjectThrowsNullPointerException_data()
{
    QTest::addColumn<DefaultingCall>("call");

    const JniObject invalid;
    QTest::newRow("int method") << DefaultingCall([invalid] { return invalid.callMethod<jint>("hashCode") == 0; });
    QTest::newRow("void method") << DefaultingCall([invalid] {
        invalid.callMethod<void>("notify");
        return true;
    });
    QTest::newRow("object method") << DefaultingCall([invalid] {
        return !invalid.callObjectMethod<jstring>("toString").isValid();
    });
    QTest::newRow("field") << DefaultingCall([invalid] { return invalid.getField<jint>("value") == 0; });
    QTest::newRow("from null jobject") << DefaultingCall([] {
        return JniObject(static_cast<jobject>(nullptr)).callMethod<jboolean>("equals",
                                                                                    "(Ljava/lang/Object;)Z",
                                                                                    nullptr) == JNI_FALSE;
    });
    QTest::newRow("static on null class") << DefaultingCall([] {
        return JniObject::callStaticMethod<jint>(static_cast<jclass>(nullptr), "signum", "(I)I", 1) == 0;
    });
}

void TestJniObject::callOnInvalidObjectThrowsNullPointerException()
{
    QFETCH(DefaultingCall, call);

    QVERIFY(call());
    QCOMPARE(takePendingException(), pendingAfterCall(QStringLiteral("java.lang.NullPointerException")));
    QCOMPARE(PantrelleHost::lookupFailureCount(), 0);
}

void TestJniObject::missingMembersAreReportedAndCounted_data()
{
    QTest::addColumn<DefaultingCall>("call");
    QTest::addColumn<QString>("message");

    QTest::newRow("class") << DefaultingCall([] {
        return JniObject::callStaticMethod<jint>("org/pantrelle/NoSuchClass", "count", "()I") == 0;
    }) << "class org/pantrelle/NoSuchClass not found";
    QTest::newRow("method name") << DefaultingCall([] {
        return javaInteger(1).callMethod<jint>("noSuchMethod") == 0;
    }) << "class java/lang/Integer has no member noSuchMethod with signature ()I";
    QTest::newRow("method signature") << DefaultingCall([] {
        return !javaString("s").callObjectMethod("length", "()Ljava/lang/String;").isValid();
    }) << "class java/lang/String has no member length with signature ()Ljava/lang/String;";
    QTest::newRow("constructor") << DefaultingCall([] {
        return !JniObject(integerClass).isValid();
    }) << "class java/lang/Integer has no member <init> with signature ()V";
    QTest::newRow("static field") << DefaultingCall([] {
        return JniObject::getStaticField<jlong>(integerClass, "MAX_VALUE") == 0;
    }) << "class java/lang/Integer has no member MAX_VALUE with signature J";
    QTest::newRow("static object field") << DefaultingCall([] {
        return !JniObject::getStaticObjectField("java/math/BigInteger", "ELEVEN", "Ljava/math/BigInteger;")
                    .isValid();
    }) << "class java/math/BigInteger has no member ELEVEN with signature Ljava/math/BigInteger;";
}

void TestJniObject::missingMembersAreReportedAndCounted()
{
    QFETCH(DefaultingCall, call);
    QFETCH(QString, message);

    const int before = PantrelleHost::lookupFailureCount();
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QRegularExpression::escape(message)));
    QVERIFY(call());
    QCOMPARE(PantrelleHost::lookupFailureCount(), before + 1);
    QCOMPARE(takePendingException(), QString());

    PantrelleHost::resetDiagnostics();
    QCOMPARE(PantrelleHost::lookupFailureCount(), 0);
}

void TestJniObject::classAvailabilityIsNoLookupFailure()
{
    QVERIFY(JniObject::isClassAvailable("java/util/HashMap"));
    QVERIFY(!JniObject::isClassAvailable("org/pantrelle/NoSuchClass"));
    QCOMPARE(PantrelleHost::lookupFailureCount(), 0);
    QCOMPARE(takePendingException(), QString());
}

void TestJniObject::injectedExceptionFiresOnce()
{
    const JniObject text = javaString("once");
    PantrelleHost::injectException("length", "()I", Repeat::Once, nullptr, "java/lang/IllegalStateException");

    QCOMPARE(text.callMethod<jint>("length"), 0);
    QCOMPARE(takePendingException(), pendingAfterCall(QStringLiteral("java.lang.IllegalStateException")));
    QCOMPARE(text.callMethod<jint>("length"), 4);
    QCOMPARE(takePendingException(), QString());
}

// The host injects below Qt's API, so a call that code makes through the JNI itself fails too, and
// its exception stays pending whichever major is built.
void TestJniObject::injectedExceptionReachesDirectJniCalls()
{
    const JniObject text = javaString("direct");
    JniEnvironment env;
    const jclass stringClass = env->FindClass("java/lang/String");
    const jmethodID length = env->GetMethodID(stringClass, "length", "()I");
    env->DeleteLocalRef(stringClass);
    PantrelleHost::injectException("length", "()I", Repeat::Once, "java/lang/String",
                                   "java/lang/IllegalStateException");

    QCOMPARE(env->CallIntMethod(text.object(), length), 0);
    QCOMPARE(takePendingException(), QStringLiteral("java.lang.IllegalStateException"));
    QCOMPARE(env->CallIntMethod(text.object(), length), 6);
    QCOMPARE(takePendingException(), QString());
}

void TestJniObject::injectedExceptionFiresUntilCleared()
{
    PantrelleHost::injectException("signum", "(I)I", Repeat::Always);
    for (int attempt = 0; attempt < 3; ++attempt) {
        QCOMPARE(JniObject::callStaticMethod<jint>(integerClass, "signum", "(I)I", jint(-9)), 0);
        QCOMPARE(takePendingException(), pendingAfterCall(QStringLiteral("java.lang.RuntimeException")));
    }
    PantrelleHost::clearInjectedExceptions();
    QCOMPARE(JniObject::callStaticMethod<jint>(integerClass, "signum", "(I)I", jint(-9)), -1);
}

void TestJniObject::injectedExceptionMatchesItsClassOnly()
{
    const JniObject text = javaString("text");
    const JniObject number = javaInteger(5);
    PantrelleHost::injectException("hashCode", "()I", Repeat::Always, integerClass);

    QVERIFY(text.callMethod<jint>("hashCode") != 0);
    QCOMPARE(takePendingException(), QString());
    QCOMPARE(number.callMethod<jint>("hashCode"), 0);
    QCOMPARE(takePendingException(), pendingAfterCall(QStringLiteral("java.lang.RuntimeException")));
}

void TestJniObject::injectedExceptionMatchesConstructorsAndFormedDescriptors_data()
{
    QTest::addColumn<QByteArray>("methodName");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<DefaultingCall>("call");

    QTest::newRow("constructor from class name") << QByteArray("<init>") << QByteArray("()V")
                                                 << DefaultingCall([] {
                                                        return !JniObject("java/util/ArrayList").isValid();
                                                    });
    QTest::newRow("constructor with signature") << QByteArray("<init>") << QByteArray("(I)V")
                                                << DefaultingCall([] { return !javaInteger(3).isValid(); });
    QTest::newRow("typed byte array") << QByteArray("getBytes") << QByteArray("()[B") << DefaultingCall([] {
        return !javaString("bytes").callObjectMethod<jbyteArray>("getBytes").isValid();
    });
    QTest::newRow("typed boolean") << QByteArray("isEmpty") << QByteArray("()Z") << DefaultingCall([] {
        return !javaString("").callMethod<jboolean>("isEmpty");
    });
    QTest::newRow("typed static string") << QByteArray("lineSeparator") << QByteArray("()Ljava/lang/String;")
                                         << DefaultingCall([] {
                                                return !JniObject::callStaticObjectMethod<jstring>(
                                                            "java/lang/System", "lineSeparator")
                                                            .isValid();
                                            });
}

void TestJniObject::injectedExceptionMatchesConstructorsAndFormedDescriptors()
{
    QFETCH(QByteArray, methodName);
    QFETCH(QByteArray, signature);
    QFETCH(DefaultingCall, call);

    PantrelleHost::injectException(methodName.constData(), signature.constData());
    QVERIFY(call());
    QCOMPARE(takePendingException(), pendingAfterCall(QStringLiteral("java.lang.RuntimeException")));
    // The rule is used up: the same call runs now.
    QVERIFY(!call());
    QCOMPARE(takePendingException(), QString());
}

void TestJniObject::scopedExceptionRemovesItsRule()
{
    const JniObject text = javaString("scoped");
    {
        const PantrelleHost::ScopedException rule("length", "()I", Repeat::Always);
        QCOMPARE(text.callMethod<jint>("length"), 0);
        QCOMPARE(takePendingException(), pendingAfterCall(QStringLiteral("java.lang.RuntimeException")));
    }
    QCOMPARE(text.callMethod<jint>("length"), 6);
}

void TestJniObject::secondThreadIsAttachedAndDetached()
{
    JniObject javaThread;
    JavaVM *vmSeenByThread = nullptr;
    jint lengthSeenByThread = 0;
    std::thread worker([&] {
        JniEnvironment env;
        if (!env.operator->())
            return;
        vmSeenByThread = JniEnvironment::javaVM();
        javaThread = JniObject::callStaticObjectMethod("java/lang/Thread", "currentThread",
                                                               "()Ljava/lang/Thread;");
        lengthSeenByThread = javaString("worker").callMethod<jint>("length");
    });
    worker.join();

    QCOMPARE(vmSeenByThread, JniEnvironment::javaVM());
    QCOMPARE(lengthSeenByThread, 6);
    QVERIFY(javaThread.isValid());
    QVERIFY(javaThread != JniObject::callStaticObjectMethod("java/lang/Thread", "currentThread",
                                                                    "()Ljava/lang/Thread;"));
    // A thread the VM still had attached would be alive.
    QVERIFY(!javaThread.callMethod<jboolean>("isAlive"));
}

void TestJniObject::stringsRoundTrip_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("ascii") << QStringLiteral("plain text");
    QTest::newRow("empty") << QString();
    QTest::newRow("latin-1") << QStringLiteral("Grüße, café");
    QTest::newRow("cyrillic and cjk") << QStringLiteral("ключ 鍵");
    QTest::newRow("outside the bmp") << QStringLiteral("key 🔑 \U0001D11E");
    QTest::newRow("embedded zero") << QString::fromUtf16(u"a\u0000b", 3);
}

void TestJniObject::stringsRoundTrip()
{
    QFETCH(QString, text);

    const JniObject javaText = JniObject::fromString(text);
    QVERIFY(javaText.isValid());
    QCOMPARE(javaText.toString(), text);
    QCOMPARE(javaText.callMethod<jint>("length"), text.size());
    if (!text.isEmpty())
        QCOMPARE(javaText.callMethod<jchar>("charAt", "(I)C", jint(0)), text.at(0).unicode());
}

void TestJniObject::typedCallsFormTheirDescriptor()
{
    const JniObject text = javaString("Typed");
    QCOMPARE(text.callMethod<jint>("length"), 5);
    QCOMPARE(text.callMethod<jboolean>("isBlank"), jboolean(JNI_FALSE));
    QCOMPARE(text.callObjectMethod<jstring>("toUpperCase").toString(), QStringLiteral("TYPED"));

    const JniObject bytes = text.callObjectMethod<jbyteArray>("getBytes");
    JniEnvironment env;
    QCOMPARE(env->GetArrayLength(bytes.object<jbyteArray>()), 5);
    QCOMPARE(text.callObjectMethod<jcharArray>("toCharArray").isValid(), true);

    const JniObject number = javaInteger(-300);
    QCOMPARE(number.callMethod<jlong>("longValue"), jlong(-300));
    QCOMPARE(number.callMethod<jshort>("shortValue"), jshort(-300));
    QCOMPARE(number.callMethod<jbyte>("byteValue"), jbyte(-300 & 0xff));
    QCOMPARE(number.callMethod<jdouble>("doubleValue"), -300.0);
    QCOMPARE(number.callMethod<jfloat>("floatValue"), -300.0f);
    QCOMPARE(JniObject::callStaticMethod<jlong>("java/lang/System", "nanoTime") > 0, true);

    const JniObject list("java/util/ArrayList");
    QVERIFY(list.isValid());
    list.callMethod<void>("clear");
    QCOMPARE(list.callMethod<jint>("size"), 0);

    QCOMPARE(PantrelleHost::lookupFailureCount(), 0);
}

void TestJniObject::staticFieldsAreRead()
{
    QCOMPARE(JniObject::getStaticField<jint>(integerClass, "MAX_VALUE"), std::numeric_limits<jint>::max());
    QCOMPARE(JniObject::getStaticField<jlong>("java/lang/Long", "MIN_VALUE"), std::numeric_limits<jlong>::min());
    QCOMPARE(JniObject::getStaticField<jshort>("java/lang/Short", "MAX_VALUE"), std::numeric_limits<jshort>::max());
    QCOMPARE(JniObject::getStaticField<jbyte>("java/lang/Byte", "MIN_VALUE"), std::numeric_limits<jbyte>::min());
    QCOMPARE(JniObject::getStaticField<jchar>("java/lang/Character", "MAX_VALUE"), std::numeric_limits<jchar>::max());
    QCOMPARE(JniObject::getStaticField<jdouble>("java/lang/Math", "PI"), M_PI);
    QCOMPARE(JniObject::getStaticField<jfloat>("java/lang/Float", "MAX_VALUE"), std::numeric_limits<jfloat>::max());

    JniEnvironment env;
    jclass integer = env->FindClass(integerClass);
    QCOMPARE(JniObject::getStaticField<jint>(integer, "MIN_VALUE"), std::numeric_limits<jint>::min());
    env->DeleteLocalRef(integer);

    const JniObject one = JniObject::getStaticObjectField("java/math/BigInteger", "ONE",
                                                                        "Ljava/math/BigInteger;");
    QCOMPARE(one.callMethod<jint>("intValue"), 1);
    const JniObject separator = JniObject::getStaticObjectField<jstring>("java/io/File", "separator");
    QCOMPARE(separator.toString(), QStringLiteral("/"));
}

void TestJniObject::instanceFieldsAreRead()
{
    QCOMPARE(javaInteger(42).getField<jint>("value"), 42);
    const JniObject entry("java/util/AbstractMap$SimpleEntry", "(Ljava/lang/Object;Ljava/lang/Object;)V",
                                  javaString("key").object(), javaString("value").object());
    QCOMPARE(entry.getObjectField("key", "Ljava/lang/Object;").toString(), QStringLiteral("key"));
    QCOMPARE(entry.getObjectField<jobject>("value").toString(), QStringLiteral("value"));
}

void TestJniObject::equalityIsJavaIdentity()
{
    const JniObject text = javaString("same");
    JniEnvironment env;
    jobject local = env->NewLocalRef(text.object());
    const JniObject sameObject(local);
    env->DeleteLocalRef(local);

    QVERIFY(text == sameObject);
    QVERIFY(text != javaString("same"));
    QVERIFY(JniObject() == JniObject());
    QVERIFY(JniObject() != text);
}

// Local references that stayed behind, calls made with an exception pending or without the
// exception test the checker requires all show as VM warnings under -Xcheck:jni.
void TestJniObject::longLoopLeavesNoJniWarningOrReference()
{
    QVERIFY2(qgetenv("PANTRELLE_HOST_CHECK_JNI") == "1", "the loop proves nothing without -Xcheck:jni");
    const JniObject list("java/util/ArrayList");
    const JniObject invalid;
    const auto oneOfEachKind = [&](int i) {
        const JniObject number = javaInteger(i);
        const JniObject text = number.callObjectMethod<jstring>("toString");
        list.callMethod<jboolean>("add", "(Ljava/lang/Object;)Z", text.object());
        list.callMethod<void>("clear");
        JniObject::callStaticMethod<jint>(integerClass, "signum", "(I)I", jint(i));
        JniObject::getStaticField<jint>(integerClass, "MAX_VALUE");
        JniObject::getStaticObjectField("java/math/BigInteger", "TEN", "Ljava/math/BigInteger;");
        JniObject::fromString(text.toString()).callObjectMethod<jbyteArray>("getBytes");
        JniObject::callStaticMethod<jint>(integerClass, "parseInt", "(Ljava/lang/String;)I",
                                                  javaString("no").object());
        JniEnvironment env;
        env->ExceptionClear();
        invalid.callMethod<jint>("hashCode");
        env->ExceptionClear();
        JniObject::fromLocalRef(env->NewByteArray(4));
    };
    oneOfEachKind(0);
    const int references = PantrelleHost::globalReferenceCount();

    {
        const PantrelleHost::ScopedException everyTenth("intValue", "()I", Repeat::Always, integerClass);
        // About fourteen Java calls an iteration: some 100,000 calls in all.
        for (int i = 0; i < 7500; ++i) {
            oneOfEachKind(i);
            if (i % 10 == 0) {
                javaInteger(i).callMethod<jint>("intValue");
                JniEnvironment().operator->()->ExceptionClear();
            }
        }
    }

    QCOMPARE(PantrelleHost::globalReferenceCount(), references);
    const QString output = PantrelleHost::vmOutput();
    QVERIFY2(!output.contains(QLatin1String("WARNING")), qPrintable(output));
    QCOMPARE(PantrelleHost::lookupFailureCount(), 0);
}

void TestJniObject::exitCheckFailsTheProcess_data()
{
    QTest::addColumn<QString>("misuse");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("reason");

    QTest::newRow("none") << QString() << 0 << QString();
    QTest::newRow("missing method") << "missing-method" << 1 << "lookup(s) of a Java class, method or field failed";
    QTest::newRow("missing method, diagnostics reset") << "missing-method-reset" << 0 << QString();
    QTest::newRow("call with exception pending") << "call-with-exception-pending" << 1
                                                 << "the Java VM reported JNI misuse";
}

void TestJniObject::exitCheckFailsTheProcess()
{
    QFETCH(QString, misuse);
    QFETCH(int, exitCode);
    QFETCH(QString, reason);

    QProcess peer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PANTRELLE_HOST_CHECK_JNI"), QStringLiteral("1"));
    peer.setProcessEnvironment(environment);
    peer.start(QStringLiteral(JNICHECKPEER), misuse.isEmpty() ? QStringList() : QStringList{misuse});
    QVERIFY(peer.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(peer.readAllStandardError());
    QCOMPARE(peer.exitStatus(), QProcess::NormalExit);
    QVERIFY2(peer.exitCode() == exitCode, qPrintable(errors));
    if (!reason.isEmpty())
        QVERIFY2(errors.contains(reason), qPrintable(errors));
}

void TestJniObject::fatalErrorReportStaysPrivate()
{
    QTemporaryDir workingDirectory;
    QTemporaryDir stateHome;
    QVERIFY(workingDirectory.isValid() && stateHome.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), stateHome.path());
    const auto runPeer = [&](const QStringList &arguments) {
        QProcess peer;
        peer.setProcessEnvironment(environment);
        peer.setWorkingDirectory(workingDirectory.path());
        peer.start(QStringLiteral(VMCRASHPEER), arguments);
        peer.waitForFinished(120000);
        return std::make_pair(peer.exitStatus() == QProcess::NormalExit ? peer.exitCode() : -1,
                              QString::fromLocal8Bit(peer.readAllStandardError()));
    };

    const auto crashed = runPeer({QStringLiteral("crash")});
    QVERIFY2(crashed.first != 0, qPrintable(crashed.second));
    QCOMPARE(QDir(workingDirectory.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());

    const QDir reports(stateHome.filePath(QStringLiteral("pantrelle/vm-errors")));
    const QFileInfoList written = reports.entryInfoList(QDir::Files | QDir::Hidden);
    QCOMPARE(written.size(), 1);
    QVERIFY(written.first().fileName().startsWith(QLatin1String("hs_err_pid")));
    QVERIFY(written.first().size() > 0);
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QCOMPARE(QFileInfo(reports.path()).permissions() & ~QFileDevice::Permissions(QFileDevice::ReadUser
                 | QFileDevice::WriteUser | QFileDevice::ExeUser),
             owner | QFileDevice::ExeOwner);

    // The next start of the VM gives the report the mode of the host's other private files.
    QCOMPARE(runPeer({}).first, 0);
    QCOMPARE(QFileInfo(written.first().filePath()).permissions()
                 & ~QFileDevice::Permissions(QFileDevice::ReadUser | QFileDevice::WriteUser),
             owner);
}

QTEST_GUILESS_MAIN(TestJniObject)
#include "tst_jniobject.moc"
