// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "testkit/faultinjection_p.h"

#include "jni/javareference_p.h"
#include "testkit/jniinterception_p.h"

#include <pantrellehost/hostplatform.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace PantrelleHost {
namespace Internal {

std::atomic<int> injectionRuleCount{0};

namespace {

struct InjectionRule
{
    int id;
    std::string methodName;
    std::string signature;
    std::string className; // empty: any class
    std::string exceptionClass;
    Repeat repeat;
};

std::mutex rulesMutex;
std::vector<InjectionRule> &rules()
{
    static auto *all = new std::vector<InjectionRule>;
    return *all;
}
int lastRuleId = 0;

void publishRuleCount()
{
    injectionRuleCount.store(static_cast<int>(rules().size()), std::memory_order_relaxed);
}

}

int addInjectionRule(const char *methodName, const char *signature, Repeat repeat, const char *className,
                     const char *exceptionClass)
{
    interceptJavaCalls();
    std::lock_guard<std::mutex> lock(rulesMutex);
    rules().push_back({++lastRuleId, methodName, signature, className ? className : "",
                       exceptionClass ? exceptionClass : "java/lang/RuntimeException", repeat});
    publishRuleCount();
    return lastRuleId;
}

void removeInjectionRule(int id)
{
    std::lock_guard<std::mutex> lock(rulesMutex);
    auto &all = rules();
    all.erase(std::remove_if(all.begin(), all.end(), [id](const InjectionRule &rule) { return rule.id == id; }),
              all.end());
    publishRuleCount();
}

void removeAllInjectionRules()
{
    std::lock_guard<std::mutex> lock(rulesMutex);
    rules().clear();
    publishRuleCount();
}

bool raiseMatchingInjectedException(JNIEnv *env, const char *className, const char *methodName,
                                    const char *signature)
{
    std::string exceptionClass;
    {
        std::lock_guard<std::mutex> lock(rulesMutex);
        auto &all = rules();
        const auto rule = std::find_if(all.begin(), all.end(), [&](const InjectionRule &candidate) {
            return candidate.methodName == methodName && candidate.signature == signature
                && (candidate.className.empty() || (className && candidate.className == className));
        });
        if (rule == all.end())
            return false;
        exceptionClass = rule->exceptionClass;
        if (rule->repeat == Repeat::Once)
            all.erase(rule);
        publishRuleCount();
    }
    throwJavaException(env, exceptionClass.c_str(), "injected by test");
    return true;
}

}
}
