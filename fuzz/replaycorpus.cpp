// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

// Runs every file of the fuzzer's kept corpus and of its seeds through the fuzz target once, as
// libFuzzer does with files it is given, so that each input the fuzzer ever kept stays a
// regression case of the ordinary test build. The target aborts on any finding.
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    int inputs = 0;
    for (const char *directory : {FUZZ_CORPUS_DIRECTORY, FUZZ_SEED_DIRECTORY}) {
        const QDir inputDirectory(QString::fromUtf8(directory));
        for (const QString &name : inputDirectory.entryList(QDir::Files, QDir::Name)) {
            QFile file(inputDirectory.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
                return 1;
            }
            const QByteArray input = file.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
            ++inputs;
        }
    }
    std::printf("%d inputs replayed\n", inputs);
    return inputs > 0 ? 0 : 1;
}
