#pragma once
/// A scripted Android bridge for tests: it says Android (or not) as told, answers each method
/// with the text it was given, throws for a method it has no answer for (as a missing plugin
/// method would), and counts class opens and calls per method.
#include <map>
#include <string>

#include "sdk/AndroidBridge.h"
#include "tests/support/CallLog.h"

namespace qv {

class FakeAndroidBridge : public AndroidBridge {
  public:
    bool android = true;
    /// Method name -> the text it returns.
    std::map<std::string, std::string> answers;
    /// Class name -> number of opens.
    std::map<std::string, int> opens;
    /// The methods called, in order (failed calls included).
    test::CallLog calls;

    bool IsAndroid() const override { return android; }
    void OpenClass(const std::string& className) override;
    std::string CallStatic(const std::string& className, const std::string& method) override;

    /// Calls of `method` so far.
    int Calls(const std::string& method) const;
};

}  // namespace qv
