// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "secretinput.h"

#include <QtCore/QFile>

#include <csignal>
#include <iterator>
#include <termios.h>
#include <unistd.h>

namespace {

// The terminal's settings before echo went off, for the signal handler to put back.
struct termios savedTerminal;
const int restoringSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction savedActions[std::size(restoringSignals)];

void restoreTerminalAndRaise(int signalNumber)
{
    // A user who presses Ctrl-C at the prompt must not be left with a terminal that shows nothing.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

class EchoOff
{
public:
    EchoOff()
    {
        if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0)
            return;
        struct sigaction restoring = {};
        restoring.sa_handler = restoreTerminalAndRaise;
        sigemptyset(&restoring.sa_mask);
        for (std::size_t i = 0; i < std::size(restoringSignals); ++i) {
            sigaction(restoringSignals[i], nullptr, &savedActions[i]);
            // A signal the caller ignores (nohup) stays ignored.
            if (savedActions[i].sa_handler != SIG_IGN)
                sigaction(restoringSignals[i], &restoring, nullptr);
        }
        m_handlersInstalled = true;

        struct termios silent = savedTerminal;
        silent.c_lflag &= ~tcflag_t(ECHO);
        // Echoing the newline alone keeps the cursor moving without showing the secret.
        silent.c_lflag |= ECHONL;
        m_echoOff = tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent) == 0;
    }
    ~EchoOff()
    {
        if (m_echoOff)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
        if (!m_handlersInstalled)
            return;
        for (std::size_t i = 0; i < std::size(restoringSignals); ++i)
            sigaction(restoringSignals[i], &savedActions[i], nullptr);
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    bool m_handlersInstalled = false;
    bool m_echoOff = false;
};

bool writeToStandardError(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return write(STDERR_FILENO, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

// One line from the terminal without its newline; false when reading fails. *ended tells whether
// the input ended (Ctrl-D at the start of a line) before a newline came.
bool readTerminalLine(QByteArray *line, bool *ended)
{
    char byte;
    for (;;) {
        const ssize_t count = read(STDIN_FILENO, &byte, 1);
        if (count < 0)
            return false;
        *ended = count == 0;
        if (*ended || byte == '\n')
            return true;
        line->append(byte);
    }
}

// Enter pressed too early is a slip of the hand, not a wish for an empty secret.
const int promptsForEmptyLines = 3;

SecretInput readLineWithoutEcho(const QString &prompt, bool allowEmpty, QByteArray *secret)
{
    const EchoOff echoOff;
    for (int prompts = 1;; ++prompts) {
        // The prompt follows the switch, so whatever is typed after it appears is never echoed.
        if (!writeToStandardError(prompt))
            return SecretInput::Failed;
        bool ended = false;
        secret->clear();
        if (!readTerminalLine(secret, &ended))
            return SecretInput::Failed;
        if (ended && secret->isEmpty()) {
            // No newline was echoed, and the message that follows belongs on a line of its own.
            writeToStandardError(QStringLiteral("\n"));
            return SecretInput::NothingEntered;
        }
        if (!secret->isEmpty() || allowEmpty)
            return SecretInput::Read;
        if (prompts == promptsForEmptyLines)
            return SecretInput::Empty;
        writeToStandardError(QStringLiteral("The secret is empty; type it again.\n"));
    }
}

SecretInput readAllInput(bool allowEmpty, QByteArray *secret)
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return SecretInput::Failed;
    *secret = input.readAll();
    if (input.error() != QFileDevice::NoError)
        return SecretInput::Failed;
    // A pipe whose command failed closes without a byte; storing that would replace the secret.
    return secret->isEmpty() && !allowEmpty ? SecretInput::Empty : SecretInput::Read;
}

} // namespace

bool isTerminal(int fd)
{
    return isatty(fd) == 1;
}

SecretInput readSecret(const QString &prompt, bool allowEmpty, QByteArray *secret)
{
    secret->clear();
    if (isTerminal(STDIN_FILENO))
        return readLineWithoutEcho(prompt, allowEmpty, secret);
    return readAllInput(allowEmpty, secret);
}

bool confirm(const QString &question)
{
    if (!writeToStandardError(question))
        return false;
    QByteArray answer;
    bool ended = false;
    if (!readTerminalLine(&answer, &ended))
        return false;
    if (ended)
        writeToStandardError(QStringLiteral("\n"));
    const QByteArray word = answer.trimmed().toLower();
    return word == "y" || word == "yes";
}
