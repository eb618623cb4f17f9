/*
 * Answers plugin calls from the test's tables, logging each call before the checks so that one
 * that throws still counts.
 */
#include "tests/support/FakeAndroidBridge.h"

#include "engine/Error.h"

namespace qv {

void FakeAndroidBridge::OpenClass(const std::string& className) {
    ++opens[className];
}

std::string FakeAndroidBridge::CallStatic(const std::string& className, const std::string& method) {
    calls.Add(method);
    // An unopened class throws even when the method has an answer; answers are keyed by method
    // alone.
    if (!opens.count(className)) throw Error("Android plugin class " + className + " is not open");
    auto it = answers.find(method);
    if (it == answers.end()) throw Error("Android plugin class " + className + " has no method " + method);
    return it->second;
}

int FakeAndroidBridge::Calls(const std::string& method) const {
    return calls.Count(method);
}

}  // namespace qv
