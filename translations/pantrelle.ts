<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" sourcelanguage="en">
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
</context>
</TS>
