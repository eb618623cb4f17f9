#pragma once
/// Lang: fills the canvas text label ("Text") on its own object with the localised string
/// `locID` when it starts; the text is set once. LangGuiText and LangTextMesh do the same for a
/// legacy screen label and a 3D label.
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"

class Lang : public qv::Behaviour {
  public:
    std::string locID;

    // Message texts the menu passes on; nothing fills them, so they stay empty.
    inline static std::string strConnectionFiled;
    inline static std::string strLoading;
    inline static std::string strUploadComplete;
    inline static std::string strUploadFiled;
    inline static std::string strUploading;

    /// The text of `id` from the loaded store, looked up with an empty argument list (so a
    /// doubled brace becomes one). Throws qv::Error when no store is loaded.
    static std::string Lookup(const std::string& id);

    void Start() override;

    static void Describe(qv::ClassInfo<Lang>& c);
};
