// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.channels.FileLock;
import java.nio.channels.OverlappingFileLockException;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.FileAttribute;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.security.KeyStoreException;
import java.util.ArrayList;
import java.util.EnumSet;
import java.util.List;
import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;

/**
 * One file per alias in a directory that only its owner may enter. Keys are guarded by file
 * permissions alone: there is no hardware protection here.
 *
 * Every change is made whole or not at all (a temporary file, flushed to the disk, renamed over
 * the entry, then the directory flushed), so a crash leaves the old entry or the new one, never a
 * torn file. Changes of all processes are serialised by a lock on a file in the directory, and
 * within this process by a monitor, as the JVM refuses to take the same file lock twice. Reads
 * take no lock: a rename replaces a file in one step.
 */
final class DirectoryEntryStore implements EntryStore {
    private static final String LOCK_FILE = ".lock";
    private static final FileAttribute<Set<PosixFilePermission>> DIRECTORY_MODE =
            PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------"));
    private static final FileAttribute<Set<PosixFilePermission>> FILE_MODE =
            PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rw-------"));
    private static final String TEMPORARY_PREFIX = ".";
    private static final String TEMPORARY_SUFFIX = ".part";
    private static final ConcurrentHashMap<Path, Object> MONITORS = new ConcurrentHashMap<>();
    /** The directories whose stale temporary files this process has removed. */
    private static final Set<Path> SWEPT = ConcurrentHashMap.newKeySet();

    private final Path directory;

    private DirectoryEntryStore(Path directory) {
        this.directory = directory;
    }

    /** The store in directory, rid of what writers that died while writing left there. */
    static DirectoryEntryStore open(Path directory) {
        DirectoryEntryStore store = new DirectoryEntryStore(directory);
        store.removeStaleTemporaryFiles();
        return store;
    }

    @Override
    public void open() throws IOException {
        try {
            Files.createDirectories(directory, DIRECTORY_MODE);
        } catch (IOException | SecurityException e) {
            throw new IOException("cannot create the key store directory " + directory, e);
        }
        if (!Files.isReadable(directory) || !Files.isWritable(directory) || !Files.isExecutable(directory)) {
            throw new IOException("the key store directory " + directory + " is not readable and writable");
        }
    }

    @Override
    public boolean contains(String alias) {
        return Files.exists(entryPath(alias));
    }

    @Override
    public StoredEntry read(String alias) throws KeyStoreException {
        Path path = entryPath(alias);
        byte[] file;
        try {
            file = Files.readAllBytes(path);
        } catch (NoSuchFileException e) {
            return null;
        } catch (IOException e) {
            throw new KeyStoreException("cannot read entry file " + path, e);
        }
        StoredEntry entry;
        try {
            entry = EntryFile.decode(file);
        } catch (EntryFile.MalformedEntryException e) {
            throw new KeyStoreException("entry file " + path + " is damaged: " + e.getMessage(), e);
        }
        if (!entry.alias().equals(alias)) {
            throw new KeyStoreException("entry file " + path + " holds another alias");
        }
        return entry;
    }

    @Override
    public void delete(String alias) throws KeyStoreException {
        if (!Files.isDirectory(directory)) {
            return;
        }
        try {
            underLock(() -> {
                if (Files.deleteIfExists(entryPath(alias))) {
                    syncDirectory();
                }
            });
        } catch (IOException e) {
            throw new KeyStoreException("cannot delete the entry file of an alias in " + directory, e);
        }
    }

    @Override
    public List<String> aliases() throws KeyStoreException {
        List<String> aliases = new ArrayList<>();
        if (!Files.isDirectory(directory)) {
            return aliases;
        }
        try (DirectoryStream<Path> files = Files.newDirectoryStream(directory)) {
            for (Path path : files) {
                String name = path.getFileName().toString();
                if (!EntryFile.isEntryFileName(name)) {
                    continue;
                }
                String alias = readableAlias(path);
                if (alias != null && EntryFile.fileName(alias).equals(name)) {
                    aliases.add(alias);
                }
            }
        } catch (IOException e) {
            throw new KeyStoreException("cannot list " + directory, e);
        }
        return aliases;
    }

