#include "localisation/LangTextMesh.h"

#include "localisation/Lang.h"

void LangTextMesh::Start() {
    // Looked up first: with no store the label keeps its text.
    const std::string text = Lang::Lookup(locID);
    textMesh->text = text;
}

void LangTextMesh::Describe(qv::ClassInfo<LangTextMesh>& c) {
    c.Field("locID", &LangTextMesh::locID);
    c.Field("textMesh", &LangTextMesh::textMesh);
}
