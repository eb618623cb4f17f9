#pragma once
/// The system's language as a locale text ("zh_CN.UTF-8", "fr_FR", "zh-Hant", "C"...). The
/// process's is `Service<SystemLanguage>`: the environment's until the program installs the one
/// its `--language` option chose (a ChosenLanguage).
#include <memory>
#include <string>

#include "engine/Service.h"

namespace qv {

class SystemLanguage {
  public:
    virtual ~SystemLanguage() = default;
    /// The language text (never empty).
    virtual std::string Locale() const = 0;

    /// What `Service<SystemLanguage>` gives while none is installed: the environment's.
    static std::unique_ptr<SystemLanguage> Fallback();
};

/// The first non-empty of the environment variables LC_ALL, LC_MESSAGES and LANG, read at each
/// call, else "C".
class EnvironmentLanguage final : public SystemLanguage {
  public:
    std::string Locale() const override;
};

/// A language given by name (the command line, a recording); an empty name reads the environment.
class ChosenLanguage final : public SystemLanguage {
  public:
    explicit ChosenLanguage(std::string locale) : locale_(std::move(locale)) {}
    std::string Locale() const override;

  private:
    std::string locale_;
};

}  // namespace qv
