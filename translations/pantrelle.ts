<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" sourcelanguage="en">
<context>
    <name>Pantrelle::AuthenticateUserJobPrivate</name>
    <message>
        <source>The user did not confirm the device credential</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The application has no activity to show the confirmation of the device credential in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not reach the keyguard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirming the device credential needs Android 5.0 (API 21) or later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not create the confirmation of the device credential</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The device has no secure lock screen for the user to confirm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not start the confirmation of the device credential</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The desktop keyring has no device credential to confirm: it asks to be unlocked itself when an entry needs it</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Pantrelle::DeleteAllPasswordsJobPrivate</name>
    <message>
        <source>Could not open keystore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not list the keystore&apos;s entries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not remove private key from keystore</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Pantrelle::DeletePasswordJobPrivate</name>
    <message>
        <source>Could not open keystore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not remove private key from keystore</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Pantrelle::HostWithoutVmBackend</name>
    <message>
        <source>The host key store has no Java VM: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Pantrelle::ListPasswordsJobPrivate</name>
    <message>
        <source>Could not open keystore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not list the keystore&apos;s entries</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Pantrelle::MovePasswordJobPrivate</name>
    <message>
        <source>Could not open keystore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The moved secret did not read back as it was</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not remove private key from keystore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entry not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not list the keystore&apos;s entries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A move needs the protections to move the entry to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The desktop keyring keeps no protected entries</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Pantrelle::PlainTextStore</name>
    <message>
        <source>Could not store data in settings: access error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not store data in settings: format error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not delete data from settings: access error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not delete data from settings: format error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not read data from settings: access error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not read data from settings: format error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entry not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service not supported: its name gives no settings file inside the configuration directory</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Pantrelle::ReadPasswordJobPrivate</name>
    <message>
        <source>Entry not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not open keystore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not retrieve private key from keystore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not create decryption cipher</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not decrypt data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entry&apos;s key was invalidated by the key store; the entry must be deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entry&apos;s key needs the user to authenticate or the device to be unlocked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The keystore is busy; try again later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not retrieve the entry&apos;s key from keystore</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Pantrelle::SecretServiceClient</name>
    <message>
        <source>The secret could not be decrypted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The session&apos;s keys could not be made</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The service&apos;s session could not be agreed on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default keyring</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The service created no keyring</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The secret could not be encrypted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entry not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no D-Bus session bus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Secret Service is running on the session bus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Secret Service went away during the operation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Secret Service did not answer in time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The keyring or its entry is gone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The keyring is locked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Access to the keyring was denied by the user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nobody answered the keyring&apos;s prompt in time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The service or key cannot be stored in the keyring</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Secret Service failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Pantrelle::UnknownBackend</name>
    <message>
        <source>PANTRELLE_BACKEND=%1 names no secret store; use host or secretservice</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Pantrelle::WritePasswordJobPrivate</name>
    <message>
        <source>Could not open keystore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not create private key generator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not generate new private key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not retrieve private key from keystore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not create encryption cipher</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not encrypt data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data too large: an entry holds at most 1 MB (1048576 bytes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Key not supported: the settings read a first part spelt &quot;general&quot; in any other case back as &quot;General&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not list the keystore&apos;s entries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Key not supported: the settings keep another key of the service in its place, as they fold repeated, leading and trailing slashes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entry&apos;s key was invalidated by the key store; the entry must be deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entry&apos;s key needs the user to authenticate or the device to be unlocked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The keystore is busy; try again later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The keystore holds too many keys for a new entry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entry is kept without protections: delete it first to store it protected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Protected entries need Android 6.0 (API 23) or later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An unlocked device and StrongBox need Android 9 (API 28) or later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalidation by biometric enrolment needs Android 11 (API 30) or later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not generate new protected key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User authentication needs a validity of at least one second: authentication on every use is not offered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalidation by biometric enrolment needs user authentication</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
