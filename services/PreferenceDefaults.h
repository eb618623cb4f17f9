#pragma once
/// First-run defaults in the preferences store: a value written only when its key is absent.
/// `Sys.InitLine` of the profile store is this operation; the settings record and the adverts
/// use it directly.
#include <string>

class PreferenceDefaults {
  public:
    /// When the store holds no value of any kind under `name`: `type` 0 stores `val` as a whole
    /// number, 1 as a float, 2 as text, any other type stores the whole number 0. Numbers are
    /// read in the C locale's form over the whole text: a text that is not one number of that
    /// kind (trailing characters, out of range) throws qv::Error and stores nothing.
    static void InitLine(const std::string& name, const std::string& val, int type);
};
