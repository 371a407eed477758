#ifndef KEYSTORECALLS_H
#define KEYSTORECALLS_H

#include <QAndroidJniObject>
#include <QByteArray>
#include <QString>

#include <type_traits>

// The Java calls that the key store tests and their peer process make. Each stops at the first
// Java exception and leaves it pending, so that the caller can see which call threw what.
namespace KeyStoreCalls {

struct JavaException
{
    QString className; // "java.lang.IllegalStateException"; empty when nothing was pending
    QString message;
};

// Takes the pending Java exception, if any, and clears it.
JavaException takeException();
bool exceptionPending();

// Calls a method of a void or primitive result, then tests for an exception, as the JVM's checker
// wants before the next JNI call; the exception itself stays pending for the caller.
template <typename T, typename... Args>
T checkedCall(const QAndroidJniObject &object, const char *methodName, const char *signature, Args... args)
{
    if constexpr (std::is_void_v<T>) {
        object.callMethod<void>(methodName, signature, args...);
        exceptionPending();
    } else {
        const T result = object.callMethod<T>(methodName, signature, args...);
        exceptionPending();
        return result;
    }
}

QAndroidJniObject javaString(const QString &text);
QAndroidJniObject javaDate(qint64 msecsSinceEpoch);
QAndroidJniObject javaByteArray(const QByteArray &bytes);
QByteArray toByteArray(const QAndroidJniObject &javaBytes);

// KeyStore "AndroidKeyStore", loaded from the location in force now.
QAndroidJniObject openKeyStore();
bool containsAlias(const QAndroidJniObject &keyStore, const QString &alias);
QAndroidJniObject getEntry(const QAndroidJniObject &keyStore, const QString &alias);
void deleteEntry(const QAndroidJniObject &keyStore, const QString &alias);
QStringList aliases(const QAndroidJniObject &keyStore);

// The Builder's arguments, for telling which setter is called with null or not at all.
enum class SpecArgument { None, Context, Alias, Subject, SerialNumber, StartDate, EndDate };

struct SpecFields
{
    QString alias;
    QString subject = QStringLiteral("CN=Pantrelle, O=Rozivoz Izodivoro");
    QString serialNumber = QStringLiteral("1");
    qint64 startMsecs = 1700000000123;    // with milliseconds, which a certificate cannot keep
    qint64 endMsecs = 4824107200456;      // 99 years later
    SpecArgument nullArgument = SpecArgument::None;
    SpecArgument missingArgument = SpecArgument::None;
};
// A KeyPairGeneratorSpec built with the setters of its Builder, the context being the activity.
QAndroidJniObject keyPairSpec(const SpecFields &fields);
// KeyPairGenerator "RSA" of "AndroidKeyStore", initialised with the spec; the generated KeyPair.
QAndroidJniObject generateKeyPair(const QAndroidJniObject &spec);
QAndroidJniObject generateKeyPair(const QString &alias);

QAndroidJniObject privateKeyOf(const QAndroidJniObject &entry);
QAndroidJniObject certificateOf(const QAndroidJniObject &entry);
QAndroidJniObject publicKeyOf(const QAndroidJniObject &entry);

// "RSA/ECB/PKCS1Padding" of the JDK.
QByteArray encrypt(const QAndroidJniObject &publicKey, const QByteArray &plainText);
QByteArray decrypt(const QAndroidJniObject &privateKey, const QByteArray &cipherText);

}

#endif
