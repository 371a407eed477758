// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_BACKEND_P_H
#define PANTRELLE_BACKEND_P_H

namespace Pantrelle {

class ReadPasswordJobPrivate;
class WritePasswordJobPrivate;
class DeletePasswordJobPrivate;
class ListPasswordsJobPrivate;
class DeleteAllPasswordsJobPrivate;
class AuthenticateUserJobPrivate;
class MovePasswordJobPrivate;

// The platform's side of the jobs. Each job's scheduledStart() hands its run to one of these
// operations, which reads the job's own state and ends the run, at once or later from the job's
// event loop, with exactly one emitFinished() or emitFinishedWithError() of the job as its last
// access to it. A backend keeps no state of its own: one constant object serves every job.
class Backend
{
public:
    virtual bool isAvailable() const = 0;

    virtual void readPassword(ReadPasswordJobPrivate *job) const = 0;
    virtual void writePassword(WritePasswordJobPrivate *job) const = 0;
    virtual void deletePassword(DeletePasswordJobPrivate *job) const = 0;
    virtual void listPasswords(ListPasswordsJobPrivate *job) const = 0;
    virtual void deleteAllPasswords(DeleteAllPasswordsJobPrivate *job) const = 0;
    // Has the user authenticate for keys bound to user authentication; a store whose entries
    // need no such thing refuses with an error that says so.
    virtual void authenticateUser(AuthenticateUserJobPrivate *job) const = 0;
    virtual void movePassword(MovePasswordJobPrivate *job) const = 0;

protected:
    // Backends are constants of their own files, never deleted through this type.
    ~Backend() = default;
};

// The backend of the runs that start now, and the one isAvailable() asks. Asked again at every
// start, so a choice made at run time (by the environment or a test's switch) holds for the jobs
// started after it.
const Backend &currentBackend();

} // namespace Pantrelle

#endif
