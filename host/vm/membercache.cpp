// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "vm/membercache_p.h"

#include "vm/concurrenttable_p.h"
#include "vm/vmdiagnostics_p.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace PantrelleHost {
namespace Internal {

namespace {

struct MemberCache
{
    ConcurrentTable<ClassEntry> classesByName;
    ConcurrentTable<MemberEntry> members;
    // Classes whose name is already taken by a class of another class loader; rare, so a list.
    std::mutex otherClassesMutex;
    std::vector<std::unique_ptr<ClassEntry>> otherClasses;
};

// Never destroyed: other threads may call Java while the process exits.
MemberCache &memberCache()
{
    static auto *cache = new MemberCache;
    return *cache;
}

auto sameName(const HashedText &name)
{
    return [&name](const ClassEntry &entry) { return name.equals(entry.name); };
}

const ClassEntry *addClass(JNIEnv *env, const HashedText &name, jclass clazz)
{
    auto global = static_cast<jclass>(newGlobalReference(env, clazz));
    const ClassEntry *entry = memberCache().classesByName.insert(
        std::unique_ptr<ClassEntry>(new ClassEntry{name.hash, std::string(name.text, name.length), global}),
        sameName(name));
    if (entry->clazz != global)
        deleteGlobalReference(env, global);
    return entry;
}

const ClassEntry *lookUpClass(JNIEnv *env, const char *className, bool reportMissing)
{
    const HashedText name(className);
    if (const ClassEntry *entry = memberCache().classesByName.find(name.hash, sameName(name)))
        return entry;
    jclass clazz = env->FindClass(className);
    if (!clazz) {
        env->ExceptionClear();
        if (reportMissing)
            reportLookupFailure(className, nullptr, nullptr);
        return nullptr;
    }
    const ClassEntry *entry = addClass(env, name, clazz);
    env->DeleteLocalRef(clazz);
    return entry;
}

// Class.getName() in the form FindClass takes.
std::string nameOf(JNIEnv *env, jclass clazz)
{
    static const MemberEntry *getName = findMember(env, findClass(env, "java/lang/Class"), MemberKind::Method,
                                                   "getName", "()Ljava/lang/String;");
    if (!getName)
        return std::string();
    auto javaName = static_cast<jstring>(env->CallObjectMethod(clazz, getName->method));
    if (env->ExceptionCheck() || !javaName)
        return std::string();
    const char *utf = env->GetStringUTFChars(javaName, nullptr);
    std::string name = utf ? utf : "";
    if (utf)
        env->ReleaseStringUTFChars(javaName, utf);
    env->DeleteLocalRef(javaName);
    std::replace(name.begin(), name.end(), '.', '/');
    return name;
}

const ClassEntry *otherLoaderClass(JNIEnv *env, const ClassEntry &sameNamed, jclass clazz)
{
    MemberCache &cache = memberCache();
    std::lock_guard<std::mutex> lock(cache.otherClassesMutex);
    for (const auto &entry : cache.otherClasses) {
        if (entry->name == sameNamed.name && env->IsSameObject(entry->clazz, clazz))
            return entry.get();
    }
    auto global = static_cast<jclass>(newGlobalReference(env, clazz));
    cache.otherClasses.emplace_back(new ClassEntry{sameNamed.hash, sameNamed.name, global});
    return cache.otherClasses.back().get();
}

jmethodID lookUpMethod(JNIEnv *env, jclass clazz, MemberKind kind, const char *name, const char *signature)
{
    return kind == MemberKind::Method ? env->GetMethodID(clazz, name, signature)
                                      : env->GetStaticMethodID(clazz, name, signature);
}

jfieldID lookUpField(JNIEnv *env, jclass clazz, MemberKind kind, const char *name, const char *signature)
{
    return kind == MemberKind::Field ? env->GetFieldID(clazz, name, signature)
                                     : env->GetStaticFieldID(clazz, name, signature);
}

}

const ClassEntry *findClass(JNIEnv *env, const char *className)
{
    return lookUpClass(env, className, true);
}

const ClassEntry *findClassIfAvailable(JNIEnv *env, const char *className)
{
    return lookUpClass(env, className, false);
}

const ClassEntry *classEntry(JNIEnv *env, jclass clazz)
{
    if (!clazz)
        return nullptr;
    const std::string javaName = nameOf(env, clazz);
    if (javaName.empty())
        return nullptr;
    const HashedText name(javaName.c_str());
    const ClassEntry *entry = memberCache().classesByName.find(name.hash, sameName(name));
    if (!entry)
        entry = addClass(env, name, clazz);
    if (env->IsSameObject(entry->clazz, clazz))
        return entry;
    return otherLoaderClass(env, *entry, clazz);
}

const ClassEntry *classOf(JNIEnv *env, jobject object)
{
    jclass clazz = env->GetObjectClass(object);
    const ClassEntry *entry = classEntry(env, clazz);
    env->DeleteLocalRef(clazz);
    return entry;
}

namespace {

const MemberEntry *findMemberInTable(JNIEnv *env, const ClassEntry *owner, MemberKind kind, const char *name,
                                     const char *signature)
{
    const HashedText memberName(name, HashedText::mix(reinterpret_cast<std::uintptr_t>(owner), std::uint64_t(kind)));
    const HashedText memberSignature(signature, memberName.hash);
    const auto sameMember = [&](const MemberEntry &entry) {
        return entry.owner == owner && entry.kind == kind && memberName.equals(entry.name)
            && memberSignature.equals(entry.signature);
    };
    MemberCache &cache = memberCache();
    if (const MemberEntry *entry = cache.members.find(memberSignature.hash, sameMember))
        return entry;

    auto entry = std::unique_ptr<MemberEntry>(
        new MemberEntry{memberSignature.hash, owner, kind, name, signature, {nullptr}});
    const bool isMethod = kind == MemberKind::Method || kind == MemberKind::StaticMethod;
    if (isMethod)
        entry->method = lookUpMethod(env, owner->clazz, kind, name, signature);
    else
        entry->field = lookUpField(env, owner->clazz, kind, name, signature);
    if (isMethod ? !entry->method : !entry->field) {
        env->ExceptionClear();
        reportLookupFailure(owner->name.c_str(), name, signature);
        return nullptr;
    }
    return cache.members.insert(std::move(entry), sameMember);
}

// The members this thread used last, keyed by the addresses of the caller's strings (nearly always
// literals) so a repeated call costs no hashing. The strings are still compared, because an address
// may be reused for other text.
struct RecentMember
{
    const void *classKey;
    const char *name;
    const char *signature;
    const MemberEntry *member;
};
constexpr std::size_t recentMemberCount = 64;
__thread RecentMember t_recentMembers[recentMemberCount];

RecentMember &recentMemberSlot(const void *classKey, MemberKind kind, const char *name, const char *signature)
{
    const auto key = reinterpret_cast<std::uintptr_t>(classKey) ^ (reinterpret_cast<std::uintptr_t>(name) << 1)
        ^ (reinterpret_cast<std::uintptr_t>(signature) << 2) ^ std::uintptr_t(kind);
    return t_recentMembers[HashedText::mix(0, key) & (recentMemberCount - 1)];
}

bool isRecent(const RecentMember &recent, const void *classKey, MemberKind kind, const char *name,
              const char *signature)
{
    return recent.classKey == classKey && recent.name == name && recent.signature == signature
        && recent.member->kind == kind && std::strcmp(name, recent.member->name.c_str()) == 0
        && std::strcmp(signature, recent.member->signature.c_str()) == 0;
}

}

const MemberEntry *findMember(JNIEnv *env, const ClassEntry *owner, MemberKind kind, const char *name,
                              const char *signature)
{
    if (!owner)
        return nullptr;
    RecentMember &recent = recentMemberSlot(owner, kind, name, signature);
    if (isRecent(recent, owner, kind, name, signature))
        return recent.member;
    const MemberEntry *member = findMemberInTable(env, owner, kind, name, signature);
    if (member)
        recent = {owner, name, signature, member};
    return member;
}

const MemberEntry *findMember(JNIEnv *env, const char *className, MemberKind kind, const char *name,
                              const char *signature)
{
    RecentMember &recent = recentMemberSlot(className, kind, name, signature);
    if (isRecent(recent, className, kind, name, signature)
        && std::strcmp(className, recent.member->owner->name.c_str()) == 0)
        return recent.member;
    const ClassEntry *owner = findClass(env, className);
    if (!owner)
        return nullptr;
    const MemberEntry *member = findMemberInTable(env, owner, kind, name, signature);
    if (member)
        recent = {className, name, signature, member};
    return member;
}

}
}
