// ICU's locale as far as the browser build's case mapping needs it: only the root locale.
#pragma once

namespace icu {
class Locale {
  public:
    static const Locale& getRoot() {
        static const Locale root;
        return root;
    }
};
}  // namespace icu