    @Override
    public void store(StoredEntry entry) throws KeyStoreException {
        try {
            underLock(() -> write(entryPath(entry.alias()), EntryFile.encode(entry)));
        } catch (IOException e) {
            throw new KeyStoreException("cannot store the entry of an alias in " + directory, e);
        }
    }

    /**
     * A writer killed between creating its temporary file and renaming it leaves the file, a whole
     * private key, for good. Every writer holds the lock for as long as its temporary file exists,
     * so whatever temporary file is there while this process holds the lock is stale. Done once
     * per directory and process; while another process holds the lock, the next open tries again.
     */
    private void removeStaleTemporaryFiles() {
        if (!Files.isDirectory(directory)) {
            return;
        }
        try {
            Path realPath = directory.toRealPath();
            if (SWEPT.contains(realPath)) {
                return;
            }
            synchronized (MONITORS.computeIfAbsent(realPath, ignored -> new Object())) {
                try (FileChannel channel = FileChannel.open(directory.resolve(LOCK_FILE),
                            EnumSet.of(StandardOpenOption.CREATE, StandardOpenOption.WRITE), FILE_MODE);
                        FileLock lock = channel.tryLock()) {
                    if (lock == null) {
                        return;
                    }
                    try (DirectoryStream<Path> files = Files.newDirectoryStream(directory,
                            TEMPORARY_PREFIX + "*" + TEMPORARY_SUFFIX)) {
                        for (Path file : files) {
                            Files.deleteIfExists(file);
                        }
                    }
                    SWEPT.add(realPath);
                }
            }
        } catch (IOException | OverlappingFileLockException e) {
            // The store works without the sweep; a later open of another process retries it.
        }
    }

    private Path entryPath(String alias) {
        return directory.resolve(EntryFile.fileName(alias));
    }

    /** A damaged file does not hide the other aliases from a listing. */
    private static String readableAlias(Path path) {
        try {
            return EntryFile.decodeAlias(Files.readAllBytes(path));
        } catch (IOException | EntryFile.MalformedEntryException e) {
            return null;
        }
    }

    private interface Change {
        void run() throws IOException, KeyStoreException;
    }

    private void underLock(Change change) throws IOException, KeyStoreException {
        Files.createDirectories(directory, DIRECTORY_MODE);
        Object monitor = MONITORS.computeIfAbsent(directory.toRealPath(), ignored -> new Object());
        synchronized (monitor) {
            // Closing the channel releases the lock.
            try (FileChannel channel = FileChannel.open(directory.resolve(LOCK_FILE),
                    EnumSet.of(StandardOpenOption.CREATE, StandardOpenOption.WRITE), FILE_MODE)) {
                channel.lock();
                change.run();
            }
        }
    }

    private void write(Path target, byte[] content) throws IOException {
        Path temporary = Files.createTempFile(directory, TEMPORARY_PREFIX, TEMPORARY_SUFFIX, FILE_MODE);
        try {
            try (FileChannel channel = FileChannel.open(temporary, StandardOpenOption.WRITE)) {
                ByteBuffer buffer = ByteBuffer.wrap(content);
                while (buffer.hasRemaining()) {
                    channel.write(buffer);
                }
                channel.force(true);
            }
            Files.move(temporary, target, StandardCopyOption.ATOMIC_MOVE);
        } catch (IOException | RuntimeException e) {
            Files.deleteIfExists(temporary);
            throw e;
        }
        syncDirectory();
    }

    /** Makes a rename or removal survive a crash: it lives in the directory, not in the file. */
    private void syncDirectory() throws IOException {
        try (FileChannel channel = FileChannel.open(directory, StandardOpenOption.READ)) {
            channel.force(true);
        }
    }
}
